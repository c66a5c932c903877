// The cues of movement: a footstep where the player now stands, a bump that tells the
// direction of a refused move, and the beacon at the goal that grows louder as a player nears.
#pragma once

#include "board/moves.h"
#include "cues/cue_context.h"
#include "cues/spatial.h"

namespace cues {

// The direction a move command tries to go.
CueDirection directionOf(board::MoveCommand command);

// Restarts the footstep of channel slot `channelSlot` (5 or 6, also its sound slot) at the
// player's cell. Returns the result of the pan setting.
int playStepCue(CueContext& context, int channelSlot, int player);

// In one-ear play a pan tells nothing, so a bump to the right plays this many times higher
// than one to the left, which plays as recorded: an octave, above an up bump's nudge in every
// band (+56 % at most, +25 % for a sound at 22050 Hz), so that neither side passes for up.
constexpr float MonoRightBumpPitchRatio = 2.0f;

// Restarts the bump of channel slot `channelSlot` (7, 8 or 9) heard toward `direction`: left
// and right by pan (in one-ear play, right by pitch), up and down by pitch. Returns the result
// of the pan or pitch setting.
int playBumpCue(CueContext& context, int channelSlot, CueDirection direction);

// Keeps the goal beacon on `channelSlot` (2) sounding at the goal's place, its volume set by
// the nearest player in play that has not reached the goal. Returns the pan setting's result.
int updateGoalBeacon(CueContext& context, int channelSlot, int player1Reached, int player2Reached);

}  // namespace cues
