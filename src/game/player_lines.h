// The lines that tell a player, on a key, where they stand and which walls are around them.
// Pure text: rows and columns count from 1, the top line and the left character of the board
// as it is printed.
#pragma once

#include <string>

#include "board/board.h"

namespace game {

// Bits of a set of wall directions, in the order of the wall senses.
enum WallSide : int { SideLeft = 1, SideUp = 2, SideRight = 4, SideDown = 8 };

// "Joueur 1 : ligne 5, colonne 12" for the cell at board row 4, column 11.
std::string whereLine(int player, int row, int column);

// The same, then the way to the goal in cells, rows first: "Joueur 1 : ligne 5, colonne 12 ;
// but : 4 lignes plus bas, 7 colonnes à droite"; "même ligne" and "même colonne" where the
// goal lies on the player's own row or column.
std::string whereAndGoalLine(int player, int row, int column, int goalRow, int goalColumn);

// The where-am-I line of `player` on `board`; with the goal's way when `withGoal`, which
// one-ear play asks for, since the beacon's side is not heard there.
std::string whereLineOf(const board::Board& board, int player, bool withGoal);

// The near and far walls (WallSide bits) as words: "Joueur 1 : murs à gauche et en haut ; mur
// à deux pas à droite"; "Joueur 1 : aucun mur à un ou deux pas" when there is none.
std::string wallsLine(int player, int nearWalls, int farWalls);

// The near and far walls (WallSide bits) that the player's senses 0..7 hold, as its cues tell
// them.
void sensedWalls(const board::Player& player, int& nearWalls, int& farWalls);

}  // namespace game
