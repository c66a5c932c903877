// How long a pass of the level attempt, or a wait for sounds to end, may sleep: until the
// next moment a sound can end and so change what the pass does, within bounds.
#pragma once

#include <initializer_list>

#include "sound/channel_table.h"

namespace game {

// Longest sleep of a pass. Nothing but a key or a sound's end changes the game between two
// passes, except the idle reminder, which counts whole calendar seconds, and a lost or
// returned output, which a pass notices. A key ends the sleep at once; the longer it is, the
// less an idle level wakes the processor.
constexpr int MaxPassWaitMs = 100;
// Added to the moment a sound can end at the earliest, so that the mix which ends it has run.
constexpr int SoundEndMarginMs = 1;

// Milliseconds to sleep when the earliest sound ends in `secondsToEnd` (infinity for none) by
// a position up to `mixPeriodSeconds` old: the earliest moment the end can come, rounded up,
// plus the margin, 1 .. MaxPassWaitMs. Never 0, so that a loop around a sound whose end is
// due looks again every millisecond instead of spinning.
int passWaitMs(double secondsToEnd, double mixPeriodSeconds);
// The same for the game's channels: until the earliest of `slots` (all slots when empty) may
// end.
int passWaitMs(audio::System& system, const ChannelTable& channels,
               std::initializer_list<int> slots = {});

// The least time to end over the given channel slots that are playing; infinity when none is.
double earliestEnd(const ChannelTable& channels, std::initializer_list<int> slots);
// The same over every channel slot.
double earliestEnd(const ChannelTable& channels);

}  // namespace game
