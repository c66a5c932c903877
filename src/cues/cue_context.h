// What every cue works on: the audio system, the board it reads positions and senses from,
// the bank holding the sounds, and the channel slots it plays them through.
#pragma once

#include "board/board.h"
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
inline int startSound(CueContext& context, int soundSlot, int channelSlot) {
  return context.system.playSound(context.bank.sound(soundSlot), context.channels[channelSlot]);
}

}  // namespace cues
