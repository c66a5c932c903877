// What the player sets of the mix: the loudness of the whole game and of the timer against
// the cues, and one-ear play, where every sound is heard in the middle.
#pragma once

#include "sound/slot_plan.h"

namespace cues {

struct MixSettings {
  float gameGain = 1.0f;   // every sound's volume is multiplied by it; 1 as the sounds are
  float timerGain = 1.0f;  // the timer's volume, on top of gameGain
  bool mono = false;       // every pan centred: both ears hear the same mix
};

// The volume a channel slot plays at when its cue asks for `volume` (0..1).
inline float mixedVolume(const MixSettings& mix, int channelSlot, float volume) {
  const float gain = channelSlot == slots::TimerSound ? mix.gameGain * mix.timerGain : mix.gameGain;
  return volume * gain;
}

// The pan a cue asks for (-1 left .. +1 right), or the middle in one-ear play.
inline float mixedPan(const MixSettings& mix, float pan) { return mix.mono ? 0.0f : pan; }

}  // namespace cues
