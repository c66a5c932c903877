/*
 * Checks how one move command changes a board: what stops the mover, what is written to the cells,
 * and what becomes of the in-play and sense flags. testCell judges a single character, tryMove
 * carries out one step on a board already set up, and applyMoveCommand also puts the mover in play
 * and renews its senses. The wall, goal and stray marker that openBoard sets explain many of the
 * expected results. In the applyMoveCommand tests each step starts from the positions the step
 * before it left, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/moves.h"
#include "board/sensing.h"

namespace {

using board::Board;
using board::BoardSize;
using board::MoveCommand;
using board::MoveResult;

struct Cell {
  int row;
  int column;
};

// An open board with a wall at (10, 11), the goal at (10, 9) and a stray "2" at (11, 10).
Board openBoard(Cell one, Cell two, int oneInPlay, int twoInPlay) {
  Board b;
  for (int r = 0; r < BoardSize; ++r)
    for (int c = 0; c < BoardSize; ++c) b.setCell(r, c, ' ');
  // A mover at (10, 10) meets the wall going right, the goal going left and, going down, a marker
  // with no player standing on it.
  b.setCell(10, 11, '#');
  b.setCell(10, 9, '@');
  b.setCell(11, 10, '2');
  b.goal().setPosition(10, 9);
  b.player1().setPosition(one.row, one.column);
  b.player2().setPosition(two.row, two.column);
  // Markers go in after the scenery and for both players, in play or not. A player out of play
  // still shows on the grid, so the cases can tell a check of the in-play flag from a check of the
  // character.
  b.setCell(one.row, one.column, '1');
  b.setCell(two.row, two.column, '2');
  b.player1().setInPlay(oneInPlay);
  b.player2().setInPlay(twoInPlay);
  return b;
}

TEST(TestCell, OnlyWallAndGoalStopAPlayer) {
  EXPECT_EQ(board::testCell(1, '#'), board::Player1Blocked);
  EXPECT_EQ(board::testCell(2, '#'), board::Player2Blocked);
  EXPECT_EQ(board::testCell(1, '@'), board::Player1AtGoal);
  EXPECT_EQ(board::testCell(2, '@'), board::Player2AtGoal);
  // A marker alone is free to enter, since a player in the way is found by position and in-play
  // flag. '\xff' is negative where char is signed, so it also covers values below zero.
  for (char c : {' ', '1', '2', ',', '!', '\0', '\xff'}) {
    EXPECT_EQ(board::testCell(1, c), board::CellFree) << int(c);
    EXPECT_EQ(board::testCell(2, c), board::CellFree) << int(c);
  }
}

TEST(TryMove, EdgesWallsGoalAndTheOtherPlayer) {
  // moverAfter is where the mover must stand afterwards: its own start for a refused move, the
  // target cell for a granted one.
  struct Case {
    const char* name;
    Cell one, two;
    int oneInPlay, twoInPlay;
    MoveCommand command;
    MoveResult expected;
    Cell moverAfter;
  };
  // Some cases differ in one value to show a rule. Player 1 going up from (10, 10) is stopped by
  // player 2 at (9, 10) while that player's flag is 1, and takes the cell when it is 0.
  const std::vector<Case> cases = {
      {"1 up off row 0", {0, 0}, {5, 5}, 1, 1, board::Player1Up, board::Player1Blocked, {0, 0}},
      {"1 left off column 0",
       {0, 0},
       {5, 5},
       1,
       1,
       board::Player1Left,
       board::Player1Blocked,
       {0, 0}},
      {"1 down off row 28",
       {28, 28},
       {5, 5},
       1,
       1,
       board::Player1Down,
       board::Player1Blocked,
       {28, 28}},
      {"1 right off column 28",
       {28, 28},
       {5, 5},
       1,
       1,
       board::Player1Right,
       board::Player1Blocked,
       {28, 28}},
      {"2 up off row 0", {5, 5}, {0, 7}, 1, 1, board::Player2Up, board::Player2Blocked, {0, 7}},
      {"2 right off column 28",
       {5, 5},
       {3, 28},
       1,
       1,
       board::Player2Right,
       board::Player2Blocked,
       {3, 28}},
      {"1 into a wall",
       {10, 10},
       {5, 5},
       1,
       1,
       board::Player1Right,
       board::Player1Blocked,
       {10, 10}},
      {"2 into a wall",
       {5, 5},
       {10, 12},
       1,
       1,
       board::Player2Left,
       board::Player2Blocked,
       {10, 12}},
      {"1 onto the goal",
       {10, 10},
       {5, 5},
       1,
       1,
       board::Player1Left,
       board::Player1AtGoal,
       {10, 10}},
      {"2 onto the goal", {5, 5}, {11, 9}, 1, 1, board::Player2Up, board::Player2AtGoal, {11, 9}},
      {"1 into 2 in play",
       {10, 10},
       {9, 10},
       1,
       1,
       board::Player1Up,
       board::Player1BlockedByPlayer2,
       {10, 10}},
      {"2 into 1 in play",
       {10, 10},
       {9, 10},
       1,
       1,
       board::Player2Down,
       board::Player2BlockedByPlayer1,
       {9, 10}},
      {"1 onto 2 not in play",
       {10, 10},
       {9, 10},
       1,
       0,
       board::Player1Up,
       board::Player1Moved,
       {9, 10}},
      {"2 onto 1 not in play",
       {10, 10},
       {9, 10},
       0,
       1,
       board::Player2Down,
       board::Player2Moved,
       {10, 10}},
      {"1 onto a stray marker",
       {10, 10},
       {5, 5},
       1,
       1,
       board::Player1Down,
       board::Player1Moved,
       {11, 10}},
      {"1 right on open floor",
       {5, 7},
       {9, 10},
       1,
       1,
       board::Player1Right,
       board::Player1Moved,
       {5, 8}},
      {"2 left on open floor",
       {5, 7},
       {9, 10},
       1,
       1,
       board::Player2Left,
       board::Player2Moved,
       {9, 9}},
  };
  for (const Case& c : cases) {
    Board b = openBoard(c.one, c.two, c.oneInPlay, c.twoInPlay);
    // The whole print is kept, so a refused move fails the case if it disturbs any printed cell,
    // not just the two it concerns.
    const std::string before = b.printText();
    const int mover = board::moverOf(c.command);
    const Cell from = mover == 1 ? c.one : c.two;
    EXPECT_EQ(board::tryMove(b, c.command), c.expected) << c.name;
    EXPECT_EQ(b.player(mover).row(), c.moverAfter.row) << c.name;
    EXPECT_EQ(b.player(mover).column(), c.moverAfter.column) << c.name;
    const bool moved = c.expected == board::Player1Moved || c.expected == board::Player2Moved;
    // The mover's marker replaces whatever the target showed: for player 1 onto the stray marker,
    // (11, 10) turns from '2' to '1' and (10, 10) becomes a space.
    if (moved) {
      EXPECT_EQ(b.cell(c.moverAfter.row, c.moverAfter.column), mover == 1 ? '1' : '2') << c.name;
      EXPECT_EQ(b.cell(from.row, from.column), ' ') << c.name;
    } else {
      EXPECT_EQ(b.printText(), before) << c.name;
    }
  }
}

TEST(TryMove, PlayersSharingACellLeaveASpaceBehind) {
  Board b = openBoard({10, 10}, {9, 10}, 1, 0);
  // Player 2 stands at (9, 10) out of play, so player 1 may join it there, and its '1' covers the
  // '2'.
  ASSERT_EQ(board::applyMoveCommand(b, board::Player1Up), board::Player1Moved);
  EXPECT_EQ(b.cell(9, 10), '1');
  EXPECT_EQ(b.cell(10, 10), ' ');
  // Player 2 comes into play on the shared cell and steps away: the cell is left a space.
  ASSERT_EQ(board::applyMoveCommand(b, board::Player2Left), board::Player2Moved);
  EXPECT_EQ(b.cell(9, 10), ' ');
  EXPECT_EQ(b.cell(9, 9), '2');
  EXPECT_EQ(b.player1().row(), 9);
  EXPECT_EQ(b.player1().column(), 10);
  // Now both are in play: player 2 blocks player 1 and the other way round.
  EXPECT_EQ(board::applyMoveCommand(b, board::Player1Left), board::Player1BlockedByPlayer2);
  // The grid shows a space at (9, 10), yet player 2 is refused: the block comes from player 1's
  // position and flag, not from the cell's character.
  EXPECT_EQ(board::applyMoveCommand(b, board::Player2Right), board::Player2BlockedByPlayer1);
}

TEST(TryMove, AnUnplacedMoverStaysOffTheGrid) {
  Board b;  // nothing placed: the mover stands at (-1, -1)
  // Down from (-1, -1) aims at (0, -1) and right at (-1, 0), so one index stays off the grid
  // either way. The open corner would show a marker if a step were wrongly pulled onto the board.
  b.setCell(0, 0, ' ');
  const std::string before = b.printText();
  for (MoveCommand command :
       {board::Player1Down, board::Player1Right, board::Player2Down, board::Player2Right}) {
    EXPECT_EQ(board::tryMove(b, command) % 2, 0) << command;  // a blocked result
  }
  EXPECT_EQ(b.printText(), before);
}

TEST(ApplyMoveCommand, PutsTheMoverInPlayAndRenewsOnlyItsSenses) {
  Board b = openBoard({10, 10}, {5, 5}, 0, 0);
  // Player 2 at (5, 5) has open floor all round, so sensing it again would clear these flags;
  // finding them still 1 proves it was left alone.
  for (int s = 0; s < board::SenseCount; ++s) b.player2().setSense(s, 1);
  // A refused move still has effects: player 1 stays at (10, 10), but is put in play and senses
  // from there. The goal on its left does not read as a wall.
  EXPECT_EQ(board::applyMoveCommand(b, board::Player1Right), board::Player1Blocked);
  EXPECT_EQ(b.player1().inPlay(), 1);
  EXPECT_EQ(b.player2().inPlay(), 0);
  EXPECT_EQ(b.player1().sense(board::WallRight), 1);
  EXPECT_EQ(b.player1().sense(board::WallLeft), 0);
  for (int s = 0; s < board::SenseCount; ++s) EXPECT_EQ(b.player2().sense(s), 1) << s;

  // Reaching the goal does not move the player onto it, so the next command, up, starts from (10,
  // 10) and lands on (9, 10).
  EXPECT_EQ(board::applyMoveCommand(b, board::Player1Left), board::Player1AtGoal);
  EXPECT_EQ(b.player1().inPlay(), 1);
  EXPECT_EQ(b.cell(10, 9), '@');
  // Diagonals follow the move too: from (9, 10) the wall at (10, 11) lies down to the right.
  EXPECT_EQ(board::applyMoveCommand(b, board::Player1Up), board::Player1Moved);
  EXPECT_EQ(b.player1().sense(board::WallDownRight), 1);
}

}  // namespace
