#include "game/speech_time.h"

#include <algorithm>

namespace game {

double spokenSeconds(const std::string& text) {
  if (text.empty()) return 0;
  // Characters, not bytes: a UTF-8 continuation byte starts no character.
  const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return std::min(SpeechStartSeconds + static_cast<double>(characters) / SpokenCharactersPerSecond,
                  LongestSpokenSeconds);
}

}  // namespace game
