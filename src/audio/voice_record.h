// One voice as the game set it, apart from the sources that play it, and the pure rules on
// it: where it stands in its sound, and the gains of its pan.
#pragma once

#include <cstdint>

#include "audio/steady_clock.h"

namespace audio::detail {

// One voice as the game set it, kept apart from the sources that play it so that it can be
// played again, where it was, on another output.
struct VoiceRecord {
  std::uint32_t generation = 0;  // of the channel that owns it; 0 when none does
  std::uint64_t started = 0;     // play order: 1 for the first play, and so on
  int sound = -1;
  std::int64_t length = 0;  // frames of its sound
  float volume = 1.0f;      // 0 silent .. 1 as recorded .. MaxVolume
  float pan = 0.0f;         // -1 left .. +1 right
  float frequency = 0.0f;   // Hz
  bool loops = false;
  bool paused = false;
  bool protectedPlay = false;  // never taken for another play
  bool fading = false;
  std::int64_t fadeEnds = 0;  // output clock, ns
  // Where the voice was (frames into its sound) at a moment of the steady clock (ns): the
  // only trace of its place once its device is gone.
  double anchorFrames = 0.0;
  std::int64_t anchorNanoseconds = 0;
};

// Frames into its sound a voice has reached at `now` (steady clock, ns), from its anchor and
// frequency; a looping voice wraps around, one that plays once stops at `frames`.
double estimatedPosition(const VoiceRecord& voice, std::int64_t frames, std::int64_t now);

// Left and right gains of the constant-power pan law; `pan` is clamped to -1..+1.
void panGains(float pan, float volume, float& left, float& right);

}  // namespace audio::detail
