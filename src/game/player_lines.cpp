/*
 * Builds the spoken or printed lines on a player's position and surrounding walls, in the language
 * of the translation catalogue. The player's wall senses are packed into two four-bit sets, one
 * per distance; each set then directly indexes a table of ready phrases, and which of the two
 * phrases is empty decides the sentence around them. The bit order of the sets and the order of
 * the tables therefore have to change together. Nothing is kept between calls.
 */
#include "game/player_lines.h"

#include <cstdio>

#include "board/sensing.h"
#include "i18n/translation.h"

namespace game {

namespace {

// One entry for each combination of four sides, 2^4. As a power of two, it also gives the index
// mask SideSets - 1.
constexpr int SideSets = 16;
constexpr int RowAndColumnBase = 1;  // the first line of the print is row 1
constexpr int DirectionsPerRing = 4;

// Each set of sides as whole words, so that no line is built from single words.
constexpr const char* NearWalls[SideSets] = {
    "",
    i18n::trLater("mur à gauche"),
    i18n::trLater("mur en haut"),
    i18n::trLater("murs à gauche et en haut"),
    i18n::trLater("mur à droite"),
    i18n::trLater("murs à gauche et à droite"),
    i18n::trLater("murs en haut et à droite"),
    i18n::trLater("murs à gauche, en haut et à droite"),
    i18n::trLater("mur en bas"),
    i18n::trLater("murs à gauche et en bas"),
    i18n::trLater("murs en haut et en bas"),
    i18n::trLater("murs à gauche, en haut et en bas"),
    i18n::trLater("murs à droite et en bas"),
    i18n::trLater("murs à gauche, à droite et en bas"),
    i18n::trLater("murs en haut, à droite et en bas"),
    i18n::trLater("murs à gauche, en haut, à droite et en bas"),
};

// Indexed like NearWalls: entry 5 is left (1) plus right (4). Entry 0 stays empty, which wallsLine
// takes as no wall at this distance.
constexpr const char* FarWalls[SideSets] = {
    "",
    i18n::trLater("mur à deux pas à gauche"),
    i18n::trLater("mur à deux pas en haut"),
    i18n::trLater("murs à deux pas à gauche et en haut"),
    i18n::trLater("mur à deux pas à droite"),
    i18n::trLater("murs à deux pas à gauche et à droite"),
    i18n::trLater("murs à deux pas en haut et à droite"),
    i18n::trLater("murs à deux pas à gauche, en haut et à droite"),
    i18n::trLater("mur à deux pas en bas"),
    i18n::trLater("murs à deux pas à gauche et en bas"),
    i18n::trLater("murs à deux pas en haut et en bas"),
    i18n::trLater("murs à deux pas à gauche, en haut et en bas"),
    i18n::trLater("murs à deux pas à droite et en bas"),
    i18n::trLater("murs à deux pas à gauche, à droite et en bas"),
    i18n::trLater("murs à deux pas en haut, à droite et en bas"),
    i18n::trLater("murs à deux pas à gauche, en haut, à droite et en bas"),
};

// A translation must keep these conversions in number, type and order, as snprintf fills them by
// position.
constexpr const char* WhereFormat = i18n::trLater("Joueur %d : ligne %d, colonne %d");
constexpr const char* BothWallsFormat = i18n::trLater("Joueur %d : %s ; %s");
constexpr const char* OneWallSetFormat = i18n::trLater("Joueur %d : %s");
constexpr const char* NoWallFormat = i18n::trLater("Joueur %d : aucun mur à un ou deux pas");

// In bytes, the final null included; snprintf cuts a longer translation short.
constexpr int LineCapacity = 160;

}  // namespace

std::string whereLine(int player, int row, int column) {
  char line[LineCapacity];
  std::snprintf(line, sizeof line, i18n::tr(WhereFormat), player, row + RowAndColumnBase,
                column + RowAndColumnBase);
  return line;
}

std::string wallsLine(int player, int nearWalls, int farWalls) {
  // "" stays "": gettext would give the catalogue's header for it.
  const char* nearText = NearWalls[nearWalls & (SideSets - 1)];
  // The mask keeps the index within 0..15 whatever bits come in: 18 reads entry 2.
  const char* farText = FarWalls[farWalls & (SideSets - 1)];
  if (nearText[0] != '\0') nearText = i18n::tr(nearText);
  if (farText[0] != '\0') farText = i18n::tr(farText);
  char line[LineCapacity];
  if (nearText[0] != '\0' && farText[0] != '\0') {
    std::snprintf(line, sizeof line, i18n::tr(BothWallsFormat), player, nearText, farText);
  } else if (nearText[0] != '\0' || farText[0] != '\0') {
    // The far phrases name their distance themselves, so one format serves either set.
    std::snprintf(line, sizeof line, i18n::tr(OneWallSetFormat), player,
                  nearText[0] != '\0' ? nearText : farText);
  } else {
    std::snprintf(line, sizeof line, i18n::tr(NoWallFormat), player);
  }
  return line;
}

void sensedWalls(const board::Player& player, int& nearWalls, int& farWalls) {
  // Cleared first, since the loop only adds bits.
  nearWalls = 0;
  farWalls = 0;
  for (int side = 0; side < DirectionsPerRing; ++side) {
    // Side 0 gives bit 1 and side 3 bit 8; left and up sensed make 1 | 2 = 3, "murs à gauche et en
    // haut".
    if (player.sense(board::WallLeft + side) == 1) nearWalls |= 1 << side;
    if (player.sense(board::FarWallLeft + side) == 1) farWalls |= 1 << side;
  }
}

}  // namespace game
