/*
 * Checks shortest paths over the board's open cells, moving up, down, left and right.
 * distancesFrom fills a grid of steps from one start, indexed by row * BoardSize + column, while
 * stepsToGoal gives the count to the nearest goal. Boards are drawn as short rows of text, and the
 * steps tests look up their start by its marker.
 */
#include "board/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using board::Board;
using board::BoardSize;
using board::Unreachable;

// A board of walls with `rows` written from its top-left corner.
Board boardFrom(const std::vector<std::string>& rows) {
  Board b;
  for (int r = 0; r < BoardSize; ++r)
    for (int c = 0; c < BoardSize; ++c) b.setCell(r, c, board::WallCell);
  // Rows may be short or few: whatever they do not cover stays wall, which closes the maze on the
  // right and below.
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) b.setCell(r, c, rows[r][c]);
  return b;
}

struct Start {
  int row;
  int column;
};

Start find(const Board& b, char marker) {
  for (int r = 0; r < BoardSize; ++r)
    for (int c = 0; c < BoardSize; ++c)
      if (b.cell(r, c) == marker) return {r, c};
  return {-1, -1};
}

struct StepsCase {
  const char* name;
  std::vector<std::string> rows;
  int expected;
};

TEST(StepsToGoal, CountsTheLastMoveOntoTheGoal) {
  // In the detour the start is (1, 1) and the goal (1, 3) with a wall between: down, right, right,
  // up makes 4.
  const std::vector<StepsCase> cases = {
      {"next to the goal", {"#####", "#1@##"}, 1},
      {"straight corridor", {"#####", "#1  @"}, 3},
      {"detour around a wall", {"#####", "#1#@#", "#   #"}, 4},
      {"walled off", {"#####", "#1#@#", "#####"}, Unreachable},
      {"no goal at all", {"#####", "#1   "}, Unreachable},
      {"the nearer of two goals", {"#######", "#@   1@", "#######"}, 1},
      {"a goal is not walked through", {"######", "#1@ @#", "######"}, 1},
      {"markers, keep marks and other characters are floor", {"#######", "#1,!2x@"}, 5},
  };
  for (const StepsCase& c : cases) {
    const Board b = boardFrom(c.rows);
    const Start s = find(b, '1');
    EXPECT_EQ(board::stepsToGoal(b, s.row, s.column), c.expected) << c.name;
  }
}

TEST(DistancesFrom, FollowsOpenCellsOnly) {
  // The path runs (1, 1), (1, 2), (2, 2), (3, 2), which gives 3 at its end. The goal beside it
  // gets no distance here, though stepsToGoal counts the move onto it.
  const Board b = boardFrom({"#####", "#1 ##", "## ##", "## @#"});
  const board::DistanceGrid d = board::distancesFrom(b, 1, 1);
  EXPECT_EQ(d[1 * BoardSize + 1], 0);
  EXPECT_EQ(d[1 * BoardSize + 2], 1);
  EXPECT_EQ(d[3 * BoardSize + 2], 3);
  EXPECT_EQ(d[3 * BoardSize + 3], Unreachable);  // the goal itself is never entered
  EXPECT_EQ(d[0 * BoardSize + 1], Unreachable);
}

TEST(DistancesFrom, RowsDoNotWrapAtTheBoardEdges) {
  // (0, 28) and (1, 0) are neighbours in memory but not on the board.
  Board b = boardFrom({});
  // With 29 columns, (0, 28) has index 28 and (1, 0) index 29, so a step right without a column
  // check would cross over.
  b.setCell(0, 27, ' ');
  b.setCell(0, 28, ' ');
  b.setCell(1, 0, ' ');
  b.setCell(BoardSize - 1, BoardSize - 1, ' ');
  const board::DistanceGrid d = board::distancesFrom(b, 0, 27);
  EXPECT_EQ(d[0 * BoardSize + 28], 1);
  EXPECT_EQ(d[1 * BoardSize + 0], Unreachable);
  const board::DistanceGrid corner = board::distancesFrom(b, BoardSize - 1, BoardSize - 1);
  EXPECT_EQ(corner[(BoardSize - 1) * BoardSize + BoardSize - 1], 0);
}

TEST(DistancesFrom, StartOffTheBoardReachesNothing) {
  const Board b = boardFrom({"   ", "   "});
  // Column BoardSize in row 0 has the same index as (1, 0), an open cell here, so checking the
  // index alone would accept that start.
  for (const Start s : {Start{-1, 0}, Start{0, -1}, Start{BoardSize, 0}, Start{0, BoardSize}}) {
    const board::DistanceGrid d = board::distancesFrom(b, s.row, s.column);
    for (int v : d) ASSERT_EQ(v, Unreachable);
    EXPECT_EQ(board::stepsToGoal(b, s.row, s.column), Unreachable);
  }
}

}  // namespace
