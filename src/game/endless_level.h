// Generated levels of endless play: the maze and the time limit of level N of a run, from the
// run's seed alone, so that a seed replays the same run on every machine.
#pragma once

#include <cstdint>
#include <string>

#include "pack/maze_gen.h"

namespace game {

// The difficulty schedule: a small maze in the middle of the board with many loops at level
// 0, one lattice cell more per side and fewer loops each level, the full board without loops
// from FullBoardLevel on.
constexpr int FirstLevelLattice = 4;       // cells per side at level 0
constexpr int FirstLevelLoopPercent = 30;  // loops make the first mazes forgiving
constexpr int LoopPercentDropPerLevel = 3;
constexpr int FullBoardLevel = mazegen::LatticeSize - FirstLevelLattice;

struct EndlessLevel {
  std::string mapText;  // 29 lines of 29 cells, as a map file holds them
  int player1Steps = 0;
  int player2Steps = 0;
  int timerSeconds = 0;  // the pack's rule for the farther player's shortest way
};

// The generator's options for level `level` (0 and up) of the run of `runSeed`.
mazegen::MazeOptions endlessMazeOptions(std::uint64_t runSeed, int level);

EndlessLevel endlessLevel(std::uint64_t runSeed, int level);

// A seed for a run that was given none, different from one start to the next.
std::uint64_t drawRunSeed();

}  // namespace game
