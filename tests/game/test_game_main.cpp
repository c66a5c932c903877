// The game's test build: the installed program, plus the settings of test_settings.h read from
// the environment.
#include <cstdlib>

#include "game/endless_run.h"
#include "game/start.h"
#include "game/test_settings.h"

namespace {

constexpr long HighestTraceFd = 1023;

// The whole number in `name` within first .. last; `otherwise` when unset or anything else.
long numberFrom(const char* name, long first, long last, long otherwise) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return otherwise;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value >= first && value <= last ? value : otherwise;
}

}  // namespace

int main(int argc, char** argv) {
  game::TestSettings settings;
  settings.timerSeconds = static_cast<int>(
      numberFrom(game_test::TimerSecondsVariable, 1, game::MaxTimerSecondsOverride, 0));
  settings.traceFd =
      static_cast<int>(numberFrom(game_test::TraceFdVariable, 0, HighestTraceFd, -1));
  return game::playFromCommandLine(argc, argv, settings);
}
