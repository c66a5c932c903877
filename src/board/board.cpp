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

char printedCell(char c) {
  // A map may hold any byte; a control byte or a byte of a multi-byte character could start
  // an escape sequence in the player's terminal (a window title, a clipboard write).
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= FirstPrintable && byte <= LastPrintable ? c : UnprintableStandIn;
}

std::string Board::printText() const {
  std::string text;
  text.reserve(1 + BoardSize * (BoardSize + 1));
  text += '\n';
  for (int row = 0; row < BoardSize; ++row) {
    for (int column = 0; column < BoardSize; ++column) text += printedCell(cell(row, column));
    text += '\n';
  }
  return text;
}

}  // namespace board
