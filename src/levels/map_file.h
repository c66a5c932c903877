// The map file "carte.txt": text lines whose characters are written into the grid, placing
// the players and the goal.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "board/board.h"
#include "levels/load_status.h"

namespace levels {

// Characters that leave their cell as it was.
constexpr char KeepCell1 = ',';
constexpr char KeepCell2 = '!';
constexpr int MapLineLimit = board::BoardSize;       // lines after the 29th are not read
constexpr int MapLineLength = board::BoardSize + 1;  // a 30th character is allowed and ignored
// Longest line read, line end excluded; a longer line ends the reading of the file, so that
// a file without line ends is never read to its end.
constexpr int MapLineByteLimit = 1024;
// The most bytes the reader can take from a file: 29 lines with a CR LF each, and one byte
// to tell that more follows.
constexpr std::size_t MapReadBytes =
    static_cast<std::size_t>(MapLineLimit) * (MapLineByteLimit + 2) + 1;

// One map line as the file holds it, cut to what the game reads.
struct MapLine {
  std::string text;          // at most MapLineLength characters, carriage return removed
  long long fullLength = 0;  // length in the file before the cut; counted up to a little
                             // over MapLineByteLimit, where the reading stops
};

// The lines of a map file: at most MapLineLimit, all kept.
struct MapLines {
  std::vector<MapLine> lines;
  // Lines seen: lines.size(), plus one when something follows the last line kept.
  long long totalLines = 0;
  // The reading stopped before the end of the file: after MapLineLimit lines, or inside a line
  // longer than MapLineByteLimit (the last line kept, whose fullLength then exceeds the limit).
  bool cut = false;
};

// Reads lines as the game does: a line ends at a line feed; a carriage return before it is
// dropped; a last line without a line feed counts. Reads no further than MapReadBytes.
MapLines readMapLines(std::istream& in);

// Writes the lines into the grid and places the players and the goal from them.
// LoadOk when the lines hold a "1", a "2" and an "@", MapInvalid otherwise.
LoadStatus applyMapLines(board::Board& board, const MapLines& lines);

// Opens root + "./Niveau/levelN/carte.txt" for board.level() ("" is the working directory)
// and applies it. MapMissing (board unchanged) when it is no ordinary file that can be read
// (a folder, a pipe or a device counts as missing); the open never blocks.
// Prints nothing: the game prints "Initialisation plateau terminee\n" when it gets LoadOk.
LoadStatus loadMap(board::Board& board, const std::string& root = "");

}  // namespace levels
