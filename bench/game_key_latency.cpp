// From a key byte written to the game's terminal to the footstep it starts: 200 moves of
// player 1, timed through the game's step trace, plus the output latency the device reports.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "game/game_runner.h"

namespace {

constexpr int Moves = 200;

long long monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// One trace line, or -1 after a second without one.
long long readTraceLine(int fd) {
  std::string line;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) return -1;
    char c;
    if (read(fd, &c, 1) != 1) return -1;
    if (c == '\n') return std::stoll(line);
    line += c;
  }
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  return values[index];
}

}  // namespace

int main() {
  game_test::GameRun run;
  game_test::SoundPack pack;
  pack.timerSeconds = 60;
  pack.sampleRate = 8000;
  run.writeSounds(pack);
  run.writeMap(0, game_test::MapText().set(14, 14, '1').set(25, 25, '2').set(2, 2, '@').text());
  int trace[2];
  if (pipe(trace) != 0) return 1;
  if (!run.start(trace[1])) return 1;
  close(trace[1]);
  if (run.waitFor("\nNiveau : 0\n", 10) == std::string::npos) {
    std::fprintf(stderr, "the game did not start:\n%s\n", run.transcript().c_str());
    return 1;
  }

  std::vector<double> latencyMs;
  for (int i = 0; i < Moves; ++i) {
    const long long sent = monotonicNs();
    run.send(i % 2 == 0 ? game_test::ArrowLeft : game_test::ArrowRight);
    const long long started = readTraceLine(trace[0]);
    if (started < 0) {
      std::fprintf(stderr, "no footstep after move %d\n", i);
      return 1;
    }
    latencyMs.push_back((started - sent) / 1e6);
    run.drain(0.02);  // keeps the terminal from filling with board prints
  }
  run.quit();
  run.waitExit(5);

  std::printf("key to footstep started, %d moves: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
              Moves, percentile(latencyMs, 0.5), percentile(latencyMs, 0.99),
              percentile(latencyMs, 1.0));

  audio::System device;
  double seconds = 0;
  int rate = 0;
  if (device.create() == audio::Ok && device.init(32) == audio::Ok &&
      device.outputLatency(seconds) == audio::Ok && device.outputRate(rate) == audio::Ok) {
    std::printf("output latency reported by the default device: %.1f ms at %d Hz\n", seconds * 1000,
                rate);
    std::printf("key to ear (median + device latency): %.1f ms\n",
                percentile(latencyMs, 0.5) + seconds * 1000);
  } else {
    std::printf("output latency: no device could be opened\n");
  }
  return 0;
}
