// From a key byte written to the game's terminal to the line it prints: the where-am-I key, the
// walls key and the volume keys (which also set every playing sound's volume again and replace
// the volume file), 100 presses each, in a level of the game's own.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "game/game_runner.h"
#include "support/temp_dir.h"

namespace {

constexpr int Presses = 100;
constexpr auto Gap = std::chrono::milliseconds(20);  // between presses, as a quick player's

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;  // pressed in turn
  const char* line;               // a part of the line each prints
};

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()))];
}

}  // namespace

int main() {
  const KeyCase cases[] = {
      {"where (i)", {"i"}, "colonne"},
      {"walls (o)", {"o"}, "Joueur 1 : "},
      {"volume (d, s)", {"d", "s"}, " dB"},
  };
  testing_support::TempDir state;
  game_test::GameRun run;
  run.setEnvironment("XDG_STATE_HOME", state.path());
  game_test::SoundPack pack;
  pack.timerSeconds = 120;
  run.writeSounds(pack);
  run.writeMap(0, game_test::MapText().set(14, 14, '1').set(25, 25, '2').set(2, 2, '@').text());
  if (!run.start()) return 1;
  size_t at = run.waitFor("\nNiveau : 0\n", 10);
  if (at == std::string::npos) {
    std::fprintf(stderr, "the game did not start:\n%s\n", run.transcript().c_str());
    return 1;
  }
  std::printf("key to its line, %d presses each (ms): median, p10, p90, slowest\n", Presses);
  for (const KeyCase& c : cases) {
    std::vector<double> ms;
    for (int i = 0; i < Presses; ++i) {
      const auto start = std::chrono::steady_clock::now();
      run.send(c.keys[i % c.keys.size()]);
      at = run.waitFor(c.line, 5, at);
      if (at == std::string::npos) {
        std::fprintf(stderr, "no line for %s\n", c.name);
        return 1;
      }
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      std::this_thread::sleep_for(Gap);
    }
    std::printf("%-14s %6.2f %6.2f %6.2f %6.2f\n", c.name, bench::median(ms), percentile(ms, 0.1),
                percentile(ms, 0.9), percentile(ms, 1.0));
  }
  run.quit();
  return run.waitExit(5) == 0 ? 0 : 1;
}
