// Processor use of the running game, in % of one core, over 10 s windows: a level before
// anyone moves, with player 1 in play and no keys, and with 30 keys a second; for the whole
// process and for the game's own thread (the mixer and the output run on threads of their own).
// The game opens its output as a player's would; the test sounds are 0.08 s long, so the cues
// restart far more often than the default pack's. Beside it in the same windows, an empty
// output of the layer (init as the game does, nothing played, an update every 10 ms): on
// OpenAL Soft's null driver (`ALSOFT_DRIVERS=null build/bench/game_cpu`), an empty OpenAL Soft
// device with the same periods.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "figures.h"
#include "game/game_runner.h"

namespace {

constexpr int WindowSeconds = 10;
constexpr int KeysPerSecond = 30;
constexpr int EmptyVoices = 32;  // as the game's
constexpr auto EmptyPass = std::chrono::milliseconds(10);

// The empty output, in a process of its own, until killed.
pid_t startEmptyOutput() {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  audio::System system;
  if (system.create() != audio::Ok || system.init(EmptyVoices) != audio::Ok) _exit(1);
  for (;;) {
    (void)system.update();  // nothing plays: nothing to report
    std::this_thread::sleep_for(EmptyPass);
  }
}

struct CpuTime {
  double all = 0;   // seconds, every thread of the process
  double main = 0;  // seconds, the game's own thread (the mixer runs on others)
};

// Time on a processor of the process's threads, in seconds, to the nanosecond (the
// clock-tick counters of /proc/<pid>/stat are too coarse for one-second windows).
CpuTime cpuSeconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  CpuTime time;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    long long ns = 0;
    if (!(in >> ns)) continue;
    time.all += ns / 1e9;
    if (task.path().filename() == std::to_string(pid)) time.main += ns / 1e9;
  }
  return time;
}

struct Window {
  std::vector<double> all, main;  // % of one core, one figure a second
  std::vector<double> empty;      // the empty output's
};

// Per-second figures over the window; keys are sent when `keys` is set.
Window measure(game_test::GameRun& run, bool keys, pid_t empty) {
  Window perSecond;
  for (int s = 0; s < WindowSeconds; ++s) {
    const CpuTime before = cpuSeconds(run.pid());
    const CpuTime emptyBefore = cpuSeconds(empty);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < KeysPerSecond; ++k) {
      if (keys) run.send(k % 2 == 0 ? game_test::ArrowLeft : game_test::ArrowRight);
      const auto due = start + std::chrono::milliseconds(1000 * (k + 1) / KeysPerSecond);
      while (std::chrono::steady_clock::now() < due) run.drain(0.005);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const CpuTime after = cpuSeconds(run.pid());
    perSecond.all.push_back(100 * (after.all - before.all) / wall);
    perSecond.main.push_back(100 * (after.main - before.main) / wall);
    perSecond.empty.push_back(100 * (cpuSeconds(empty).all - emptyBefore.all) / wall);
  }
  return perSecond;
}

using bench::median;

void report(const char* what, const Window& window) {
  double total = 0;
  for (double v : window.all) total += v;
  std::printf(
      "%-34s median %.2f %%, mean %.2f %%, max %.2f %% of one core; game thread median %.2f %%; "
      "empty output median %.2f %% (ratio %.2f)\n",
      what, median(window.all), total / window.all.size(),
      *std::max_element(window.all.begin(), window.all.end()), median(window.main),
      median(window.empty),
      median(window.empty) > 0 ? median(window.all) / median(window.empty) : 0);
}

}  // namespace

int main() {
  const pid_t empty = startEmptyOutput();
  if (empty < 0) return 1;
  game_test::GameRun run;
  game_test::SoundPack pack;
  pack.timerSeconds = 4 * WindowSeconds;
  pack.sampleRate = 8000;
  run.writeSounds(pack);
  run.writeMap(0, game_test::MapText().set(14, 14, '1').set(25, 25, '2').set(2, 2, '@').text());
  // The output a player gets: the default device with the game's own short periods (on a
  // machine without a sound device, the silent output).
  if (!run.start(-1, false) || run.waitFor("\nNiveau : 0\n", 10) == std::string::npos) {
    std::fprintf(stderr, "the game did not start:\n%s\n", run.transcript().c_str());
    kill(empty, SIGTERM);
    return 1;
  }
  run.drain(0.5);
  report("idle, nobody in play:", measure(run, false, empty));
  run.send(game_test::ArrowLeft);
  run.drain(0.5);
  report("idle, player 1 in play:", measure(run, false, empty));
  report("30 keys/s:", measure(run, true, empty));
  run.quit();
  run.waitExit(5);
  kill(empty, SIGTERM);
  waitpid(empty, nullptr, 0);
  return 0;
}
