// Paths through a maze: breadth-first distances from a cell, and the shortest way from a
// player's start to a cell next to the goal. For level checking and maze making.
#pragma once

#include <array>

#include "board/board.h"

namespace board {

constexpr int Unreachable = -1;

using DistanceGrid = std::array<int, BoardSize * BoardSize>;

// Steps from (row, column) to every cell, moving up, down, left and right through cells a
// player may enter (anything but "#" and "@"); Unreachable where no way leads.
DistanceGrid distancesFrom(const Board& board, int row, int column);

// Fewest move keys from (row, column) until a move reaches the goal: the steps to a cell next
// to "@" plus the last move onto it. Unreachable when there is no way or no goal.
int stepsToGoal(const Board& board, int row, int column);

}  // namespace board
