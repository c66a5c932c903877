// The generated maze and time limit of each level of an endless run.
#include "game/endless_level.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "pack/level_timer.h"

namespace game {

namespace {

// Spreads consecutive levels over unrelated maze seeds (the golden ratio of 2^64).
constexpr std::uint64_t LevelSeedStride = 0x9e3779b97f4a7c15ULL;

}  // namespace

mazegen::MazeOptions endlessMazeOptions(std::uint64_t runSeed, int level) {
  const int safeLevel = std::max(level, 0);
  mazegen::MazeOptions options;
  mazegen::Random mixer(runSeed ^ (LevelSeedStride * (static_cast<std::uint64_t>(safeLevel) + 1)));
  options.seed = mixer.next();
  options.size =
      std::min(mazegen::LatticeSize, FirstLevelLattice + std::min(safeLevel, FullBoardLevel));
  options.loopPercent = std::max(
      0, FirstLevelLoopPercent - LoopPercentDropPerLevel * std::min(safeLevel, FullBoardLevel));
  return options;
}

EndlessLevel endlessLevel(std::uint64_t runSeed, int level) {
  const mazegen::Maze maze = mazegen::generateMaze(endlessMazeOptions(runSeed, level));
  EndlessLevel result;
  result.mapText = mazegen::mapText(maze);
  result.player1Steps = maze.player1Steps;
  result.player2Steps = maze.player2Steps;
  result.timerSeconds =
      pack::timerSecondsFor(std::max(level, 0), std::max(maze.player1Steps, maze.player2Steps));
  return result;
}

std::uint64_t drawRunSeed() {
  std::random_device device;
  const std::uint64_t high = device();
  const std::uint64_t low = device();
  // random_device may be a fixed sequence on some systems; the clock keeps runs apart there.
  const auto now =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  mazegen::Random mixer((high << 32 | low) ^ now);
  return mixer.next();
}

}  // namespace game
