// The channel slots of a level as the attempt and the keys use them: a slot's sound played,
// its voice kept, all but some paused or stopped, and the waits for the end sounds.
#pragma once

#include <initializer_list>

#include "sound/slot_plan.h"

namespace game {

struct Game;

// The end sounds: lost and each player's goal. They play on into the next level, which waits
// for them before its timer starts; its stop sweep and its sound replacements leave them be.
constexpr std::initializer_list<int> EndSounds = {slots::LostSound, slots::Player1GoalSound,
                                                  slots::Player2GoalSound};

// Plays the sound of `slot` on the channel slot of the same number; returns the play's result.
int playSlot(Game& game, int slot);
// `result` is that of a sound just started on the channel slot `slot`: a sound whose voice must
// be kept (the timer, the intro, an end sound) is protected. Returns `result`.
int keepVoiceOf(Game& game, int slot, int result);
bool isPlaying(Game& game, int slot);
// Whether the level tree gave `slot` a sound.
bool hasSound(const Game& game, int slot);
// Waits until no end sound (lost, goal 1, goal 2) plays, sleeping until the earliest is due
// to end.
void waitForEndSounds(Game& game);
// While speech talks, stops the tree's recorded sentences that the game starts again by
// itself (the idle reminder, the pause loop) and the quit prompt, so that two voices never
// talk at once.
void quietSpokenSounds(Game& game);
// Stops channel slots 0..31 but the lost and goal sounds, which play on across levels.
void stopAllButEndSounds(Game& game);
// Pauses or resumes channel slots 0..31 but `keptSlot`.
void setPausedAllBut(Game& game, bool paused, int keptSlot);

}  // namespace game
