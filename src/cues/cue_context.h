// What every cue works on: the audio system, the board it reads positions and senses from,
// the bank holding the sounds, the channel slots it plays them through and the player's mix
// settings, which every volume and pan of a cue goes through.
#pragma once

#include "board/board.h"
#include "cues/mix_settings.h"
#include "cues/spatial.h"
#include "sound/channel_table.h"
#include "sound/sound_bank.h"

namespace cues {

struct CueContext {
  audio::System& system;
  const board::Board& board;
  const sound::SoundBank& bank;
  ChannelTable& channels;
  MixSettings mix{};
};

// Sets the volume (0..1) of the channel of `channelSlot` as the mix settings make it.
inline int setCueVolume(const CueContext& context, int channelSlot, float volume) {
  return context.channels[channelSlot].setVolume(mixedVolume(context.mix, channelSlot, volume));
}

// Sets the pan (-1 left .. +1 right) of a channel as the mix settings make it.
inline int setCuePan(const CueContext& context, audio::Channel& channel, float pan) {
  return channel.setPan(mixedPan(context.mix, pan));
}

// Starts the sound of `soundSlot` on a free voice, at full volume as the mix settings make it,
// and keeps its channel in `channelSlot`. A row without a sound gives ErrInvalidHandle and
// leaves the slot's old channel in place.
inline int startSound(const CueContext& context, int soundSlot, int channelSlot) {
  const int result =
      context.system.playSound(context.bank.sound(soundSlot), context.channels[channelSlot]);
  if (result == audio::Ok) setCueVolume(context, channelSlot, 1.0f);
  return result;
}

// Places a cue heard toward `direction`: fully to the left or the right, or, up and down, at a
// pitch nudged from `frequency` (Hz). Returns the result of the pan or pitch setting.
inline int aimToward(const CueContext& context, audio::Channel& channel, CueDirection direction,
                     float frequency) {
  constexpr float SidePan = 1.0f;
  switch (direction) {
    case CueLeft:
      return setCuePan(context, channel, -SidePan);
    case CueRight:
      return setCuePan(context, channel, SidePan);
    case CueUp:
    case CueDown:
      break;
  }
  return channel.setFrequency(nudgePitch(frequency, direction));
}

}  // namespace cues
