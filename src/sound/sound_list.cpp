// Reading the sound list.
#include "sound/sound_list.h"

namespace sound {

std::vector<std::string> readSoundList(std::istream& in, int maxLines) {
  std::vector<std::string> names;
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr || maxLines <= 0) return names;
  std::string line;
  bool lineStarted = false;
  for (int next = buffer->sbumpc(); next != std::char_traits<char>::eof();
       next = buffer->sbumpc()) {
    const char c = static_cast<char>(next);
    if (c != '\n') {
      line += c;
      lineStarted = true;
      continue;
    }
    // Text mode: a carriage return just before the line feed belongs to the line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    names.push_back(std::move(line));
    line.clear();
    lineStarted = false;
    if (static_cast<int>(names.size()) == maxLines) return names;
  }
  if (lineStarted) names.push_back(std::move(line));
  return names;
}

}  // namespace sound
