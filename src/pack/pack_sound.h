// A sound of the default pack as it is made in memory: mono samples and the rate they are
// made at.
#pragma once

#include "pack/synth.h"

namespace pack {

// Rates. Sounds the game re-pitches are made at 22050 Hz, in the middle band, where a row
// moves the pitch 500 Hz (row 0 .. 28: +-32 %) and an up/down nudge 5500 Hz (+-25 %); the
// beacon at 44100 Hz, in the high band (+-32 % over the board), so that its bright partials
// keep their sparkle.
constexpr int CueRate = 22050;
constexpr int BeaconRate = 44100;

struct PackSound {
  synth::Buffer samples;
  int rate = CueRate;  // Hz
};

}  // namespace pack
