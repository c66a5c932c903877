// The timer's sound for a level of any length: a tick a second, quicker and higher in the last
// seconds, then a final chord that ends exactly when the time is up.
#pragma once

#include "pack/pack_sound.h"

namespace pack {

// Last seconds of the timer in which its ticks grow urgent.
constexpr int UrgentSeconds = 15;
constexpr double TimerFinalToneSeconds = 1.2;

// Exactly `seconds` long, at CueRate.
PackSound timerSound(int seconds);

}  // namespace pack
