/*
 * Turns board positions and wall senses into the French-keyed sentences told to a player,
 * translated at the moment of each call. Positions go through whereLineOf, which picks the plain
 * line or the one with the goal's offsets. Walls take two steps: sensedWalls packs the senses into
 * two bit sets, and wallsLine uses each set as an index into a table of ready phrases. Nothing is
 * kept between calls.
 */
#include "game/player_lines.h"

#include <cstdio>
#include <cstdlib>

#include "board/sensing.h"
#include "i18n/translation.h"

namespace game {

namespace {

// Four sides, one bit each, give 2^4 = 16 sets. Being a power of two, SideSets - 1 = 15 also
// serves as the index mask in wallsLine.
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

// The order must match the WallSide bits, as in NearWalls: entry 5 = SideLeft (1) + SideRight (4)
// is left and right. Each phrase carries its own distance, so it can stand alone in
// OneWallSetFormat.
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

constexpr const char* WhereFormat = i18n::trLater("Joueur %d : ligne %d, colonne %d");
// TRANSLATORS: the player's row and column, then the goal's rows and columns away from them:
// "Joueur 1 : ligne 5, colonne 12 ; but : 4 lignes plus bas, 7 colonnes à droite".
constexpr const char* WhereAndGoalFormat =
    i18n::trLater("Joueur %d : ligne %d, colonne %d ; but : %s, %s");
constexpr const char* BothWallsFormat = i18n::trLater("Joueur %d : %s ; %s");
constexpr const char* OneWallSetFormat = i18n::trLater("Joueur %d : %s");
constexpr const char* NoWallFormat = i18n::trLater("Joueur %d : aucun mur à un ou deux pas");

// In bytes, with the closing null; accented letters take two each in UTF-8. snprintf cuts what
// does not fit, so translations have to stay within it.
constexpr int LineCapacity = 160;

}  // namespace

std::string whereLine(int player, int row, int column) {
  char line[LineCapacity];
  std::snprintf(line, sizeof line, i18n::tr(WhereFormat), player, row + RowAndColumnBase,
                column + RowAndColumnBase);
  return line;
}

namespace {

// How many rows up or down the goal lies: "4 lignes plus bas", "même ligne".
std::string rowsAway(int rows) {
  const int n = std::abs(rows);
  const auto count = static_cast<unsigned long long>(n);
  // The sign only picks the wording, and the number shown is the absolute value: -1 gives "1 ligne
  // plus haut", 4 gives "4 lignes plus bas".
  if (rows < 0) {
    return i18n::format(i18n::trn("%d ligne plus haut", "%d lignes plus haut", count), n);
  }
  if (rows > 0) {
    return i18n::format(i18n::trn("%d ligne plus bas", "%d lignes plus bas", count), n);
  }
  return i18n::tr("même ligne");
}

// How many columns left or right the goal lies: "7 colonnes à droite", "même colonne".
std::string columnsAway(int columns) {
  const int n = std::abs(columns);
  const auto count = static_cast<unsigned long long>(n);
  if (columns < 0) {
    return i18n::format(i18n::trn("%d colonne à gauche", "%d colonnes à gauche", count), n);
  }
  if (columns > 0) {
    return i18n::format(i18n::trn("%d colonne à droite", "%d colonnes à droite", count), n);
  }
  return i18n::tr("même colonne");
}

}  // namespace

std::string whereAndGoalLine(int player, int row, int column, int goalRow, int goalColumn) {
  // Goal minus player makes a positive offset mean down or right: from row 4, column 11 to row 8,
  // column 18 gives 4 and 7. The temporary strings behind c_str() live until the whole call has
  // ended, so the pointers stay valid while the text is built.
  return i18n::format(i18n::tr(WhereAndGoalFormat), player, row + RowAndColumnBase,
                      column + RowAndColumnBase, rowsAway(goalRow - row).c_str(),
                      columnsAway(goalColumn - column).c_str());
}

std::string whereLineOf(const board::Board& board, int player, bool withGoal) {
  const board::Player& p = board.player(player);
  if (!withGoal) return whereLine(player, p.row(), p.column());
  return whereAndGoalLine(player, p.row(), p.column(), board.goal().row(), board.goal().column());
}

std::string wallsLine(int player, int nearWalls, int farWalls) {
  // "" stays "": gettext would give the catalogue's header for it.
  const char* nearText = NearWalls[nearWalls & (SideSets - 1)];
  // The mask keeps the index in 0..15 whatever higher bits the caller passes.
  const char* farText = FarWalls[farWalls & (SideSets - 1)];
  if (nearText[0] != '\0') nearText = i18n::tr(nearText);
  if (farText[0] != '\0') farText = i18n::tr(farText);
  char line[LineCapacity];
  if (nearText[0] != '\0' && farText[0] != '\0') {
    std::snprintf(line, sizeof line, i18n::tr(BothWallsFormat), player, nearText, farText);
  } else if (nearText[0] != '\0' || farText[0] != '\0') {
    // Exactly one of the two texts is non-empty here.
    std::snprintf(line, sizeof line, i18n::tr(OneWallSetFormat), player,
                  nearText[0] != '\0' ? nearText : farText);
  } else {
    std::snprintf(line, sizeof line, i18n::tr(NoWallFormat), player);
  }
  return line;
}

void sensedWalls(const board::Player& player, int& nearWalls, int& farWalls) {
  // Bits are only added below, so both sets must start empty or the caller's old values would
  // remain.
  nearWalls = 0;
  farWalls = 0;
  for (int side = 0; side < DirectionsPerRing; ++side) {
    // Relies on the senses running left, up, right, down from WallLeft, and likewise from
    // FarWallLeft: side 2 sets 1 << 2 = 4, SideRight. A sense other than 1 leaves its bit clear.
    if (player.sense(board::WallLeft + side) == 1) nearWalls |= 1 << side;
    if (player.sense(board::FarWallLeft + side) == 1) farWalls |= 1 << side;
  }
}

}  // namespace game
