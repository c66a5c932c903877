// Endless play's levels: what a run seed gives, level after level, and how hard it gets.
#include "game/endless_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/paths.h"
#include "levels/map_file.h"
#include "pack/level_timer.h"

namespace {

constexpr int LastTestedLevel = 30;
constexpr std::uint64_t Seeds[] = {0, 1, 42, 20261220, 0xffffffffffffffffULL};

levels::LoadStatus loadText(const std::string& text, board::Board& board) {
  std::istringstream in(text);
  return levels::applyMapLines(board, levels::readMapLines(in));
}

// First and last rows that hold anything but wall.
std::pair<int, int> openRows(const std::string& text) {
  std::istringstream in(text);
  std::string row;
  int first = -1, last = -1;
  for (int r = 0; std::getline(in, row); ++r) {
    if (row.find_first_not_of(board::WallCell) == std::string::npos) continue;
    if (first < 0) first = r;
    last = r;
  }
  return {first, last};
}

TEST(EndlessLevels, EveryLevelLoadsAsAMapAndBothPlayersCanReachTheGoal) {
  for (const std::uint64_t seed : Seeds) {
    for (int level = 0; level <= LastTestedLevel; ++level) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(level));
      const game::EndlessLevel generated = game::endlessLevel(seed, level);
      board::Board board;
      ASSERT_EQ(loadText(generated.mapText, board), levels::LoadOk);
      const int steps1 = board::stepsToGoal(board, board.player1().row(), board.player1().column());
      const int steps2 = board::stepsToGoal(board, board.player2().row(), board.player2().column());
      EXPECT_NE(steps1, board::Unreachable);
      EXPECT_NE(steps2, board::Unreachable);
      EXPECT_EQ(steps1, generated.player1Steps);
      EXPECT_EQ(steps2, generated.player2Steps);
      EXPECT_EQ(generated.timerSeconds, pack::timerSecondsFor(level, std::max(steps1, steps2)));
    }
  }
}

// FNV-1a over every level's map and timer: one number for a whole run.
std::uint64_t runFingerprint(std::uint64_t seed) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto add = [&hash](const std::string& bytes) {
    for (const unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ULL;
  };
  for (int level = 0; level <= LastTestedLevel; ++level) {
    const game::EndlessLevel generated = game::endlessLevel(seed, level);
    add(generated.mapText);
    add(std::to_string(generated.timerSeconds) + "\n");
  }
  return hash;
}

TEST(EndlessLevels, ASeedGivesTheSameRunOnEveryMachine) {
  // Recorded once: a compiler, standard library or processor that draws other mazes or other
  // times from the same seed breaks the replay of a run someone wrote down.
  EXPECT_EQ(runFingerprint(1), 528280084098249175u);
  EXPECT_EQ(runFingerprint(20261220), 16640456762659488981u);
  EXPECT_EQ(runFingerprint(20261220), runFingerprint(20261220));
}

TEST(EndlessLevels, DifferentSeedsGiveDifferentMazesAtEveryLevel) {
  for (int level = 0; level <= LastTestedLevel; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_NE(game::endlessLevel(1, level).mapText, game::endlessLevel(2, level).mapText);
    EXPECT_NE(game::endlessLevel(1, level).mapText, game::endlessLevel(1, level + 1).mapText);
  }
}

TEST(EndlessLevels, MazesGrowToTheFullBoardAndLoseTheirLoops) {
  int previousSize = 0;
  int previousLoops = 101;
  for (int level = 0; level <= LastTestedLevel; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const mazegen::MazeOptions options = game::endlessMazeOptions(7, level);
    EXPECT_GE(options.size, previousSize);
    EXPECT_LE(options.loopPercent, previousLoops);
    EXPECT_GT(options.size, mazegen::SmallestLattice);  // never a maze of a few steps
    if (level >= game::FullBoardLevel) {
      EXPECT_EQ(options.size, mazegen::LatticeSize);
      EXPECT_EQ(options.loopPercent, 0);
    } else {
      EXPECT_LT(options.size, mazegen::LatticeSize);
      EXPECT_GT(options.loopPercent, 0);
    }
    previousSize = options.size;
    previousLoops = options.loopPercent;
  }
  EXPECT_LE(game::FullBoardLevel, 10);
  // The first maze sits in the middle of the board; a full-board one uses rows 1 to 27.
  const auto [first0, last0] = openRows(game::endlessLevel(7, 0).mapText);
  EXPECT_GT(first0, 1);
  EXPECT_EQ(first0 + last0, board::BoardSize - 1);
  const auto full = openRows(game::endlessLevel(7, game::FullBoardLevel).mapText);
  EXPECT_EQ(full, std::make_pair(1, board::BoardSize - 2));
}

TEST(RunSeed, DrawnSeedsDiffer) { EXPECT_NE(game::drawRunSeed(), game::drawRunSeed()); }

}  // namespace
