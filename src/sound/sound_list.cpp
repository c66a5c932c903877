// Reading the sound list.
#include "sound/sound_list.h"

namespace sound {

namespace {

constexpr std::size_t TooLongStartBytes = 40;

}  // namespace

SoundListLines readSoundList(std::istream& in, int maxLines) {
  SoundListLines list;
  std::vector<std::string>& names = list.names;
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr || maxLines <= 0) return list;
  constexpr std::size_t limit = SoundListLineByteLimit;
  std::string line;
  bool lineStarted = false;
  // Keeps a line that ended; false when it is too long, which ends the reading.
  const auto keep = [&list, &names, &line]() {
    if (line.size() > limit) {
      list.tooLongLine = static_cast<int>(names.size());
      list.tooLongStart = line.substr(0, TooLongStartBytes);
      names.emplace_back();
      return false;
    }
    names.push_back(std::move(line));
    line.clear();
    return true;
  };
  for (int next = buffer->sbumpc(); next != std::char_traits<char>::eof();
       next = buffer->sbumpc()) {
    if (static_cast<int>(names.size()) == maxLines) {
      list.moreLines = true;
      return list;
    }
    const char c = static_cast<char>(next);
    if (c != '\n') {
      // Past the limit even if a carriage return still went with the line end.
      if (line.size() == limit + 1) {
        keep();
        return list;
      }
      line += c;
      lineStarted = true;
      continue;
    }
    // Text mode: a carriage return just before the line feed belongs to the line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lineStarted = false;
    if (!keep()) return list;
  }
  if (lineStarted) keep();
  return list;
}

}  // namespace sound
