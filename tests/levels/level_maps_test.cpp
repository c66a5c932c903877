// Every committed map: its shape, its markers, and a way to the goal for both players.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/paths.h"
#include "levels/map_file.h"
#include "support/temp_dir.h"

namespace {

constexpr int MinimumLevels = 12;
constexpr int Size = board::BoardSize;

std::string mapPath(int level) {
  return std::string(DEDALE_LEVELS_DIR) + "/level" + std::to_string(level) + "/carte.txt";
}

// Probes level0, level1 and so on and stops at the first number without a map, so a gap hides the
// levels after it: with no level5 the list is 0 to 4, and the count test below fails.
std::vector<int> committedLevels() {
  std::vector<int> levels;
  for (int level = 0; std::filesystem::exists(mapPath(level)); ++level) levels.push_back(level);
  return levels;
}

class LevelMap : public testing::TestWithParam<int> {};

TEST(LevelMaps, AtLeastTwelveLevelsNumberedWithoutGaps) {
  EXPECT_GE(committedLevels().size(), static_cast<size_t>(MinimumLevels));
}

TEST_P(LevelMap, HasTwentyNineRowsOfTwentyNineCellsWalledAtTheBorder) {
  const std::string text = testing_support::readWholeFile(mapPath(GetParam()));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\r'), std::string::npos) << "plain line feeds only";
  std::vector<std::string> rows;
  std::istringstream in(text);
  // getline drops the line feed and adds no row for the one that ends the file, so 29 lines give
  // 29 rows with or without it.
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  // Fatal, like the width check in the loop, because the loops index rows[r][c] up to Size - 1.
  ASSERT_EQ(rows.size(), static_cast<size_t>(Size));
  for (int r = 0; r < Size; ++r) {
    ASSERT_EQ(rows[r].size(), static_cast<size_t>(Size)) << "row " << r;
    for (int c = 0; c < Size; ++c) {
      const char cell = rows[r][c];
      EXPECT_NE(std::string("# 12@").find(cell), std::string::npos)
          << "row " << r << " column " << c << ": '" << cell << "'";
      const bool border = r == 0 || c == 0 || r == Size - 1 || c == Size - 1;
      if (border) {
        EXPECT_EQ(cell, '#') << "row " << r << " column " << c;
      }
    }
  }
  // Counted over the whole text, since the loader accepts a repeated marker and lets the last one
  // win.
  for (char marker : {'1', '2', '@'}) {
    EXPECT_EQ(std::count(text.begin(), text.end(), marker), 1) << "marker " << marker;
  }
}

TEST_P(LevelMap, BothPlayersReachTheGoalAtSimilarDistances) {
  std::ifstream in(mapPath(GetParam()), std::ios::binary);
  board::Board grid;
  ASSERT_EQ(levels::applyMapLines(grid, levels::readMapLines(in)), levels::LoadOk);
  const int steps1 = board::stepsToGoal(grid, grid.player1().row(), grid.player1().column());
  const int steps2 = board::stepsToGoal(grid, grid.player2().row(), grid.player2().column());
  ASSERT_NE(steps1, board::Unreachable);
  ASSERT_NE(steps2, board::Unreachable);
  // Neither player should wait long for the other: within 10 % (or 2 steps on small levels).
  EXPECT_LE(std::abs(steps1 - steps2), std::max(2, std::max(steps1, steps2) / 10));
}

// The levels are looked up on disk when the tests are registered, before the first one runs; each
// level then passes or fails under its own name.
INSTANTIATE_TEST_SUITE_P(Committed, LevelMap, testing::ValuesIn(committedLevels()),
                         [](const testing::TestParamInfo<int>& info) {
                           return "level" + std::to_string(info.param);
                         });

}  // namespace
