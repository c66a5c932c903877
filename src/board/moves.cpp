// The move rules.
#include "board/moves.h"

#include "board/sensing.h"

namespace board {

int testCell(int player, char target) {
  if (target == WallCell) return player == 1 ? Player1Blocked : Player2Blocked;
  if (target == GoalCell) return player == 1 ? Player1AtGoal : Player2AtGoal;
  return CellFree;
}

// Either player: the two differ only in the result they are given.
bool enterable(char target) { return testCell(1, target) == CellFree; }

MoveResult tryMove(Board& board, MoveCommand command) {
  const int moverNumber = moverOf(command);
  Player& mover = board.player(moverNumber);
  const Player& other = board.player(moverNumber == 1 ? 2 : 1);
  const Step step = stepOf(directionOf(command));
  const int fromRow = mover.row();
  const int fromColumn = mover.column();
  const int targetRow = fromRow + step.rows;
  const int targetColumn = fromColumn + step.columns;

  // The whole target is checked, not only the coordinate that changes, so a mover the map
  // never placed cannot reach outside the grid.
  if (!Board::onBoard(targetRow, targetColumn)) {
    return moverNumber == 1 ? Player1Blocked : Player2Blocked;
  }
  const int cellResult = testCell(moverNumber, board.cell(targetRow, targetColumn));
  if (cellResult != CellFree) return static_cast<MoveResult>(cellResult);
  if (other.inPlay() == 1 && other.row() == targetRow && other.column() == targetColumn) {
    return moverNumber == 1 ? Player1BlockedByPlayer2 : Player2BlockedByPlayer1;
  }

  mover.setPosition(targetRow, targetColumn);
  board.setCell(targetRow, targetColumn, moverNumber == 1 ? Player1Cell : Player2Cell);
  // A player that shared the cell it leaves is not written back: the cell shows its track.
  if (Board::onBoard(fromRow, fromColumn)) board.setCell(fromRow, fromColumn, TrackCell);
  return moverNumber == 1 ? Player1Moved : Player2Moved;
}

MoveResult applyMoveCommand(Board& board, MoveCommand command) {
  const int moverNumber = moverOf(command);
  // A refused move puts the player in play too.
  board.player(moverNumber).setInPlay(1);
  const MoveResult result = tryMove(board, command);
  senseWalls(board, moverNumber);
  senseDiagonals(board, moverNumber);
  return result;
}

}  // namespace board
