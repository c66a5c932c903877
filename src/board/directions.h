// The four directions of the grid and the step each one takes: one table for the move rules,
// the wall sensing and the path finder.
#pragma once

namespace board {

// Left, up, right, down: the order of the near wall flags 0..3 and the far ones 4..7.
enum class Direction : int { Left = 0, Up = 1, Right = 2, Down = 3 };
constexpr int DirectionCount = 4;
constexpr Direction AllDirections[DirectionCount] = {Direction::Left, Direction::Up,
                                                     Direction::Right, Direction::Down};

struct Step {
  int rows;     // -1 up, +1 down
  int columns;  // -1 left, +1 right
};

constexpr Step stepOf(Direction direction) {
  constexpr Step Steps[DirectionCount] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
  return Steps[static_cast<int>(direction)];
}

}  // namespace board
