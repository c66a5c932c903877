/*
 * Checks the twelve wall flags of a player: four for the next cells, four for the cells two away
 * and four for the diagonals. The table test opens the board, adds its marks, raises the flags of
 * player 1, runs both sensing calls and compares the flags as one string. The second test checks
 * that each call keeps to its own flags and to the player it is given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/sensing.h"

namespace {

using board::Board;
using board::BoardSize;

struct Cell {
  int row;
  int column;
};

struct Mark {
  int row;
  int column;
  char c;
};

// Flags in index order 0..11 as a string of digits.
std::string flagsOf(const board::Player& p) {
  std::string text;
  for (int s = 0; s < board::SenseCount; ++s) text += static_cast<char>('0' + p.sense(s));
  return text;
}

TEST(SenseWalls, NearFarHiddenAndOffTheBoard) {
  // Cells past an edge are treated by kind. Near and diagonal ones read as walls, but a far one
  // leaves its flag untouched: from column 1 far left would be column -1, so the 1 set beforehand
  // stays.
  struct Case {
    const char* name;
    Cell at;
    std::vector<Mark> marks;
    std::string expected;  // flags 0..11; every flag starts at 1, so a kept flag shows 1
  };
  // Flags: L U R D, far L U R D, diagonals DL UL DR UR.
  const std::vector<Case> cases = {
      {"open all round", {10, 10}, {}, "000000000000"},
      {"near wall hides the far one", {10, 10}, {{10, 9, '#'}, {10, 8, '#'}}, "100000000000"},
      {"far wall behind open floor", {10, 10}, {{10, 8, '#'}}, "000010000000"},
      {"every direction",
       {10, 10},
       {{9, 10, '#'}, {10, 12, '#'}, {12, 10, '#'}, {10, 8, '#'}},
       "010010110000"},
      {"goal, other player and stray characters are open",
       {10, 10},
       {{10, 9, '@'}, {9, 10, '2'}, {10, 11, ','}, {11, 10, '1'}, {8, 10, '@'}},
       "000000000000"},
      {"column 1 keeps far left", {10, 1}, {}, "000010000000"},
      {"column 26 reads far right from column 28", {10, 26}, {{10, 28, '#'}}, "000000100000"},
      {"column 27 keeps far right", {10, 27}, {}, "000000100000"},
      {"row 1 keeps far up", {1, 10}, {}, "000001000000"},
      {"row 26 reads far down from row 28", {26, 10}, {}, "000000000000"},
      {"row 27 keeps far down", {27, 10}, {}, "000000010000"},
      {"top-left corner: edges are walls", {0, 0}, {}, "110000001101"},
      {"bottom-right corner: edges are walls", {28, 28}, {}, "001100001011"},
      {"diagonal walls", {10, 10}, {{11, 9, '#'}, {9, 11, '#'}}, "000000001001"},
      {"diagonals on the left edge", {10, 0}, {{9, 1, '#'}}, "100000001101"},
  };
  for (const Case& c : cases) {
    Board b;
    for (int r = 0; r < BoardSize; ++r)
      for (int col = 0; col < BoardSize; ++col) b.setCell(r, col, ' ');
    for (const Mark& m : c.marks) b.setCell(m.row, m.column, m.c);
    board::Player& p = b.player1();
    p.setPosition(c.at.row, c.at.column);
    for (int s = 0; s < board::SenseCount; ++s) p.setSense(s, 1);
    // At (0, 0) left and up are edges, so their near flags are 1 and their far flags are written
    // 0, as a near wall hides what lies behind it.
    board::senseWalls(b, 1);
    board::senseDiagonals(b, 1);
    EXPECT_EQ(flagsOf(p), c.expected) << c.name;
  }
}

TEST(SenseWalls, EachCallWritesOnlyItsOwnFlagsOfOnePlayer) {
  Board b;  // all walls
  b.player1().setPosition(5, 5);
  b.player2().setPosition(7, 7);
  board::senseWalls(b, 2);
  // The far cells are walls too, but hidden by the near ones, so they read 0. Player 1 is also
  // walled in, so its zeros show it was not sensed.
  EXPECT_EQ(flagsOf(b.player2()), "111100000000");
  EXPECT_EQ(flagsOf(b.player1()), "000000000000");
  board::senseDiagonals(b, 2);
  EXPECT_EQ(flagsOf(b.player2()), "111100001111");
  EXPECT_EQ(flagsOf(b.player1()), "000000000000");
}

}  // namespace
