// Breadth-first search over the grid as the move rules see it.
#include "board/paths.h"

#include "board/directions.h"
#include "board/moves.h"

namespace board {

namespace {

constexpr int CellCount = BoardSize * BoardSize;
}  // namespace

DistanceGrid distancesFrom(const Board& board, int row, int column) {
  DistanceGrid distance;
  distance.fill(Unreachable);
  if (!Board::onBoard(row, column)) return distance;

  // The start counts as reached whatever it holds: the player stands on it.
  std::array<int, CellCount> queue;
  int head = 0;
  int tail = 0;
  distance[row * BoardSize + column] = 0;
  queue[tail++] = row * BoardSize + column;
  while (head < tail) {
    const int here = queue[head++];
    const int r = here / BoardSize;
    const int c = here % BoardSize;
    for (const Direction direction : AllDirections) {
      const int nr = r + stepOf(direction).rows;
      const int nc = c + stepOf(direction).columns;
      if (!Board::onBoard(nr, nc)) continue;
      const int next = nr * BoardSize + nc;
      if (distance[next] != Unreachable || !enterable(board.cell(nr, nc))) continue;
      distance[next] = distance[here] + 1;
      queue[tail++] = next;
    }
  }
  return distance;
}

int stepsToGoal(const Board& board, int row, int column) {
  // Every "@" of the grid ends a move as a goal, not only the one the map placed last.
  const DistanceGrid distance = distancesFrom(board, row, column);
  int best = Unreachable;
  for (int r = 0; r < BoardSize; ++r) {
    for (int c = 0; c < BoardSize; ++c) {
      if (board.cell(r, c) != GoalCell) continue;
      for (const Direction direction : AllDirections) {
        const int nr = r + stepOf(direction).rows;
        const int nc = c + stepOf(direction).columns;
        if (!Board::onBoard(nr, nc)) continue;
        const int steps = distance[nr * BoardSize + nc];
        if (steps == Unreachable) continue;
        if (best == Unreachable || steps + 1 < best) best = steps + 1;
      }
    }
  }
  return best;
}

}  // namespace board
