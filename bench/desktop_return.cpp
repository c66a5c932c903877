// From a sound server's return to the game's cues on it: the game plays a level on a server
// of its own, the server is killed and started again, and the time from its clients' socket
// opening to the timer (still playing) heard on its monitor is taken, then a footstep's key to
// ear.
// `desktop_return [rounds [pipewire]]` prints the median and the slowest, on PulseAudio unless
// `pipewire` is given (there pipewire and its session manager go and come back, and
// pipewire-pulse lives on).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/pulse_game.h"

namespace {

constexpr int DefaultRounds = 5;
constexpr double AwaySeconds = 1.5;   // the server stays away this long each round
constexpr double ListenSeconds = 5;   // longest wait for the game on the new server
constexpr double TimerSeconds = 600;  // longer than every round together

struct Summary {
  std::vector<double> ms;
  int missed = 0;
};

void report(const char* what, Summary summary, int rounds) {
  std::sort(summary.ms.begin(), summary.ms.end());
  if (summary.ms.empty()) {
    std::printf("%s: never heard in %d rounds (within %.0f s)\n", what, rounds, ListenSeconds);
    return;
  }
  std::printf("%s: median %.0f ms, slowest %.0f ms, heard in %zu of %d rounds\n", what,
              summary.ms[summary.ms.size() / 2], summary.ms.back(), summary.ms.size(), rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRounds;
  const testing_support::ServerKind kind = argc > 2 && std::strcmp(argv[2], "pipewire") == 0
                                               ? testing_support::ServerKind::PipeWire
                                               : testing_support::ServerKind::PulseAudio;
  std::string why;
  if (!testing_support::PulseServer::installed(kind, why)) {
    std::fprintf(stderr, "desktop_return: %s\n", why.c_str());
    return 1;
  }
  testing_support::PulseServer server(kind);
  if (!server.start()) {
    std::fprintf(stderr, "desktop_return: the server did not start:\n%s\n", server.log().c_str());
    return 1;
  }
  game_test::GameRun run;
  if (!game_test::startGameOn(run, server, game_test::tonePack(TimerSeconds), why)) {
    std::fprintf(stderr, "desktop_return: %s\n", why.c_str());
    return 1;
  }
  Summary timer, step;
  for (int round = 0; round < rounds; ++round) {
    run.drain(0.5);
    server.kill();
    run.drain(AwaySeconds);
    // The recorder is in before the game can be: all it hears after is the game's return.
    testing_support::PulseServer::Options options;
    options.clientsLater = true;
    if (!server.start(options) || !server.startRecording()) {
      std::fprintf(stderr, "desktop_return: the server did not start again\n");
      return 1;
    }
    const auto back = std::chrono::steady_clock::now();
    if (!server.openToClients()) {
      std::fprintf(stderr, "desktop_return: the clients' socket did not open\n");
      return 1;
    }
    bool heard = false;
    while (!heard &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count() <
               ListenSeconds) {
      run.drain(0.05);
      const testing_support::Recording recording = server.recording();
      const size_t onset =
          testing_support::toneOnset(recording, game_test::TimerHz, 0, game_test::HeardPower);
      if (onset < recording.frames()) {
        heard = true;
        timer.ms.push_back(
            std::chrono::duration<double, std::milli>(recording.timeOf(onset) - back).count());
      }
    }
    if (!heard) continue;
    const double after =
        game_test::stepHeardAfter(run, server, round % 2 == 0, game_test::StepHeardWithin);
    if (after >= 0) step.ms.push_back(after * 1000);
  }
  run.quit();
  run.waitExit(5);
  std::printf("server away %.1f s, %d rounds\n", AwaySeconds, rounds);
  report("server's return to the timer heard", timer, rounds);
  report("then a key to its footstep heard", step, rounds);
  return 0;
}
