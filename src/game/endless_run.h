// Endless play within a run of the game: each level's maze reaches the board as a map text,
// read as a map file is, and its timer is a sound made for that level's time.
#pragma once

#include <cstdint>

#include "audio/audio.h"
#include "board/board.h"
#include "levels/load_status.h"

namespace game {

// Longest timer the game's test build may give every generated level, for tests of the whole
// game, which cannot wait minutes for a level to be lost: well within the longest sound the
// layer takes.
constexpr int MaxTimerSecondsOverride = 600;

struct EndlessRun {
  audio::Sound timer;            // the current level's; empty before the first level
  int timerSeconds = 0;          // its length
  int timerSecondsOverride = 0;  // 1 .. MaxTimerSecondsOverride, in place of the pack's rule;
                                 // 0: the pack's rule
};

// Loads level board.level() of the run of `seed`: the maze into the board (`status` as a map
// file would give it) and a new timer in `run`, the last level's timer released first.
// Returns the audio result of releasing or creating the timer.
int loadEndlessLevel(audio::System& system, std::uint64_t seed, board::Board& board,
                     EndlessRun& run, levels::LoadStatus& status);

}  // namespace game
