// A randomised depth-first maze on the board's cell lattice, extra openings for loops, and the
// players and goal placed along the maze's longest way.
#include "pack/maze_gen.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "board/board.h"
#include "board/directions.h"
#include "board/paths.h"

namespace mazegen {

std::uint64_t Random::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Random::below(std::uint64_t bound) {
  // Rejection keeps every value equally likely.
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t limit = max - max % bound;
  std::uint64_t value;
  do {
    value = next();
  } while (value >= limit);
  return value % bound;
}

namespace {

using board::BoardSize;

struct Cell {
  int row;
  int column;
};

// The lattice of `size` x `size` cells, centred on the board.
class Lattice {
 public:
  explicit Lattice(int size) : size_(size), offset_((LatticeSize - size) / 2) {}
  int size() const { return size_; }
  int count() const { return size_ * size_; }
  Cell boardCell(int index) const {
    return {1 + 2 * (offset_ + index / size_), 1 + 2 * (offset_ + index % size_)};
  }

 private:
  int size_;
  int offset_;
};

// A wall between two neighbouring lattice cells, by their indices; opening it clears the board
// cell halfway between them.
struct Opening {
  int from;
  int to;
};

void open(board::Board& grid, const Lattice& lattice, int a, int b) {
  const Cell ca = lattice.boardCell(a);
  const Cell cb = lattice.boardCell(b);
  grid.setCell(ca.row, ca.column, board::TrackCell);
  grid.setCell(cb.row, cb.column, board::TrackCell);
  grid.setCell((ca.row + cb.row) / 2, (ca.column + cb.column) / 2, board::TrackCell);
}

// Depth-first carving: from the top-left cell, step to a random unvisited neighbour, and back
// up when there is none. Returns the walls left closed, in a fixed order.
std::vector<Opening> carve(board::Board& grid, const Lattice& lattice, Random& random) {
  const int n = lattice.size();
  std::vector<bool> visited(lattice.count(), false);
  std::vector<bool> openRight(lattice.count(), false);  // to the cell at index + 1
  std::vector<bool> openDown(lattice.count(), false);   // to the cell at index + n
  std::vector<int> stack = {0};
  visited[0] = true;
  open(grid, lattice, 0, 0);
  while (!stack.empty()) {
    const int here = stack.back();
    int choices[4];
    int count = 0;
    const int r = here / n;
    const int c = here % n;
    if (r > 0 && !visited[here - n]) choices[count++] = here - n;
    if (r < n - 1 && !visited[here + n]) choices[count++] = here + n;
    if (c > 0 && !visited[here - 1]) choices[count++] = here - 1;
    if (c < n - 1 && !visited[here + 1]) choices[count++] = here + 1;
    if (count == 0) {
      stack.pop_back();
      continue;
    }
    const int next = choices[random.below(count)];
    open(grid, lattice, here, next);
    const int low = std::min(here, next);
    (std::abs(here - next) == 1 ? openRight : openDown)[low] = true;
    visited[next] = true;
    stack.push_back(next);
  }

  std::vector<Opening> closed;
  for (int i = 0; i < lattice.count(); ++i) {
    if (i % n < n - 1 && !openRight[i]) closed.push_back({i, i + 1});
    if (i / n < n - 1 && !openDown[i]) closed.push_back({i, i + n});
  }
  return closed;
}

void addLoops(board::Board& grid, const Lattice& lattice, std::vector<Opening> closed, int percent,
              Random& random) {
  for (size_t i = closed.size(); i > 1; --i) std::swap(closed[i - 1], closed[random.below(i)]);
  const size_t wanted = (closed.size() * static_cast<size_t>(percent) + 50) / 100;
  for (size_t i = 0; i < wanted && i < closed.size(); ++i)
    open(grid, lattice, closed[i].from, closed[i].to);
}

// The open cell farthest from `from`; the first in reading order on a tie.
Cell farthestFrom(Cell from, const board::DistanceGrid& distance) {
  Cell best = from;
  int bestDistance = 0;
  for (int i = 0; i < BoardSize * BoardSize; ++i) {
    if (distance[i] > bestDistance) {
      bestDistance = distance[i];
      best = {i / BoardSize, i % BoardSize};
    }
  }
  return best;
}

}  // namespace

Maze generateMaze(const MazeOptions& options) {
  const int size = std::clamp(options.size, SmallestLattice, LatticeSize);
  const int percent = std::clamp(options.loopPercent, 0, MaxLoopPercent);
  Random random(options.seed);
  const Lattice lattice(size);

  board::Board grid;
  for (int r = 0; r < BoardSize; ++r)
    for (int c = 0; c < BoardSize; ++c) grid.setCell(r, c, board::WallCell);
  addLoops(grid, lattice, carve(grid, lattice, random), percent, random);

  // Two sweeps of breadth-first search find the ends of a longest shortest way (exactly the
  // longest in a perfect maze); the goal goes halfway along it, a player at each end.
  const Cell corner = lattice.boardCell(0);
  const Cell a = farthestFrom(corner, board::distancesFrom(grid, corner.row, corner.column));
  const board::DistanceGrid fromA = board::distancesFrom(grid, a.row, a.column);
  const Cell b = farthestFrom(a, fromA);
  const int length = fromA[b.row * BoardSize + b.column];

  // Walk back from b toward a until the cell halfway. Where two ways are as short, the first
  // in this order is taken: a seed keeps its goal.
  constexpr board::Direction WalkOrder[] = {board::Direction::Up, board::Direction::Down,
                                            board::Direction::Left, board::Direction::Right};
  Cell goal = b;
  while (fromA[goal.row * BoardSize + goal.column] > length / 2) {
    const int here = fromA[goal.row * BoardSize + goal.column];
    for (const board::Direction direction : WalkOrder) {
      const board::Step step = board::stepOf(direction);
      const Cell next = {goal.row + step.rows, goal.column + step.columns};
      if (board::Board::onBoard(next.row, next.column) &&
          fromA[next.row * BoardSize + next.column] == here - 1) {
        goal = next;
        break;
      }
    }
  }

  // Player 1 at either end, by the seed, so that neither player always has the shorter way.
  const bool swap = random.below(2) == 1;
  const Cell p1 = swap ? b : a;
  const Cell p2 = swap ? a : b;
  grid.setCell(goal.row, goal.column, board::GoalCell);
  grid.setCell(p1.row, p1.column, board::Player1Cell);
  grid.setCell(p2.row, p2.column, board::Player2Cell);

  Maze maze;
  for (int r = 0; r < BoardSize; ++r) {
    std::string row(BoardSize, board::WallCell);
    for (int c = 0; c < BoardSize; ++c) row[c] = grid.cell(r, c);
    maze.rows.push_back(row);
  }
  maze.player1Steps = board::stepsToGoal(grid, p1.row, p1.column);
  maze.player2Steps = board::stepsToGoal(grid, p2.row, p2.column);
  return maze;
}

std::string mapText(const Maze& maze) {
  std::string text;
  for (const std::string& row : maze.rows) text += row + "\n";
  return text;
}

}  // namespace mazegen
