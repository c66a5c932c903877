// The game's start-up with the full default pack: from launch to "Niveau : 0", with the intro
// made short so that only the audio system's start and the loading of every sound count.
// Prints the median, fastest and slowest of several launches.
//
//   startup_time [runs]   (default 11)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_runner.h"

namespace {

constexpr int DefaultRuns = 11;
constexpr double StartTimeoutSeconds = 10;

struct Launch {
  double loadedMs = -1;  // launch to "Initialisation plateau terminee": every sound and the map
  double levelMs = -1;   // launch to "Niveau : 0", after the short intro has played
};

// Times one launch; negative figures when the game did not start.
Launch launchOnce() {
  Launch launch;
  game_test::GameRun run;
  std::error_code error;
  std::filesystem::copy(DEDALE_SHORT_INTRO_PACK, run.folder().path(),
                        std::filesystem::copy_options::recursive, error);
  if (error) return launch;
  const auto start = std::chrono::steady_clock::now();
  const auto sinceStart = [&start] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  if (!run.start()) return launch;
  const size_t loaded = run.waitFor("Initialisation plateau terminee\n", StartTimeoutSeconds);
  if (loaded == std::string::npos) return launch;
  launch.loadedMs = sinceStart();
  if (run.waitFor("\nNiveau : 0\n", StartTimeoutSeconds, loaded) == std::string::npos) {
    return launch;
  }
  launch.levelMs = sinceStart();
  run.quit();
  run.waitExit(5);
  return launch;
}

void report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%s: median %.1f ms (fastest %.1f, slowest %.1f)\n", what, times[times.size() / 2],
              times.front(), times.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRuns;
  std::vector<double> loaded, level;
  for (int i = 0; i < runs; ++i) {
    const Launch launch = launchOnce();
    if (launch.levelMs < 0) {
      std::fprintf(stderr, "the game did not start\n");
      return 1;
    }
    loaded.push_back(launch.loadedMs);
    level.push_back(launch.levelMs);
  }
  std::printf("full pack, %d launches\n", runs);
  report("launch to every sound and the map loaded", loaded);
  report("launch to \"Niveau : 0\" (the 0.1 s intro included)", level);
  return 0;
}
