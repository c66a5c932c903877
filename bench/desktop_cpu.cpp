// Processor use of an idle level on a sound server of the benchmark's own, thread by thread,
// beside a native client that streams at about the same latency (`pacat`) in the same run:
// a level before anyone moves, then with player 1 in play.
// `desktop_cpu [runs [seconds [openal]]]`: `openal` plays through OpenAL Soft's own PulseAudio
// driver, with the periods the game asks of it, instead of the layer's own stream.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "game/pulse_game.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

constexpr int DefaultRuns = 3;
constexpr int DefaultSeconds = 10;
// The native client's target latency, about the game's own (3 periods of 256 frames at 48 kHz
// plus the server's share).
constexpr int ReferenceLatencyMs = 13;
// OpenAL Soft's own driver for the server, with the game's own periods and priority.
constexpr const char* OpenAlDriverConfig =
    "[general]\ndrivers = pulse\nperiod_size = 256\nperiods = 3\nrt-prio = 1\n";

// A thread's time on a processor and how often it went to sleep and was woken again: most of
// an idle client's time goes to its wakes, so their count tells where a change came from.
struct ThreadUse {
  double seconds = 0;
  double wakes = 0;  // voluntary context switches
};
using ThreadTimes = std::map<std::string, ThreadUse>;  // by thread name

// The voluntary context switches of one thread, from its status file.
double wakesOf(const std::filesystem::path& task) {
  std::ifstream status(task / "status");
  std::string line;
  const std::string key = "voluntary_ctxt_switches:";
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::atof(line.c_str() + key.size());
  }
  return 0;
}

// Every thread of `pid` by its name (threads of one name summed), to the nanosecond.
ThreadTimes threadSeconds(pid_t pid) {
  ThreadTimes times;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "schedstat");
    std::ifstream comm(task.path() / "comm");
    long long ns = 0;
    std::string name;
    if (!(stat >> ns) || !std::getline(comm, name)) continue;
    if (task.path().filename() == std::to_string(pid)) name = "(game thread)";
    times[name].seconds += ns / 1e9;
    times[name].wakes += wakesOf(task.path());
  }
  return times;
}

// The machine's load over the last minute, as /proc/loadavg has it: the bench's figures depend
// on what else runs beside it.
std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string minute;
  return in >> minute ? minute : "?";
}

ThreadUse total(const ThreadTimes& times) {
  ThreadUse sum;
  for (const auto& [name, use] : times) {
    sum.seconds += use.seconds;
    sum.wakes += use.wakes;
  }
  return sum;
}

// `pacat` playing silence on the server at the reference latency.
pid_t startReference(const testing_support::PulseServer& server) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  for (const auto& [name, value] : server.clientEnvironment()) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{"pacat",
                                "--playback",
                                "--raw",
                                "--format=s16le",
                                "--rate=48000",
                                "--channels=2",
                                "--latency-msec=" + std::to_string(ReferenceLatencyMs),
                                "--client-name=reference"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/zero", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, "pacat", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

struct Window {
  ThreadTimes game;  // % of one core and wakes a second, each thread
  double gameAll = 0;
  ThreadUse reference;  // the same for pacat
};

Window measure(game_test::GameRun& run, pid_t reference, int seconds) {
  const ThreadTimes gameBefore = threadSeconds(run.pid());
  const ThreadUse refBefore = total(threadSeconds(reference));
  const auto start = std::chrono::steady_clock::now();
  run.drain(seconds);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const ThreadTimes gameAfter = threadSeconds(run.pid());
  Window window;
  const auto rates = [wall](const ThreadUse& after, const ThreadUse& before) {
    return ThreadUse{100 * (after.seconds - before.seconds) / wall,
                     (after.wakes - before.wakes) / wall};
  };
  for (const auto& [name, after] : gameAfter) {
    const auto before = gameBefore.find(name);
    window.game[name] = rates(after, before == gameBefore.end() ? ThreadUse{} : before->second);
  }
  window.gameAll = total(window.game).seconds;
  window.reference = rates(total(threadSeconds(reference)), refBefore);
  return window;
}

void report(const char* what, const std::vector<Window>& windows) {
  std::vector<double> all, reference, referenceWakes, ratio;
  std::map<std::string, std::vector<double>> threads, wakes;
  for (const Window& w : windows) {
    all.push_back(w.gameAll);
    reference.push_back(w.reference.seconds);
    referenceWakes.push_back(w.reference.wakes);
    ratio.push_back(w.reference.seconds > 0 ? w.gameAll / w.reference.seconds : 0);
    for (const auto& [name, use] : w.game) {
      threads[name].push_back(use.seconds);
      wakes[name].push_back(use.wakes);
    }
  }
  auto spread = [](const std::vector<double>& v) {
    char text[96];
    std::snprintf(text, sizeof text, "median %.2f (%.2f-%.2f)", bench::median(v),
                  *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    return std::string(text);
  };
  std::printf("%s, %zu runs, %% of one core (wakes a second):\n", what, windows.size());
  std::printf("  game            %s\n", spread(all).c_str());
  std::printf("  pacat %2d ms     %s (%.0f)\n", ReferenceLatencyMs, spread(reference).c_str(),
              bench::median(referenceWakes));
  std::printf("  game / pacat    %s\n", spread(ratio).c_str());
  for (auto& [name, values] : threads) {
    std::printf("    %-14s %s (%.0f)\n", name.c_str(), spread(values).c_str(),
                bench::median(wakes[name]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRuns;
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : DefaultSeconds;
  const bool openAl = argc > 3 && std::string(argv[3]) == "openal";
  testing_support::TempDir configDir;
  const std::string config = configDir.file("alsoft.conf");
  std::ofstream(config) << OpenAlDriverConfig;
  std::string why;
  if (!testing_support::PulseServer::installed(why)) {
    std::fprintf(stderr, "desktop_cpu: %s\n", why.c_str());
    return 1;
  }
  std::vector<Window> nobody, playing;
  const std::string loadBefore = loadAverage();
  for (int r = 0; r < runs; ++r) {
    testing_support::PulseServer server;
    if (!server.start()) {
      std::fprintf(stderr, "desktop_cpu: the server did not start:\n%s\n", server.log().c_str());
      return 1;
    }
    game_test::GameRun run;
    run.setArguments({"--sans-intro"});
    if (openAl) run.setEnvironment("ALSOFT_CONF", config);
    if (!game_test::startGameOn(run, server, game_test::tonePack(4.0 * seconds + 10), why)) {
      std::fprintf(stderr, "desktop_cpu: %s\n", why.c_str());
      return 1;
    }
    const pid_t reference = startReference(server);
    if (reference <= 0) {
      std::fprintf(stderr, "desktop_cpu: pacat did not start\n");
      return 1;
    }
    run.drain(1.0);
    nobody.push_back(measure(run, reference, seconds));
    run.send(game_test::ArrowLeft);
    run.drain(0.5);
    playing.push_back(measure(run, reference, seconds));
    kill(reference, SIGTERM);
    waitpid(reference, nullptr, 0);
    run.quit();
    run.waitExit(5);
  }
  std::printf("through %s; load average %s at the start, %s at the end\n",
              openAl ? "OpenAL Soft's PulseAudio driver" : "the layer's stream", loadBefore.c_str(),
              loadAverage().c_str());
  report("idle level, nobody in play", nobody);
  report("idle level, player 1 in play", playing);
  return 0;
}
