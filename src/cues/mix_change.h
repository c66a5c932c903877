// A change of the mix settings made heard at once by the sounds already playing, each at the
// volume its cue gave it.
#pragma once

#include "cues/cue_context.h"

namespace cues {

// The volume (0..1, before the mix settings) that the cues give the sound of a channel slot,
// or a negative value for the beacon, whose volume follows the players and is set again by
// its next update.
float cueVolumeOf(int channelSlot);

// Sets again the volume of every channel slot, playing or not, from context.mix; returns the
// first failing result.
int applyMixToChannels(CueContext& context);

}  // namespace cues
