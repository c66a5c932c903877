// Putting a generated level on the board and making its timer sound.
#include "game/endless_run.h"

#include <sstream>

#include "game/endless_level.h"
#include "levels/map_file.h"
#include "pack/timer_sound.h"

namespace game {

int loadEndlessLevel(audio::System& system, std::uint64_t seed, board::Board& board,
                     EndlessRun& run, levels::LoadStatus& status) {
  const EndlessLevel level = endlessLevel(seed, board.level());
  std::istringstream text(level.mapText);
  status = levels::applyMapLines(board, levels::readMapLines(text));
  // A map failure shows in status alone: this Ok says only that no audio call failed, so the
  // caller has to look at both. The last level's timer is still in run then.
  if (status != levels::LoadOk) return audio::Ok;

  if (!run.timer.empty()) {
    const int released = run.timer.release();
    if (released != audio::Ok) return released;
  }
  // With an override of 0 a level of 90 seconds keeps its 90; with 5 it gets 5.
  run.timerSeconds = run.timerSecondsOverride > 0 ? run.timerSecondsOverride : level.timerSeconds;
  const pack::PackSound timer = pack::timerSound(run.timerSeconds);
  return system.createSoundFromSamples(timer.samples, timer.rate, audio::ModeLoopOff, run.timer);
}

}  // namespace game
