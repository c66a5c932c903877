// The maze generator's logic: a maze on the lattice of odd rows and columns of the board,
// with the goal halfway along its longest way and a player at each end of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mazegen {

constexpr int LatticeSize = 14;     // cells per side at odd rows/columns 1..27 of the board
constexpr int SmallestLattice = 2;  // room for two players and a goal
constexpr int MaxLoopPercent = 100;

// A fixed generator (splitmix64), so that a seed gives the same maze on every system.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // Uniform in 0 .. bound - 1; bound must be at least 1.
  std::uint64_t below(std::uint64_t bound);

 private:
  std::uint64_t state_;
};

struct MazeOptions {
  std::uint64_t seed = 1;
  int loopPercent = 0;     // 0..100: share of the walls left between cells that are opened
  int size = LatticeSize;  // SmallestLattice..LatticeSize cells per side, centred
};

struct Maze {
  std::vector<std::string> rows;  // 29 rows of 29 cells
  int player1Steps = 0;           // move keys from each start until the goal is reached
  int player2Steps = 0;
};

// Options outside their ranges are clamped into them.
Maze generateMaze(const MazeOptions& options);

// The map file text: every row followed by a line feed.
std::string mapText(const Maze& maze);

}  // namespace mazegen
