// The 33 channel slots through which every sound is played; each keeps the handle of its
// latest play. An entry never played counts as not playing.
#pragma once

#include <array>

#include "audio/audio.h"
#include "sound/slot_plan.h"

using ChannelTable = std::array<audio::Channel, slots::ChannelTableSize>;
