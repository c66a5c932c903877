// Start-up and memory of the game with a 1-minute and a 1-hour timer (44.1 kHz WAV files made
// on the spot): launch to the level line, resident memory at the level's start and its peak a
// few seconds into the level. `desktop_memory [runs]` prints the medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "figures.h"
#include "game/desktop_long_sound.h"
#include "game/game_runner.h"

namespace {

constexpr int DefaultRuns = 3;
constexpr int TimerRate = 44100;
constexpr double TimerHz = 440;
constexpr double StartPatience = 60;  // seconds; a whole decode of an hour can be slow
constexpr double PlaySeconds = 5;     // into the level before the peak is read

struct Run {
  double startMs = -1;
  long levelKiB = -1;  // resident at the level line
  long peakKiB = -1;   // highest resident until PlaySeconds into the level
  std::string refusal;
};

Run launch(double timerSeconds) {
  Run result;
  game_test::GameRun run;
  game_test::SoundPack pack;
  pack.timerSeconds = 0.1;  // replaced below
  run.writeSounds(pack);
  if (!game_test::writeLongTone(run.folder().file("Niveau/level0/son0.wav"), timerSeconds, TimerHz,
                                TimerRate)) {
    result.refusal = "the timer file could not be written";
    return result;
  }
  run.writeMap(0, game_test::MapText().set(14, 4, '1').set(25, 25, '2').set(2, 2, '@').text());
  const auto started = std::chrono::steady_clock::now();
  if (!run.start()) return result;
  // The level line, or the audio layer's error line when it refuses the timer.
  const std::string& t = run.transcript();
  while (t.find("\nNiveau : 0\n") == std::string::npos) {
    const size_t error = t.find("FMOD error!");
    if (error != std::string::npos && t.find('\n', error) != std::string::npos) {
      result.refusal = t.substr(error, t.find('\n', error) - error);
      return result;
    }
    if (std::chrono::steady_clock::now() - started > std::chrono::duration<double>(StartPatience)) {
      result.refusal = "no level line";
      return result;
    }
    run.drain(0.01);
  }
  result.startMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  result.levelKiB = game_test::processStatusKiB(run.pid(), "VmRSS");
  run.drain(PlaySeconds);
  result.peakKiB = game_test::processStatusKiB(run.pid(), "VmHWM");
  run.quit();
  run.waitExit(5);
  return result;
}

using bench::median;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRuns;
  for (const double seconds : {60.0, 3600.0}) {
    std::vector<double> startMs;
    std::vector<long> levelKiB, peakKiB;
    std::string refusal;
    for (int i = 0; i < runs; ++i) {
      const Run r = launch(seconds);
      if (!r.refusal.empty()) {
        refusal = r.refusal;
        break;
      }
      startMs.push_back(r.startMs);
      levelKiB.push_back(r.levelKiB);
      peakKiB.push_back(r.peakKiB);
    }
    if (!refusal.empty()) {
      std::printf("%4.0f s timer: not played: %s\n", seconds, refusal.c_str());
      continue;
    }
    std::printf(
        "%4.0f s timer, %d runs: launch to level line median %.0f ms; resident at the "
        "level %.1f MiB, peak %.0f s in %.1f MiB\n",
        seconds, runs, median(startMs), median(levelKiB) / 1024.0, PlaySeconds,
        median(peakKiB) / 1024.0);
  }
  return 0;
}
