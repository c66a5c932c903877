// Putting a generated level on the board and making its timer sound.
#include "game/endless_run.h"

#include <cstdlib>
#include <sstream>

#include "game/endless_level.h"
#include "levels/map_file.h"
#include "pack/timer_sound.h"

namespace game {

int timerSecondsOverrideFromEnvironment() {
  const char* text = std::getenv(TimerSecondsVariable);
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long seconds = std::strtol(text, &end, 10);
  return *end == '\0' && seconds >= 1 && seconds <= MaxTimerSecondsOverride
             ? static_cast<int>(seconds)
             : 0;
}

int loadEndlessLevel(audio::System& system, std::uint64_t seed, board::Board& board,
                     EndlessRun& run, levels::LoadStatus& status) {
  const EndlessLevel level = endlessLevel(seed, board.level());
  std::istringstream text(level.mapText);
  status = levels::applyMapLines(board, levels::readMapLines(text));
  if (status != levels::LoadOk) return audio::Ok;

  if (!run.timer.empty()) {
    const int released = run.timer.release();
    if (released != audio::Ok) return released;
  }
  run.timerSeconds = run.timerSecondsOverride > 0 ? run.timerSecondsOverride : level.timerSeconds;
  const pack::PackSound timer = pack::timerSound(run.timerSeconds);
  return system.createSoundFromSamples(timer.samples, timer.rate, audio::ModeLoopOff, run.timer);
}

}  // namespace game
