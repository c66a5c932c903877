/*
 * Checks what a fresh board holds and how a player measures distance. The first test reads a
 * default-built board through its cells, players and goal; the second places a lone player, with
 * no board, and asks it for distances.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"

namespace {

using board::Board;
using board::BoardSize;

// The row as the print shows it.
std::string rowText(const Board& b, int row) {
  std::string text;
  for (int c = 0; c < BoardSize; ++c) text += b.cell(row, c);
  return text;
}

TEST(BoardStart, AllWallsNothingPlacedFlagsClear) {
  const Board b;
  EXPECT_EQ(b.level(), 0);
  for (int r = 0; r < BoardSize; ++r) EXPECT_EQ(rowText(b, r), std::string(BoardSize, '#'));
  for (int number : {1, 2}) {
    const board::Player& p = b.player(number);
    EXPECT_EQ(p.row(), -1);
    EXPECT_EQ(p.column(), -1);
    EXPECT_EQ(p.inPlay(), 0);
    for (int s = 0; s < board::SenseCount; ++s) EXPECT_EQ(p.sense(s), 0);
  }
  EXPECT_EQ(b.goal().row(), -1);
  EXPECT_EQ(b.goal().column(), -1);
}

TEST(PlayerDistance, WholePartOfTheStraightLine) {
  struct Case {
    int fromRow, fromColumn, toRow, toColumn, expected;
  };
  // Distances are cut down, not rounded: (0, 0) to (28, 28) is 39.59 and gives 39, (14, 14) to (7,
  // 0) is 15.65 and gives 15. From (5, 5) to (8, 9) is exactly 5.
  const std::vector<Case> cases = {
      {5, 5, 5, 5, 0},    {5, 5, 6, 6, 1},    {5, 5, 7, 7, 2},   {5, 5, 8, 9, 5},
      {0, 0, 28, 28, 39}, {28, 0, 0, 28, 39}, {3, 3, 3, 13, 10}, {14, 14, 7, 0, 15},
  };
  for (const Case& c : cases) {
    board::Player p;
    p.setPosition(c.fromRow, c.fromColumn);
    EXPECT_EQ(p.distanceTo(c.toRow, c.toColumn), c.expected)
        << c.fromRow << "," << c.fromColumn << " to " << c.toRow << "," << c.toColumn;
  }
}

}  // namespace
