// The sound list "liste_son.txt": one sound file name per line, line i for sound slot i.
#pragma once

#include <limits.h>

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace sound {

// Longest line read, line end excluded: no longer name can make a path that opens. A longer
// line ends the reading of the list, so a list without line ends is never read to its end.
constexpr int SoundListLineByteLimit = PATH_MAX;
// The most bytes the reader can take for `maxLines` lines (a CR LF each, one more byte to
// tell that more follows).
constexpr std::size_t soundListReadBytes(int maxLines) {
  return static_cast<std::size_t>(maxLines) * (SoundListLineByteLimit + 2) + 1;
}

struct SoundListLines {
  std::vector<std::string> names;  // line i names the file of slot i
  bool moreLines = false;          // something follows line `maxLines`, unread
  // The line longer than SoundListLineByteLimit where the reading stopped, or -1. Its name
  // is left empty: no file can have it.
  int tooLongLine = -1;
  std::string tooLongStart;  // the first bytes of that line, to name it in a message
};

// Reads at most `maxLines` names (the rest is not read). A line ends at a line feed, a
// carriage return before it goes with the line end, a last line without one still counts,
// and a final line end adds no line. Names are kept byte for byte.
SoundListLines readSoundList(std::istream& in, int maxLines);

}  // namespace sound
