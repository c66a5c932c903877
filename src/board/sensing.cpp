// Wall sensing around a player.
#include "board/sensing.h"

namespace board {

namespace {

// Only "#" is a wall; a cell off the board counts as one, as the board's edge stops moves.
bool wallAt(const Board& board, int row, int column) {
  return !Board::onBoard(row, column) || board.cell(row, column) == WallCell;
}

struct Step {
  int rows;
  int columns;
};

// Left, up, right, down: the order of the near flags 0..3 and the far flags 4..7.
constexpr Step Directions[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};

// Down-left, up-left, down-right, up-right: flags 8..11.
constexpr Step Diagonals[4] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};

}  // namespace

void senseWalls(Board& board, int player) {
  Player& p = board.player(player);
  for (int d = 0; d < 4; ++d) {
    const int nearFlag = WallLeft + d;
    const int farFlag = FarWallLeft + d;
    const Step step = Directions[d];
    if (wallAt(board, p.row() + step.rows, p.column() + step.columns)) {
      // The nearer wall hides the one behind it.
      p.setSense(nearFlag, 1);
      p.setSense(farFlag, 0);
      continue;
    }
    p.setSense(nearFlag, 0);
    const int farRow = p.row() + 2 * step.rows;
    const int farColumn = p.column() + 2 * step.columns;
    // A far cell off the board leaves its flag as it was.
    if (Board::onBoard(farRow, farColumn)) {
      p.setSense(farFlag, board.cell(farRow, farColumn) == WallCell ? 1 : 0);
    }
  }
}

void senseDiagonals(Board& board, int player) {
  Player& p = board.player(player);
  for (int d = 0; d < 4; ++d) {
    const Step step = Diagonals[d];
    p.setSense(WallDownLeft + d, wallAt(board, p.row() + step.rows, p.column() + step.columns));
  }
}

}  // namespace board
