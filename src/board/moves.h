// The move rules: a move command tried against the board's edge, walls, the goal and the
// other player.
#pragma once

#include "board/board.h"
#include "board/directions.h"

namespace board {

enum MoveCommand : int {
  Player1Up = 0,
  Player1Down = 1,
  Player1Left = 2,
  Player1Right = 3,
  Player2Up = 4,
  Player2Down = 5,
  Player2Left = 6,
  Player2Right = 7,
};

enum MoveResult : int {
  NoMoveResult = -1,
  Player1Blocked = 0,
  Player1Moved = 1,
  Player2Blocked = 2,
  Player2Moved = 3,
  Player1AtGoal = 4,
  Player2AtGoal = 5,
  Player1BlockedByPlayer2 = 6,
  Player2BlockedByPlayer1 = 7,
};

constexpr int CellFree = -1;

// 1 for commands 0..3, 2 for 4..7.
inline int moverOf(MoveCommand command) { return command < Player2Up ? 1 : 2; }

// The way a move command goes: each player's commands are up, down, left, right.
inline Direction directionOf(MoveCommand command) {
  constexpr Direction CommandDirections[DirectionCount] = {Direction::Up, Direction::Down,
                                                           Direction::Left, Direction::Right};
  return CommandDirections[static_cast<int>(command) % DirectionCount];
}

// What the target character means for the player: blocked, at goal, or CellFree.
int testCell(int player, char target);

// Whether a player may step onto a cell holding `target`, the other player aside: anything the
// move rule neither blocks nor ends at the goal.
bool enterable(char target);

// Applies the rules and moves the player when it may.
MoveResult tryMove(Board& board, MoveCommand command);

// What a move command does to the board: puts the mover in play, tries the move and renews
// the mover's sense flags. The caller prints the board and updates the audio system.
MoveResult applyMoveCommand(Board& board, MoveCommand command);

}  // namespace board
