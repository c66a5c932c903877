// French and English speech for the sound pack, synthesized by libespeak-ng into memory: no audio
// device, no temporary files, the same text always giving the same samples.
#pragma once

#include <string>

#include "pack/synth.h"

namespace speech {

constexpr int SpeechRate = 22050;    // Hz, the rate espeak-ng synthesizes at
constexpr int WordsPerMinute = 170;  // a little slower than espeak-ng's default 175
constexpr const char* FrenchVoice = "fr";
constexpr const char* EnglishVoice = "en";

enum Result : int { Ok = 0, ErrInit = 1, ErrVoice = 2, ErrSynth = 3 };

// Owns the espeak-ng library state (which is process-wide) from construction to destruction.
// Use one Speaker at a time.
class Speaker {
 public:
  // `voice` is an espeak-ng voice name: FrenchVoice or EnglishVoice.
  explicit Speaker(const char* voice = FrenchVoice);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Ok once the library runs with the voice; say() needs it.
  int status() const { return status_; }
  // Speaks with another voice from now on: the library is started once a process, and
  // started again it hangs. Returns a speech::Result, and status() tells it too.
  int useVoice(const char* voice);
  // Speaks UTF-8 `text` into `out` (replaced) at SpeechRate, normalised to `peak`.
  int say(const std::string& text, synth::Buffer& out, double peak = 0.8);

 private:
  int status_ = ErrInit;
  bool initialised_ = false;
};

}  // namespace speech
