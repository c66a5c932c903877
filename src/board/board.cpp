// The grid, the players and the goal.
#include "board/board.h"

#include <cmath>
#include <cstdint>

namespace board {

int Player::distanceTo(int row, int column) const {
  // The steps in single and double precision are kept as the beacon's volume table was made
  // with them; widening first keeps far-off arguments from overflowing.
  const std::int64_t dr = static_cast<std::int64_t>(row) - row_;
  const std::int64_t dc = static_cast<std::int64_t>(column) - column_;
  const float a = std::sqrt(static_cast<float>(dr * dr));
  const float b = std::sqrt(static_cast<float>(dc * dc));
  const float s = a * a + b * b;
  const float d = static_cast<float>(std::sqrt(static_cast<double>(s)));
  return static_cast<int>(d);
}

Board::Board() { cells_.fill(WallCell); }

std::string Board::printText() const {
  std::string text;
  text.reserve(1 + BoardSize * (BoardSize + 1));
  text += '\n';
  for (int row = 0; row < BoardSize; ++row) {
    text.append(&cells_[row * BoardSize], BoardSize);
    text += '\n';
  }
  return text;
}

}  // namespace board
