// The sound list "liste_son.txt": one sound file name per line, line i for sound slot i.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace sound {

// Reads at most `maxLines` names (the rest is ignored). A line ends at a line feed, a
// carriage return before it goes with the line end, a last line without one still counts,
// and a final line end adds no line. Names are kept byte for byte, of any length.
std::vector<std::string> readSoundList(std::istream& in, int maxLines);

}  // namespace sound
