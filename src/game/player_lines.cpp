#include "game/player_lines.h"

#include <cstdio>

#include "board/sensing.h"

namespace game {

namespace {

constexpr int SideSets = 16;
constexpr int RowAndColumnBase = 1;  // the first line of the print is row 1
constexpr int DirectionsPerRing = 4;

// Each set of sides as whole words, so that no line is built from single words.
constexpr const char* NearWalls[SideSets] = {
    "",
    "mur à gauche",
    "mur en haut",
    "murs à gauche et en haut",
    "mur à droite",
    "murs à gauche et à droite",
    "murs en haut et à droite",
    "murs à gauche, en haut et à droite",
    "mur en bas",
    "murs à gauche et en bas",
    "murs en haut et en bas",
    "murs à gauche, en haut et en bas",
    "murs à droite et en bas",
    "murs à gauche, à droite et en bas",
    "murs en haut, à droite et en bas",
    "murs à gauche, en haut, à droite et en bas",
};

constexpr const char* FarWalls[SideSets] = {
    "",
    "mur à deux pas à gauche",
    "mur à deux pas en haut",
    "murs à deux pas à gauche et en haut",
    "mur à deux pas à droite",
    "murs à deux pas à gauche et à droite",
    "murs à deux pas en haut et à droite",
    "murs à deux pas à gauche, en haut et à droite",
    "mur à deux pas en bas",
    "murs à deux pas à gauche et en bas",
    "murs à deux pas en haut et en bas",
    "murs à deux pas à gauche, en haut et en bas",
    "murs à deux pas à droite et en bas",
    "murs à deux pas à gauche, à droite et en bas",
    "murs à deux pas en haut, à droite et en bas",
    "murs à deux pas à gauche, en haut, à droite et en bas",
};

constexpr const char* WhereFormat = "Joueur %d : ligne %d, colonne %d";
constexpr const char* BothWallsFormat = "Joueur %d : %s ; %s";
constexpr const char* OneWallSetFormat = "Joueur %d : %s";
constexpr const char* NoWallFormat = "Joueur %d : aucun mur à un ou deux pas";

constexpr int LineCapacity = 160;

}  // namespace

std::string whereLine(int player, int row, int column) {
  char line[LineCapacity];
  std::snprintf(line, sizeof line, WhereFormat, player, row + RowAndColumnBase,
                column + RowAndColumnBase);
  return line;
}

std::string wallsLine(int player, int nearWalls, int farWalls) {
  const char* nearText = NearWalls[nearWalls & (SideSets - 1)];
  const char* farText = FarWalls[farWalls & (SideSets - 1)];
  char line[LineCapacity];
  if (nearText[0] != '\0' && farText[0] != '\0') {
    std::snprintf(line, sizeof line, BothWallsFormat, player, nearText, farText);
  } else if (nearText[0] != '\0' || farText[0] != '\0') {
    std::snprintf(line, sizeof line, OneWallSetFormat, player,
                  nearText[0] != '\0' ? nearText : farText);
  } else {
    std::snprintf(line, sizeof line, NoWallFormat, player);
  }
  return line;
}

void sensedWalls(const board::Player& player, int& nearWalls, int& farWalls) {
  nearWalls = 0;
  farWalls = 0;
  for (int side = 0; side < DirectionsPerRing; ++side) {
    if (player.sense(board::WallLeft + side) == 1) nearWalls |= 1 << side;
    if (player.sense(board::FarWallLeft + side) == 1) farWalls |= 1 << side;
  }
}

}  // namespace game
