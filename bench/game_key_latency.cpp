// From a key byte written to the game's terminal to the footstep it starts: 200 moves of
// player 1, timed through the game's step trace, plus the output latency the device reports.
// Then the same with speech: moves after a spoken answer (the quit prompt and "go on"), with
// the echo's arrival too, without --parole, with it on a speech-dispatcher of the benchmark's
// own, with it on that server stopped, and with it on each kind of misbehaving server; with
// the game's processor time and resident memory at the end of each run.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "game/game_runner.h"
#include "support/broken_speech_server.h"
#include "support/process_usage.h"
#include "support/speech_server.h"

namespace {

constexpr int Moves = 200;
constexpr int SpokenMoves = 200;
constexpr double EscapeGapSeconds = 0.08;  // past the console's wait for an escape sequence
constexpr int TimerSeconds = 60;           // longer than the moves take
constexpr int SpokenTimerSeconds = 120;    // the moves after a spoken answer take longer
constexpr int SampleRate = 8000;           // Hz, of the level's sounds: small files, quick loads
constexpr const char* LevelStart = "\nNiveau : 0\n";
constexpr double StartSeconds = 10;  // for the game to start its level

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

std::string map() {
  return game_test::MapText().set(14, 14, '1').set(25, 25, '2').set(2, 2, '@').text();
}

// The benchmark's level, its timer `timerSeconds` long, written into `run`.
void writeLevel(game_test::GameRun& run, int timerSeconds) {
  game_test::SoundPack pack;
  pack.timerSeconds = timerSeconds;
  pack.sampleRate = SampleRate;
  run.writeSounds(pack);
  run.writeMap(0, map());
}

// Starts the game with its step trace on a pipe; the pipe's reading end, or -1.
int startTraced(game_test::GameRun& run) {
  int trace[2];
  if (pipe(trace) != 0) return -1;
  if (!run.start(trace[1])) return -1;
  close(trace[1]);
  return trace[0];
}

// Reads the terminal until `echo` shows from `from` on; the time it did, or -1.
long long echoSeen(game_test::GameRun& run, const std::string& echo, size_t& from) {
  const size_t after = run.waitFor(echo, 1.0, from);
  if (after == std::string::npos) return -1;
  from = after;
  return monotonicNs();
}

void printFigures(const char* what, const char* label, const std::vector<double>& ms) {
  std::printf("  %-40s %-9s median %7.3f ms (p10 %7.3f, p90 %7.3f), p99 %7.3f ms\n", label, what,
              percentile(ms, 0.5), percentile(ms, 0.1), percentile(ms, 0.9), percentile(ms, 0.99));
}

enum class Speech { Off, Server, StoppedServer, Broken };

// Moves, each after the quit prompt answered "go on", with or without speech (`broken`: the
// server's misbehaviour, with Speech::Broken); false when the game could not be run.
bool measureSpoken(Speech speech, const char* label,
                   testing_support::Misbehaviour broken = testing_support::Misbehaviour::NoCode) {
  testing_support::SpeechServer server;
  std::optional<testing_support::BrokenSpeechServer> brokenServer;
  game_test::GameRun run;
  writeLevel(run, SpokenTimerSeconds);
  std::vector<std::string> arguments{"--sans-intro", "--sans-plateau"};
  if (speech == Speech::Broken) {
    brokenServer.emplace(broken);
    if (!brokenServer->start()) {
      std::fprintf(stderr, "the broken speech server did not start\n");
      return false;
    }
    for (const auto& [name, value] : brokenServer->clientEnvironment()) {
      run.setEnvironment(name, value);
    }
    arguments.push_back("--parole");
  } else if (speech != Speech::Off) {
    if (!server.start()) {
      std::fprintf(stderr, "the speech server did not start\n");
      return false;
    }
    for (const auto& [name, value] : server.clientEnvironment()) run.setEnvironment(name, value);
    arguments.push_back("--parole");
  }
  run.setArguments(arguments);
  run.separateErrorOutput();
  const int trace = startTraced(run);
  if (trace < 0 || run.waitFor(LevelStart, StartSeconds) == std::string::npos) return false;
  if (speech == Speech::StoppedServer) {
    server.waitForMessages(1, 10);
    server.pause();
  }
  std::vector<double> stepMs, echoMs;
  size_t from = run.transcript().size();
  for (int i = 0; i < SpokenMoves; ++i) {
    run.send(game_test::Escape);
    run.drain(EscapeGapSeconds);
    run.send("x");
    run.drain(EscapeGapSeconds);
    const bool left = i % 2 == 0;
    const long long sent = monotonicNs();
    run.send(left ? game_test::ArrowLeft : game_test::ArrowRight);
    const long long echoed = echoSeen(run, left ? "GAUCHE1\n" : "DROITE1\n", from);
    const long long started = readTraceLine(trace);
    if (echoed < 0 || started < 0) {
      std::fprintf(stderr, "%s: no echo or footstep after move %d\n", label, i);
      return false;
    }
    echoMs.push_back((echoed - sent) / 1e6);
    stepMs.push_back((started - sent) / 1e6);
  }
  const double cpu = testing_support::cpuSeconds(run.pid());
  const long resident = testing_support::residentKiB(run.pid());
  run.quit();
  run.waitExit(5);
  server.resume();
  printFigures("footstep", label, stepMs);
  printFigures("echo", label, echoMs);
  std::printf("  %-40s game's processor time %.2f s, resident %ld KiB\n", label, cpu, resident);
  return true;
}

}  // namespace

int main() {
  game_test::GameRun run;
  writeLevel(run, TimerSeconds);
  const int trace = startTraced(run);
  if (trace < 0) return 1;
  if (run.waitFor(LevelStart, StartSeconds) == std::string::npos) {
    std::fprintf(stderr, "the game did not start:\n%s\n", run.transcript().c_str());
    return 1;
  }

  std::vector<double> latencyMs;
  for (int i = 0; i < Moves; ++i) {
    const long long sent = monotonicNs();
    run.send(i % 2 == 0 ? game_test::ArrowLeft : game_test::ArrowRight);
    const long long started = readTraceLine(trace);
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

  std::printf(
      "key to footstep started and to its echo read, %d moves each after a spoken answer "
      "(the board not printed):\n",
      SpokenMoves);
  if (!measureSpoken(Speech::Off, "without --parole")) return 1;
  std::string why;
  if (!testing_support::SpeechServer::installed(why)) {
    std::printf("  with --parole: skipped, %s\n", why.c_str());
    return 0;
  }
  if (!measureSpoken(Speech::Server, "--parole, server answering")) return 1;
  if (!measureSpoken(Speech::StoppedServer, "--parole, server stopped (SIGSTOP)")) return 1;
  using testing_support::Misbehaviour;
  for (Misbehaviour broken :
       {Misbehaviour::NoCode, Misbehaviour::EndlessLine, Misbehaviour::EndlessReply,
        Misbehaviour::Silent, Misbehaviour::ClosesMidReply}) {
    const std::string label = std::string("--parole, server ") + testing_support::nameOf(broken);
    if (!measureSpoken(Speech::Broken, label.c_str(), broken)) return 1;
  }
  return 0;
}
