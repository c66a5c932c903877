// Wall sensing: the 12 flags that say which cells around a player are walls.
#pragma once

#include "board/board.h"

namespace board {

enum Sense : int {
  WallLeft = 0,
  WallUp = 1,
  WallRight = 2,
  WallDown = 3,
  FarWallLeft = 4,
  FarWallUp = 5,
  FarWallRight = 6,
  FarWallDown = 7,
  WallDownLeft = 8,
  WallUpLeft = 9,
  WallDownRight = 10,
  WallUpRight = 11,
};

// Flags 0..7 of the player (1 or 2). A neighbour off the board counts as a wall; a far cell
// off the board leaves its far flag as it was.
void senseWalls(Board& board, int player);
// Flags 8..11; a diagonal neighbour off the board counts as a wall.
void senseDiagonals(Board& board, int player);

}  // namespace board
