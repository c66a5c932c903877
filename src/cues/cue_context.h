// What every cue works on: the audio system, the board it reads positions and senses from,
// the bank holding the sounds, and the channel slots it plays them through.
#pragma once

#include "board/board.h"
#include "cues/spatial.h"
#include "sound/channel_table.h"
#include "sound/sound_bank.h"

namespace cues {

struct CueContext {
  audio::System& system;
  const board::Board& board;
  const sound::SoundBank& bank;
  ChannelTable& channels;
};

// Starts the sound of `soundSlot` on a free voice and keeps its channel in `channelSlot`.
// A row without a sound gives ErrInvalidHandle and leaves the slot's old channel in place.
inline int startSound(const CueContext& context, int soundSlot, int channelSlot) {
  return context.system.playSound(context.bank.sound(soundSlot), context.channels[channelSlot]);
}

// Places a cue heard toward `direction`: fully to the left or the right, or, up and down, at a
// pitch nudged from `frequency` (Hz). Returns the result of the pan or pitch setting.
inline int aimToward(audio::Channel& channel, CueDirection direction, float frequency) {
  constexpr float SidePan = 1.0f;
  switch (direction) {
    case CueLeft:
      return channel.setPan(-SidePan);
    case CueRight:
      return channel.setPan(SidePan);
    case CueUp:
    case CueDown:
      break;
  }
  return channel.setFrequency(nudgePitch(frequency, direction));
}

}  // namespace cues
