// The sound bank over six levels that each replace ten sounds with long ones of their own
// (as long as a sound held decoded may be; longer ones stream and hold next to nothing): the
// game's resident memory at the start of every level, which stays flat when the sounds of the
// level before are let go, and its peak. Several runs; the medians are printed.
//
//   level_release [runs]   (default 3)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "game/game_runner.h"

namespace {

constexpr int DefaultRuns = 3;
constexpr int Levels = 7;  // level 0, then six levels with sounds of their own
// Rows that player 2, who never moves here, never plays: long sounds there never make the
// game wait.
constexpr int ReplacedRows[] = {6, 8, 9, 18, 19, 20, 21, 22, 23, 24};
constexpr double ReplacementSeconds = audio::StreamedSoundSeconds;
constexpr int ReplacementRate = 48000;  // Hz
constexpr double LevelTimeoutSeconds = 60;
constexpr const char* ArrowUp = "\x1b[A";

// A kernel figure of /proc/PID/status in kB ("VmRSS", "VmHWM"), -1 when unknown.
long statusKilobytes(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// Player 1 stands just below the goal: one arrow wins the level.
std::string oneStepMap() {
  game_test::MapText map;
  map.set(0, 1, '@').set(1, 1, '1').set(1, 5, '2');
  return map.text();
}

struct Run {
  std::vector<long> residentKb;  // at each level's start
  long peakKb = -1;
};

bool runOnce(Run& result) {
  game_test::GameRun run;
  game_test::SoundPack pack;
  pack.timerSeconds = 30;
  run.writeSounds(pack);
  const std::string longSound = run.folder().file("long.flac");
  const std::vector<float> silence(static_cast<size_t>(ReplacementSeconds * ReplacementRate));
  if (audio::writeSoundFile(longSound, silence, ReplacementRate, audio::SoundFileFormat::Flac16) !=
      0) {
    return false;
  }
  for (int level = 0; level < Levels; ++level) {
    run.writeMap(level, oneStepMap());
    if (level == 0) continue;
    for (int row : ReplacedRows) {
      // One file under every name: each path is a sound of its own to the game.
      std::error_code error;
      std::filesystem::create_hard_link(longSound,
                                        run.folder().file("Niveau/level" + std::to_string(level) +
                                                          "/son" + std::to_string(row) + ".wav"),
                                        error);
      if (error) return false;
    }
  }
  if (!run.start(-1, false)) return false;
  size_t at = 0;
  for (int level = 0; level < Levels; ++level) {
    at = run.waitFor("\nNiveau : " + std::to_string(level) + "\n", LevelTimeoutSeconds, at);
    if (at == std::string::npos) return false;
    result.residentKb.push_back(statusKilobytes(run.pid(), "VmRSS"));
    run.send(ArrowUp);
  }
  if (run.waitFor("fichier carte.txt manquant", LevelTimeoutSeconds, at) == std::string::npos) {
    return false;
  }
  result.peakKb = statusKilobytes(run.pid(), "VmHWM");
  run.send(" ");
  return run.waitExit(LevelTimeoutSeconds) == 0;
}

long median(std::vector<long> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRuns;
  std::vector<Run> results;
  for (int i = 0; i < runs; ++i) {
    Run run;
    if (!runOnce(run)) {
      std::fprintf(stderr, "level_release: run %d did not go through the six levels\n", i + 1);
      return 1;
    }
    results.push_back(run);
  }
  std::printf("Six levels of ten replaced sounds of %.0f s at %d Hz, %d runs (medians):\n",
              ReplacementSeconds, ReplacementRate, runs);
  std::vector<long> levelMedians;
  for (int level = 0; level < Levels; ++level) {
    std::vector<long> values;
    for (const Run& run : results) values.push_back(run.residentKb[level]);
    levelMedians.push_back(median(values));
    std::printf("  level %d start: resident %6.1f MB\n", level, levelMedians.back() / 1024.0);
  }
  const auto [low, high] = std::minmax_element(levelMedians.begin() + 1, levelMedians.end());
  std::printf("  levels 1 to 6: spread %.1f MB (lowest %.1f, highest %.1f)\n",
              (*high - *low) / 1024.0, *low / 1024.0, *high / 1024.0);
  std::vector<long> peaks;
  for (const Run& run : results) peaks.push_back(run.peakKb);
  std::printf("  peak resident (VmHWM): %.1f MB\n", median(peaks) / 1024.0);
  return 0;
}
