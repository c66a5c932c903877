// The map file "carte.txt": text lines whose characters are written into the grid, placing
// the players and the goal.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "board/board.h"

namespace board {

// Outcome of a load step of the game, shared by the map, the sound list and the level loop.
enum LoadStatus : int {
  LoadOk = 1,
  SoundListMissing = 2,
  MapMissing = 3,
  MapInvalid = 4,
  TooFewSounds = 5,
};

// Characters that leave their cell as it was.
constexpr char KeepCell1 = ',';
constexpr char KeepCell2 = '!';
constexpr int MapLineLimit = BoardSize;       // lines after the 29th are ignored
constexpr int MapLineLength = BoardSize + 1;  // a 30th character is allowed and ignored

// One map line as the file holds it, cut to what the game reads.
struct MapLine {
  std::string text;          // at most MapLineLength characters, carriage return removed
  long long fullLength = 0;  // length in the file before the cut
};

// The lines of a map file: at most MapLineLimit are kept, the rest only counted.
struct MapLines {
  std::vector<MapLine> lines;
  long long totalLines = 0;
};

// Reads lines as the game does: a line ends at a line feed; a carriage return before it is
// dropped; a last line without a line feed counts. Memory stays bounded whatever the input.
MapLines readMapLines(std::istream& in);

// Writes the lines into the grid and places the players and the goal from them.
// LoadOk when the lines hold a "1", a "2" and an "@", MapInvalid otherwise.
LoadStatus applyMapLines(Board& board, const MapLines& lines);

// Opens root + "./Niveau/levelN/carte.txt" for board.level() ("" is the working directory)
// and applies it. MapMissing (board unchanged) when the file cannot be opened or is a folder.
// Prints nothing: the game prints "Initialisation plateau terminee\n" when it gets LoadOk.
LoadStatus loadMap(Board& board, const std::string& root = "");

}  // namespace board
