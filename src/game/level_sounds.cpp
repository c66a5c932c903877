#include "game/level_sounds.h"

#include <unistd.h>

#include <algorithm>

#include "cues/move_cues.h"
#include "game/game.h"
#include "game/pass_wait.h"

namespace game {

namespace {

constexpr useconds_t MicrosPerMs = 1000;

bool isEndSound(int slot) {
  return std::find(EndSounds.begin(), EndSounds.end(), slot) != EndSounds.end();
}

// The tree's recorded sentences that the game starts at moments of its own and may start
// again: they wait while speech talks and stop when it starts talking.
constexpr std::initializer_list<int> SpokenSounds = {slots::IdleReminderSound, slots::PauseSound,
                                                     slots::QuitPromptSound};

// Taking the voice of the level's timer would lose the level, and taking the one of a sound
// the game waits on would cut the wait short.
bool keepsItsVoice(int slot) {
  return slot == slots::TimerSound || slot == slots::IntroSound || isEndSound(slot);
}

// Sleeps until none of the slots plays, waking when the earliest of them is due to end.
void sleepWhilePlaying(Game& game, std::initializer_list<int> waited) {
  const auto anyPlaying = [&game, waited] {
    return std::any_of(waited.begin(), waited.end(),
                       [&game](int slot) { return isPlaying(game, slot); });
  };
  while (anyPlaying()) {
    const int waitMs = passWaitMs(game.engineSystem, game.channels, waited);
    usleep(static_cast<useconds_t>(waitMs) * MicrosPerMs);
  }
}

}  // namespace

int keepVoiceOf(Game& game, int slot, int result) {
  if (result == audio::Ok && keepsItsVoice(slot)) {
    (void)game.channels[slot].setProtected(true);  // always Ok on the play just made
  }
  return result;
}

int playSlot(Game& game, int slot) {
  return keepVoiceOf(game, slot, cues::startSound(game.cueContext(), slot, slot));
}

bool isPlaying(Game& game, int slot) {
  bool playing = false;
  (void)game.channels[slot].isPlaying(playing);  // always Ok
  return playing;
}

bool hasSound(const Game& game, int slot) { return !game.soundBank.sound(slot).empty(); }

void waitForEndSounds(Game& game) { sleepWhilePlaying(game, EndSounds); }

void quietSpokenSounds(Game& game) {
  if (!game.announcer.talking()) return;
  for (int slot : SpokenSounds) (void)game.channels[slot].stop();  // always Ok
}

void stopAllButEndSounds(Game& game) {
  for (int slot = 0; slot < slots::SweptChannels; ++slot) {
    if (!isEndSound(slot)) (void)game.channels[slot].stop();  // always Ok
  }
  (void)game.engineSystem.update();  // fails only on a system never initialised
}

void setPausedAllBut(Game& game, bool paused, int keptSlot) {
  for (int slot = 0; slot < slots::SweptChannels; ++slot) {
    if (slot != keptSlot) (void)game.channels[slot].setPaused(paused);  // always Ok
  }
  (void)game.engineSystem.update();  // fails only on a system never initialised
}

}  // namespace game
