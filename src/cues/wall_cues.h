// The walls a player hears: eight repeating wall cues (near and far, four directions) and
// one corner cue that turns the four diagonal walls into one of sixteen sounds.
#pragma once

#include "cues/cue_context.h"

namespace cues {

constexpr float NearWallVolume = 0.5f;  // senses 0..3
constexpr float FarWallVolume = 0.25f;  // senses 4..7
constexpr float CornerVolume = 0.5f;
constexpr int CornerCombinations = 16;
// Player 2's corner sounds lie this far past its channel slot plus the combination.
constexpr int Player2CornerSoundOffset = slots::Player2CornerSounds - slots::Player2CornerChannel;

// Bits of a pattern of diagonal walls, one per diagonal sense.
enum CornerWall : int {
  CornerDownLeft = 1,   // sense 8
  CornerUpLeft = 2,     // sense 9
  CornerDownRight = 4,  // sense 10
  CornerUpRight = 8,    // sense 11
};

// The number a state of the diagonal senses gets, and the side its walls stand on.
struct CornerCombination {
  int combination;  // 0..15
  float pan;        // -1 all walls on the left, +1 all on the right, 0 otherwise
};

// Flags count as set only when they equal 1.
CornerCombination cornerCombination(int downLeft, int upLeft, int downRight, int upRight);
// The diagonal walls (CornerWall bits) that combination 0..15 stands for; 0 outside that range.
int cornerWalls(int combination);

// The volume of the wall cue of `sense` (0..7), before the mix settings.
float wallVolume(int sense);

// Keeps the wall cue of `sense` (0..7) of `player` (1 or 2) on channel slot `channelSlot`
// (also its sound slot) sounding while the wall is sensed and cuts it when it is not. Returns
// the result of the pan or pitch setting when it starts the sound, else 0.
int updateWallCue(CueContext& context, int channelSlot, int sense, int player);

// Plays the corner sound of the player's diagonal senses on `channelSlot` (31 or 32),
// restarting it only when the combination changed from `lastCombination` or its sound ended.
// Returns the combination to pass in next time.
int updateCornerCue(CueContext& context, int channelSlot, int player, int lastCombination);

}  // namespace cues
