/*
 * Derives a slot's unmixed volume from its number alone and sends it through the mix settings
 * again, so a changed gain reaches sounds already playing. A failing slot does not stop the later
 * ones.
 */
#include "cues/mix_change.h"

#include "cues/wall_cues.h"

namespace cues {

namespace {

constexpr int WallSensesPerPlayer = 8;
constexpr float FullVolume = 1.0f;

}  // namespace

float cueVolumeOf(int channelSlot) {
  if (channelSlot == slots::GoalBeaconSound) return -1.0f;
  if (channelSlot == slots::Player1CornerChannel || channelSlot == slots::Player2CornerChannel) {
    return CornerVolume;
  }
  if (channelSlot >= slots::Player1WallSounds &&
      channelSlot < slots::Player2WallSounds + WallSensesPerPlayer) {
    // Offset 11 gives sense 3, which is right for both players only while their blocks start a
    // multiple of eight apart.
    return wallVolume((channelSlot - slots::Player1WallSounds) % WallSensesPerPlayer);
  }
  return FullVolume;
}

int applyMixToChannels(CueContext& context) {
  int first = audio::Ok;
  for (int slot = 0; slot < slots::ChannelTableSize; ++slot) {
    const float volume = cueVolumeOf(slot);
    if (volume < 0) continue;
    const int result = setCueVolume(context, slot, volume);
    if (first == audio::Ok) first = result;
  }
  (void)context.system.update();  // fails only on a system never initialised
  return first;
}

}  // namespace cues
