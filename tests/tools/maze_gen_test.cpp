#include "pack/maze_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "levels/map_file.h"
#include "pack/level_timer.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tools/level_check.h"

namespace {

using testing_support::TempDir;

int countOpen(const mazegen::Maze& maze) {
  int open = 0;
  for (const std::string& row : maze.rows)
    for (char c : row) open += c != board::WallCell;
  return open;
}

TEST(MazeGen, SameSeedSameMazeOtherSeedOtherMaze) {
  const mazegen::MazeOptions a{42, 20, 14};
  const mazegen::MazeOptions b{43, 20, 14};
  EXPECT_EQ(mazegen::mapText(mazegen::generateMaze(a)), mazegen::mapText(mazegen::generateMaze(a)));
  EXPECT_NE(mazegen::mapText(mazegen::generateMaze(a)), mazegen::mapText(mazegen::generateMaze(b)));
}

TEST(MazeGen, FixedGeneratorGivesKnownValues) {
  // splitmix64 from seed 0: a change of generator would silently change every seeded maze.
  mazegen::Random random(0);
  EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
}

TEST(MazeGen, EveryMazePassesTheMapChecksWithBalancedPlayers) {
  for (const int size : {2, 3, 7, 14}) {
    for (const int loops : {0, 15, 100}) {
      for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("size " + std::to_string(size) + " loops " + std::to_string(loops) + " seed " +
                     std::to_string(seed));
        const mazegen::Maze maze = mazegen::generateMaze({seed, loops, size});
        std::istringstream in(mazegen::mapText(maze));
        board::Board grid;
        const check::MapReport report = check::checkMap(grid, levels::readMapLines(in), 0);
        for (const check::Finding& f : report.findings) ADD_FAILURE() << f.message;

        EXPECT_GT(maze.player1Steps, 0);
        EXPECT_GT(maze.player2Steps, 0);
        EXPECT_LE(std::abs(maze.player1Steps - maze.player2Steps), 1);
        EXPECT_EQ(report.farthestSteps, std::max(maze.player1Steps, maze.player2Steps));
        // The players sit at the two ends of the longest way, the goal halfway: each
        // player's way is at least the lattice's side, in board cells.
        EXPECT_GE(std::min(maze.player1Steps, maze.player2Steps), size);

        // A perfect maze opens the cells and one wall fewer than cells; every loop opens one
        // more, and 100 % opens every wall between neighbouring cells.
        const int cells = size * size;
        if (loops == 0) {
          EXPECT_EQ(countOpen(maze), 2 * cells - 1);
        }
        if (loops == 100) {
          EXPECT_EQ(countOpen(maze), cells + 2 * size * (size - 1));
        }
      }
    }
  }
}

TEST(MazeGen, SmallerMazeIsCentredInWalls) {
  const mazegen::Maze maze = mazegen::generateMaze({5, 100, 4});
  // Lattice cells 5..8 of 0..13: board rows and columns 11..17.
  for (int r = 0; r < 29; ++r)
    for (int c = 0; c < 29; ++c) {
      const bool inside = r >= 11 && r <= 17 && c >= 11 && c <= 17;
      if (!inside) {
        ASSERT_EQ(maze.rows[r][c], '#') << r << "," << c;
      }
    }
}

// Runs dedale-gen with `arguments`; its exit status, with what it wrote in `output`.
int run(const std::string& arguments, std::string& output) {
  return testing_support::runShellCommand(std::string(DEDALE_GEN) + " " + arguments, output);
}

TEST(DedaleGen, WritesTheSeededMapOrItsTimer) {
  const mazegen::Maze maze = mazegen::generateMaze({9, 10, 12});
  std::string output;
  ASSERT_EQ(run("--seed 9 --loops 10 --size=12", output), 0);
  EXPECT_EQ(output, mazegen::mapText(maze));

  TempDir dir;
  ASSERT_EQ(run("--seed 9 --loops 10 --size 12 --timer 4 --out " + dir.file("carte.txt"), output),
            0);
  const int seconds = pack::timerSecondsFor(4, std::max(maze.player1Steps, maze.player2Steps));
  EXPECT_EQ(output, std::to_string(seconds) + "\n");
  EXPECT_EQ(testing_support::readWholeFile(dir.file("carte.txt")), mazegen::mapText(maze));

  ASSERT_EQ(run("--help", output), 0);
  for (const char* option : {"--seed", "--loops", "--size", "--out", "--timer"})
    EXPECT_NE(output.find(option), std::string::npos) << option;
}

TEST(DedaleGen, BadOptionsExitTwo) {
  for (const char* arguments :
       {"--bogus", "--seed", "--seed -3", "--seed 18446744073709551616", "--loops 101",
        "--loops 5%", "--size 1", "--size 15", "--timer 10000", "--timer x", "--out=", "seed"}) {
    std::string output;
    EXPECT_EQ(run(arguments, output), 2) << arguments;
    EXPECT_NE(output.find("dedale-gen : "), std::string::npos) << arguments;
  }
}

}  // namespace
