// How long speech-dispatcher takes to say a message, told from its text alone: the game holds
// its own spoken sounds back that long so that two voices never talk at once.
#pragma once

#include <string>

namespace game {

// A voice at the default rate says about 15 characters a second; the estimate takes a slower
// one, since a sound that waits a little too long costs less than two voices at once.
constexpr double SpokenCharactersPerSecond = 12;
constexpr double SpeechStartSeconds = 0.3;   // from the message sent to the voice heard
constexpr double LongestSpokenSeconds = 45;  // the list of keys takes about 30 s

// Seconds from sending `text` (UTF-8) to the end of its speech, SpeechStartSeconds ..
// LongestSpokenSeconds; 0 for an empty text.
double spokenSeconds(const std::string& text);

}  // namespace game
