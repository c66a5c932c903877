// The game on a desktop sound server, with the processor idle and then with twice as many busy
// processes as cores: footsteps heard on the server's monitor within 450 ms of their key, the
// key-to-ear time, the server's underruns per minute and the game's stream latency.
// `desktop_load [steps [setting [cores [user [server]]]]]` does it for each setting of the table
// below (or the one numbered from 0; -1 for all): the layer's own stream, OpenAL Soft's own driver
// for the server with the game's periods, and longer periods without a real-time priority, as
// a desktop user's game and server may run, and last the layer's stream kept on libpulse (on
// PipeWire, where it would otherwise speak PipeWire's own protocol). With `cores` (0: all), the
// server, the game and the load are held to that many processors, as on a small machine. With
// `user` (the benchmark run as root), the game runs as that user, without root's right to real-time
// priorities, as a desktop player's game does. `server` is `pulseaudio` (the default) or
// `pipewire` (through pipewire-pulse); with PipeWire the server's own priorities are its own.
// With `rtkit` 1, the game finds RealtimeKit on a system bus of the benchmark's own, granting
// real time as a desktop's does to a player in its session; else no system bus at all.
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "game/pulse_game.h"
#include "support/system_bus.h"

extern char** environ;

namespace {

constexpr int DefaultSteps = 20;
constexpr int LoadPerCore = 2;
constexpr double SettleSeconds = 1;  // for the load to spread before the first step
constexpr double StepInterval = 1;   // seconds from one key to the next: a late step is seen

struct Phase {
  int heard = 0;  // within 450 ms of the key
  int late = 0;   // later, before the next key
  std::vector<double> keyToEarMs;
  int underruns = 0;
  double seconds = 0;
};

using bench::median;

// `stress-ng --cpu N`, bounded in time even if we die first.
pid_t startLoad(int workers, int seconds) {
  std::vector<std::string> args{
      "stress-ng", "--cpu", std::to_string(workers), "--timeout", std::to_string(seconds) + "s",
      "--quiet"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "stress-ng", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

void endLoad(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

Phase play(game_test::GameRun& run, const testing_support::PulseServer& server, int steps) {
  Phase phase;
  const int underrunsBefore = server.underruns();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    // One key a second, so that a phase of 60 steps lasts the minute its underruns are told by.
    const double due =
        i * StepInterval -
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (due > 0) run.drain(due);
    const double after = game_test::stepHeardAfter(run, server, i % 2 == 0, StepInterval - 0.05);
    if (after >= 0 && after <= game_test::StepHeardWithin) ++phase.heard;
    if (after > game_test::StepHeardWithin) ++phase.late;
    if (after >= 0) phase.keyToEarMs.push_back(after * 1000);
  }
  phase.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  phase.underruns = server.underruns() - underrunsBefore;
  return phase;
}

void print(const char* name, const Phase& phase, int steps) {
  std::vector<double> sorted = phase.keyToEarMs;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "%-10s footsteps heard within %.0f ms: %d of %d (%d later, %d never); key to ear "
      "median %.1f ms, slowest %.1f ms; underruns %d in %.1f s = %.1f per minute\n",
      name, game_test::StepHeardWithin * 1000, phase.heard, steps, phase.late,
      steps - phase.heard - phase.late, median(phase.keyToEarMs),
      sorted.empty() ? 0.0 : sorted.back(), phase.underruns, phase.seconds,
      phase.underruns * 60 / std::max(phase.seconds, 1e-9));
}

// The scheduling policy of the game's thread that renders its stream, as the kernel tells it.
void printRenderThread(pid_t game) {
  const std::string tasks = "/proc/" + std::to_string(game) + "/task/";
  for (int tid = game; tid < game + 4096; ++tid) {
    FILE* comm = std::fopen((tasks + std::to_string(tid) + "/comm").c_str(), "r");
    if (comm == nullptr) continue;
    char name[64] = "";
    const bool read = std::fgets(name, sizeof name, comm) != nullptr;
    std::fclose(comm);
    // libpulse's thread, or PipeWire's data thread where the stream speaks PipeWire's protocol.
    if (!read ||
        (std::string(name) != "dedale-pulse\n" && std::string(name) != "dedale-render\n")) {
      continue;
    }
    sched_param param{};
    sched_getparam(tid, &param);
    const int policy = sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK;
    std::printf("render thread: %s, priority %d\n",
                policy == SCHED_RR     ? "SCHED_RR"
                : policy == SCHED_FIFO ? "SCHED_FIFO"
                                       : "SCHED_OTHER",
                param.sched_priority);
    return;
  }
  std::printf("render thread: not found\n");
}

// The latency lines the server gives for the game's stream.
void printStreamLatency(const testing_support::PulseServer& server) {
  server.exportEnvironment();
  FILE* out = popen("pactl list sink-inputs 2>/dev/null", "r");
  if (out == nullptr) return;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    const std::string text = line;
    if (text.find("Latency") != std::string::npos ||
        text.find("application.name") != std::string::npos) {
      std::printf("stream:%s", line);
    }
  }
  pclose(out);
}

// One configuration of the game's mixer and of the server: the mixer's period and whether it
// asks for a real-time priority (granted here to root; a desktop user's process is often
// refused it), and whether the server's own mixer runs at one.
struct Setting {
  const char* name;
  const char* config;  // the game's ALSOFT_CONF text, or nullptr for the game's own
  bool serverRealTime;
  // The stream's names for libpulse as a user gives them (PULSE_PROP), which keep the stream
  // on libpulse on PipeWire too; nullptr for none.
  const char* pulseNames = nullptr;
};

constexpr const char* NoRealTime256 = "[general]\nperiod_size = 256\nperiods = 3\nrt-prio = 0\n";
constexpr const char* NoRealTime512 = "[general]\nperiod_size = 512\nperiods = 3\nrt-prio = 0\n";
constexpr const char* NoRealTime1024 = "[general]\nperiod_size = 1024\nperiods = 3\nrt-prio = 0\n";

// OpenAL Soft's own driver for the server, as the game asks it for a device of its own.
constexpr const char* OpenAlDriver =
    "[general]\ndrivers = pulse\nperiod_size = 256\nperiods = 3\nrt-prio = 1\n";

const Setting Settings[] = {
    {"layer's stream (13 ms), server real-time", nullptr, true},
    {"layer's stream (13 ms), server not real-time", nullptr, false},
    {"OpenAL Soft's driver (256 x 3, real-time asked), server real-time", OpenAlDriver, true},
    {"256 x 3 not real-time, server not real-time", NoRealTime256, false},
    {"512 x 3 not real-time, server not real-time", NoRealTime512, false},
    {"1024 x 3 not real-time, server not real-time", NoRealTime1024, false},
    {"layer's stream through libpulse (13 ms), server real-time", nullptr, true,
     "application.name='Dédale' media.role=game"},
};
constexpr int SettingCount = sizeof Settings / sizeof Settings[0];

// Makes every later start of `run` run the game as `user`, in a home and runtime folder of its
// own, with the game's and the server's folders open to it; false when the user is unknown.
bool runAs(game_test::GameRun& run, const testing_support::PulseServer& server,
           const std::string& user) {
  const passwd* entry = getpwnam(user.c_str());
  if (entry == nullptr) return false;
  const std::string home = run.folder().file("home");
  run.folder().write("home/.keep", "");
  run.folder().write("state/.keep", "");
  for (const std::string& dir : {run.folder().path(), home, run.folder().file("state")}) {
    if (chown(dir.c_str(), entry->pw_uid, entry->pw_gid) != 0) return false;
  }
  chmod(server.folder().c_str(), 0755);
  chmod((server.folder() + "/pulse").c_str(), 0755);  // pipewire-pulse's socket is there
  // PipeWire's own socket, which a desktop's user owns as they own the server.
  chmod((server.folder() + "/pipewire-0").c_str(), 0777);
  const std::string wrapper = run.folder().file("as-user");
  run.folder().write("as-user", "#!/bin/sh\nexport HOME='" + home + "' XDG_RUNTIME_DIR='" + home +
                                    "' PULSE_RUNTIME_PATH='" + home +
                                    "/pulse'\nexec setpriv "
                                    "--reuid=" +
                                    std::to_string(entry->pw_uid) +
                                    " --regid=" + std::to_string(entry->pw_gid) +
                                    " --clear-groups " DEDALE_BINARY " \"$@\"\n");
  chmod(wrapper.c_str(), 0755);
  run.setProgram(wrapper);
  return true;
}

// Idle, then loaded, with one setting; false when the game or the load could not be started.
bool measure(const Setting& setting, int steps, int cores, const std::string& user,
             testing_support::ServerKind kind, bool realtimeKit) {
  std::string why;
  testing_support::SystemBus bus;
  const auto kit = testing_support::SystemBus::Kit::Granting;
  if (realtimeKit && (!testing_support::SystemBus::installed(kit, why) || !bus.start(kit))) {
    std::fprintf(stderr, "desktop_load: no RealtimeKit: %s\n%s\n", why.c_str(), bus.log().c_str());
    return false;
  }
  testing_support::PulseServer server(kind);
  testing_support::PulseServer::Options options;
  options.debugLog = true;
  options.realTime = setting.serverRealTime;
  // On PipeWire, the graph's quantum is the game's to choose, and to lengthen on a busy
  // machine, as on a desktop where nothing records.
  if (kind == testing_support::ServerKind::PipeWire) options.recorderLatencyMs = 40;
  if (!server.start(options) || !server.startRecording()) {
    std::fprintf(stderr, "desktop_load: the server did not start:\n%s\n", server.log().c_str());
    return false;
  }
  game_test::GameRun run;
  if (!user.empty() && !runAs(run, server, user)) {
    std::fprintf(stderr, "desktop_load: no user %s\n", user.c_str());
    return false;
  }
  // Without RealtimeKit, no system bus at all: the machine's own would answer otherwise.
  run.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS",
                     realtimeKit ? bus.address() : "unix:path=" + run.folder().file("no-bus"));
  if (setting.pulseNames != nullptr) run.setEnvironment("PULSE_PROP", setting.pulseNames);
  if (setting.config != nullptr) {
    run.folder().write("bench-alsoft.conf", setting.config);
    run.setEnvironment("ALSOFT_CONF", run.folder().file("bench-alsoft.conf"));
  }
  const double phaseSeconds = steps * StepInterval;
  if (!game_test::startGameOn(run, server, game_test::tonePack(3 * phaseSeconds + 20), why)) {
    std::fprintf(stderr, "desktop_load: %s\n", why.c_str());
    return false;
  }
  run.drain(SettleSeconds);
  std::printf("%s: %s%s%s\n", testing_support::serverName(kind), setting.name,
              user.empty() ? "" : (", game as " + user).c_str(),
              realtimeKit ? ", RealtimeKit on the system bus" : ", no system bus");
  printRenderThread(run.pid());
  printStreamLatency(server);
  const Phase idle = play(run, server, steps);

  const int workers = LoadPerCore * cores;
  const pid_t load = startLoad(workers, static_cast<int>(phaseSeconds + 30));
  if (load < 0) {
    std::fprintf(stderr, "desktop_load: stress-ng cannot be started\n");
    return false;
  }
  run.drain(SettleSeconds);
  const Phase loaded = play(run, server, steps);
  std::printf("after the load:\n");
  printStreamLatency(server);
  endLoad(load);
  run.quit();
  run.waitExit(5);
  print("  idle", idle, steps);
  char name[32];
  std::snprintf(name, sizeof name, "  %d busy", workers);
  print(name, loaded, steps);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultSteps;
  const auto kind = argc > 5 && std::string(argv[5]) == "pipewire"
                        ? testing_support::ServerKind::PipeWire
                        : testing_support::ServerKind::PulseAudio;
  const bool realtimeKit = argc > 6 && std::atoi(argv[6]) == 1;
  std::string why;
  if (!testing_support::PulseServer::installed(kind, why)) {
    std::fprintf(stderr, "desktop_load: %s\n", why.c_str());
    return 1;
  }
  const int only = argc > 2 ? std::atoi(argv[2]) : -1;
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (argc > 3 && std::atoi(argv[3]) > 0) {
    // Every process started from here on inherits the set.
    cores = std::max(1, std::min(cores, std::atoi(argv[3])));
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < cores; ++c) CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
      std::fprintf(stderr, "desktop_load: cannot hold the processes to %d processors\n", cores);
      return 1;
    }
    std::printf("held to %d processors\n", cores);
  }
  const std::string user = argc > 4 && geteuid() == 0 ? argv[4] : "";
  for (int i = 0; i < SettingCount; ++i) {
    if ((only < 0 || only == i) && !measure(Settings[i], steps, cores, user, kind, realtimeKit))
      return 1;
  }
  return 0;
}
