// How long a pass of the level attempt, or a wait for sounds to end, may sleep: until the
// next moment a sound can end and so change what the pass does, within bounds.
#pragma once

#include <initializer_list>

#include "sound/channel_table.h"

namespace game {

// Longest sleep of a pass. Nothing but a key or a sound's end changes the game between two
// passes, except the idle reminder, which counts whole calendar seconds.
constexpr int MaxPassWaitMs = 50;
// Added to a sound's end: OpenAL marks a source stopped only at the mixing period that plays
// its last frame, so the pass looks just after that.
constexpr int SoundEndMarginMs = 1;

// Milliseconds to sleep when the earliest sound ends in `secondsToEnd` (infinity for none):
// the end rounded up plus the margin, 1 .. MaxPassWaitMs. Never 0, so that a loop around a
// sound whose end is overdue looks again every millisecond instead of spinning.
int passWaitMs(double secondsToEnd);

// The least time to end over the given channel slots that are playing; infinity when none is.
double earliestEnd(const ChannelTable& channels, std::initializer_list<int> slots);
// The same over every channel slot.
double earliestEnd(const ChannelTable& channels);

}  // namespace game
