// Wall sensing around a player.
#include "board/sensing.h"

#include "board/directions.h"

namespace board {

namespace {

// Only "#" is a wall; a cell off the board counts as one, as the board's edge stops moves.
bool wallAt(const Board& board, int row, int column) {
  return !Board::onBoard(row, column) || board.cell(row, column) == WallCell;
}

static_assert(WallUp - WallLeft == static_cast<int>(Direction::Up) &&
                  WallRight - WallLeft == static_cast<int>(Direction::Right) &&
                  WallDown - WallLeft == static_cast<int>(Direction::Down) &&
                  FarWallLeft - WallLeft == DirectionCount,
              "the near and far wall flags follow the order of the directions");

// Down-left, up-left, down-right, up-right: flags 8..11.
constexpr Step Diagonals[4] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};

}  // namespace

void senseWalls(Board& board, int player) {
  Player& p = board.player(player);
  for (const Direction direction : AllDirections) {
    const int nearFlag = WallLeft + static_cast<int>(direction);
    const int farFlag = FarWallLeft + static_cast<int>(direction);
    const Step step = stepOf(direction);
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
