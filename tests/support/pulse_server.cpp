#include "support/pulse_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/process_tools.h"
#include "support/shell_command.h"

extern char** environ;

namespace testing_support {

namespace {

constexpr const char* SinkName = PulseServer::FirstSink;
constexpr const char* ProtocolModule = "module-native-protocol-unix auth-anonymous=1";
constexpr int MonitorRate = 44100;
// PipeWire's graph runs at 48 kHz: a recorder at that rate is not resampled.
constexpr int PipeWireMonitorRate = 48000;
constexpr size_t ToneWindow = 512;  // frames: 11.6 ms at the monitor's rate
constexpr size_t ToneHop = 32;      // frames between two windows looked at
constexpr int RecorderNice = -10;
constexpr auto PollStep = std::chrono::milliseconds(10);
constexpr double TimingSpanSeconds = 0.25;    // of the blocks after a frame that time it
constexpr double RecorderInSeconds = 0.05;    // of frames that say a recorder is in
constexpr double RecorderStallSeconds = 0.5;  // without a frame: a recorder dropped at its start
// Time for a recorder to connect to the server: the first nudge comes soon, as a recorder
// usually connects within a few tens of milliseconds, and the next ones further apart.
constexpr double FirstNudgeSeconds = 0.03;
constexpr double NudgeAfterSeconds = 0.1;

double secondsSince(SteadyTime start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string findInPath(const std::string& program) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string full = dir + "/" + program;
    if (!dir.empty() && access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

// Whether this machine's pw-record has --raw, asked once: the one of PipeWire 1.4 writes an AU
// header before the samples unless given it; older ones write bare samples and know no --raw.
bool pwRecordHasRaw() {
  static const bool has = [] {
    const std::string program = findInPath("pw-record");
    if (program.empty()) return false;
    const CommandOutput help = runShellCommand("'" + program + "' --help");
    return (help.out + help.err).find("--raw") != std::string::npos;
  }();
  return has;
}

// The current environment with `overrides` set, for posix_spawn; an empty value unsets.
class Environment {
 public:
  explicit Environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                        [&](const auto& o) { return o.first == name; });
      if (!replaced) entries_.push_back(entry);
    }
    for (const auto& [name, value] : overrides) {
      if (!value.empty()) entries_.push_back(name + "=" + value);
    }
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// Starts `args` with its standard output on `stdoutFd` (or the null device) and its error
// output appended to `stderrFile`; the child's id, or -1.
pid_t spawn(std::vector<std::string> args, char** envp, int stdoutFd,
            const std::string& stderrFile) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

void endChild(pid_t& pid, int signal) {
  if (pid <= 0) return;
  ::kill(pid, signal);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

std::chrono::steady_clock::duration toDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

}  // namespace

SteadyTime Recording::firstFrameTime() const { return timeOf(0); }

SteadyTime Recording::timeOf(size_t frame) const {
  // A block can reach us late (the recorder waited for the processor), never early: each
  // block received soon after `frame` bounds its time from above, and the earliest bound is the
  // truest. Only blocks soon after it count: a sink's clock may run slower than its rate says
  // on a busy machine (PipeWire's null sink does), so frames far apart do not time each other.
  const auto firstAfter = std::lower_bound(
      arrivals.begin(), arrivals.end(), frame,
      [](const std::pair<size_t, SteadyTime>& arrival, size_t f) { return arrival.first < f; });
  if (firstAfter == arrivals.end()) {
    if (arrivals.empty()) return SteadyTime{};
    const auto& [framesSoFar, arrival] = arrivals.back();
    return arrival + toDuration((static_cast<double>(frame) - framesSoFar) / sampleRate);
  }
  const size_t span = static_cast<size_t>(TimingSpanSeconds * sampleRate);
  SteadyTime earliest = SteadyTime::max();
  for (auto it = firstAfter; it != arrivals.end() && it->first - frame <= span; ++it) {
    earliest = std::min(
        earliest, it->second - toDuration(static_cast<double>(it->first - frame) / sampleRate));
  }
  if (earliest == SteadyTime::max()) {
    earliest = firstAfter->second -
               toDuration(static_cast<double>(firstAfter->first - frame) / sampleRate);
  }
  return earliest;
}

size_t Recording::frameAt(SteadyTime time) const {
  // The first frame whose time is `time` or later: the times rise with the frames.
  size_t low = 0, high = frames();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (timeOf(middle) < time) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Power of `hz` in the window of left plus right beginning at `start`, through a Hann window
// so that a loud tone nearby or a sound's first click does not leak in; scaled back to the
// power of a bare sine.
double windowPower(const Recording& recording, double coefficient, size_t start) {
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < ToneWindow; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / ToneWindow);
    const double x = hann * (recording.left[start + i] + recording.right[start + i]);
    const double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 4 * (s1 * s1 + s2 * s2 - coefficient * s1 * s2) /
         (static_cast<double>(ToneWindow) * ToneWindow);
}

size_t toneOnset(const Recording& recording, double hz, size_t from, double minPower) {
  const double coefficient = 2 * std::cos(2 * M_PI * hz / recording.sampleRate);
  const size_t none = recording.frames();
  const auto fits = [&](size_t start) { return start + ToneWindow <= recording.frames(); };
  size_t first = from;
  while (fits(first) && windowPower(recording, coefficient, first) < minPower) first += ToneHop;
  if (!fits(first)) return none;
  // The tone starts where its amplitude reaches half of what it soon settles to, at the
  // centre of the window that shows it.
  double settled = 0;
  for (size_t start = first; fits(start) && start < first + 2 * ToneWindow; start += ToneHop) {
    settled = std::max(settled, windowPower(recording, coefficient, start));
  }
  for (size_t start = first > ToneWindow ? first - ToneWindow : 0; fits(start); start += ToneHop) {
    if (start >= from && windowPower(recording, coefficient, start) >= settled / 4) {
      return start + ToneWindow / 2;
    }
  }
  return none;
}

const char* serverName(ServerKind kind) {
  return kind == ServerKind::PulseAudio ? "PulseAudio" : "PipeWire";
}

const std::vector<ServerKind>& everyServer() {
  static const std::vector<ServerKind> kinds{ServerKind::PulseAudio, ServerKind::PipeWire};
  return kinds;
}

namespace {

// The programs each server needs, and the Debian package of each.
struct Program {
  const char* name;
  const char* package;
};
const std::vector<Program> PulseAudioPrograms{{"pulseaudio", "pulseaudio"},
                                              {"parec", "pulseaudio-utils"}};
const std::vector<Program> PipeWirePrograms{
    {"pipewire", "pipewire-bin"},         {"pw-cli", "pipewire-bin"},
    {"pw-record", "pipewire-bin"},        {"wireplumber", "wireplumber"},
    {"pipewire-pulse", "pipewire-pulse"}, {"dbus-daemon", "dbus-daemon"},
    {"pactl", "pulseaudio-utils"}};

// The private session manager opens no card, camera or Bluetooth device of the machine's:
// its only sinks are the tests' null sinks, and a player's own server keeps its devices.
constexpr const char* SessionDevicesOff =
    "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\n"
    "libcamera_monitor.enabled = false\n";
constexpr const char* SessionBluetoothOff = "bluez_monitor.enabled = false\n";
// The first sink outranks the ones added later, so that it stays the default one and the
// streams stay on it until a test moves them.
constexpr int DefaultSinkPriority = 2000;
constexpr int OtherSinkPriority = 1000;

// Where ALSA's plugins live on a Debian system of any architecture.
bool alsaPluginInstalled(const std::string& file) {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu",
                          "/usr/lib/i386-linux-gnu", "/usr/lib/arm-linux-gnueabihf", "/usr/lib"}) {
    if (access((std::string(dir) + "/alsa-lib/" + file).c_str(), R_OK) == 0) return true;
  }
  return false;
}

bool readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

}  // namespace

PulseServer::PulseServer(ServerKind kind) : kind_(kind) {
  // A client of ours never starts a server of its own.
  dir_.write("client.conf", "autospawn = no\n");
  if (kind_ == ServerKind::PipeWire) {
    dir_.write("config/wireplumber/main.lua.d/60-dedale-test.lua", SessionDevicesOff);
    dir_.write("config/wireplumber/bluetooth.lua.d/60-dedale-test.lua", SessionBluetoothOff);
  }
}

PulseServer::~PulseServer() {
  stopRecorders();
  stop();
}

bool PulseServer::installed(ServerKind kind, std::string& why) {
  const auto& programs = kind == ServerKind::PulseAudio ? PulseAudioPrograms : PipeWirePrograms;
  std::string packages;
  for (const Program& program : programs) {
    if (packages.find(program.package) == std::string::npos) {
      packages += std::string(packages.empty() ? "" : ", ") + program.package;
    }
  }
  for (const Program& program : programs) {
    if (findInPath(program.name).empty()) {
      why = std::string("no ") + program.name + " on this machine for a private " +
            serverName(kind) + " server (Debian packages " + packages + ")";
      return false;
    }
  }
  return true;
}

bool PulseServer::alsaRouteInstalled(ServerKind kind, std::string& why) {
  // PulseAudio's own file sends ALSA's default device to any server that answers its protocol
  // when a device is opened, through the plugin of libasound2-plugins; pipewire-alsa's, which
  // a PipeWire desktop has instead (the two packages conflict), goes to PipeWire natively.
  const bool pulseRoute = readable("/etc/alsa/conf.d/99-pulse.conf") &&
                          alsaPluginInstalled("libasound_module_pcm_pulse.so") &&
                          alsaPluginInstalled("libasound_module_conf_pulse.so");
  const bool pipeWireRoute = readable("/etc/alsa/conf.d/99-pipewire-default.conf") &&
                             alsaPluginInstalled("libasound_module_pcm_pipewire.so");
  if (kind == ServerKind::PipeWire && pipeWireRoute) {
    why = "ALSA's default device goes to PipeWire (pipewire-alsa)";
    return true;
  }
  if (pulseRoute) {
    why = "ALSA's default device goes to the PulseAudio protocol (pulseaudio, libasound2-plugins)";
    return true;
  }
  why = kind == ServerKind::PulseAudio
            ? "no ALSA route to PulseAudio: /etc/alsa/conf.d/99-pulse.conf (Debian package "
              "pulseaudio) and ALSA's pulse plugin (libasound2-plugins) are needed"
            : "no ALSA route to PipeWire: /etc/alsa/conf.d/99-pipewire-default.conf (Debian "
              "package pipewire-alsa) is needed";
  return false;
}

std::vector<std::pair<std::string, std::string>> PulseServer::environmentFor(
    const std::string& socket) const {
  std::vector<std::pair<std::string, std::string>> variables{
      {"PULSE_SERVER", "unix:" + socket},
      {"XDG_RUNTIME_DIR", dir_.path()},
      {"PULSE_RUNTIME_PATH", dir_.file("pulse")},
      {"PULSE_CLIENTCONFIG", dir_.file("client.conf")},
      {"HOME", dir_.path()}};
  // A client of ours reaches this PipeWire natively too, as ALSA's pipewire plugin does.
  if (kind_ == ServerKind::PipeWire) variables.emplace_back("PIPEWIRE_RUNTIME_DIR", dir_.path());
  return variables;
}

// What PipeWire's own processes and tools need: this folder for their sockets, state and
// configuration, and the private session bus.
std::vector<std::pair<std::string, std::string>> PulseServer::pipeWireEnvironment() const {
  return {{"XDG_RUNTIME_DIR", dir_.path()},
          {"PIPEWIRE_RUNTIME_DIR", dir_.path()},
          {"PULSE_RUNTIME_PATH", dir_.file("pulse")},
          {"HOME", dir_.path()},
          {"XDG_CONFIG_HOME", dir_.file("config")},
          {"XDG_STATE_HOME", dir_.file("state")},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.file("bus")},
          {"PIPEWIRE_REMOTE", ""},
          {"PULSE_SERVER", ""}};
}

std::vector<std::pair<std::string, std::string>> PulseServer::clientEnvironment() const {
  return environmentFor(socketPath());
}

void PulseServer::exportEnvironment() const {
  for (const auto& [name, value] : clientEnvironment()) setenv(name.c_str(), value.c_str(), 1);
}

void PulseServer::exportForOpenAl() const {
  exportEnvironment();
  unsetenv("ALSOFT_CONF");
  setenv("ALSOFT_DRIVERS", "pulse", 1);
}

bool PulseServer::start(const Options& options, double patienceSeconds) {
  if (dir_.path().empty()) return false;
  debugLog_ = options.debugLog;
  recorderLatencyMs_ = options.recorderLatencyMs;
  sinkRate_ = kind_ == ServerKind::PulseAudio ? options.sinkRate : 0;
  return kind_ == ServerKind::PulseAudio ? startPulseAudio(options, patienceSeconds)
                                         : startPipeWire(options, patienceSeconds);
}

bool PulseServer::startPulseAudio(const Options& options, double patienceSeconds) {
  if (pid_ > 0) return false;
  const std::string program = findInPath("pulseaudio");
  if (program.empty()) return false;
  unlink(socketPath().c_str());
  unlink(controlPath().c_str());
  // No configuration of the system's, no default script, no exit when idle: just the sink
  // and the sockets. Run as root it warns and goes on, which is what a test machine needs.
  std::vector<std::string> args{
      program,
      "-n",
      "--daemonize=no",
      "--use-pid-file=no",
      "--system=no",
      "--exit-idle-time=-1",
      "--disallow-exit",
      "--log-target=file:" + dir_.file("server.log"),
      std::string("--log-level=") + (options.debugLog ? "debug" : "notice"),
      std::string("--realtime=") + (options.realTime ? "yes" : "no"),
      std::string("--high-priority=") + (options.realTime ? "yes" : "no"),
      "--load=module-null-sink sink_name=" + std::string(SinkName) +
          (sinkRate_ > 0 ? " format=float32le rate=" + std::to_string(sinkRate_) : ""),
      "--load=" + std::string(ProtocolModule) + " socket=" + controlPath()};
  if (!options.clientsLater) args.push_back("--load=" + clientSocketModule());
  Environment environment(environmentFor(controlPath()));
  pid_ = spawn(args, environment.get(), -1, dir_.file("server.stderr"));
  if (pid_ < 0) return false;
  if (!waitForSocket(pid_, controlPath(), patienceSeconds) ||
      (!options.clientsLater && !waitForSocket(pid_, socketPath(), patienceSeconds))) {
    endChild(pid_, SIGKILL);
    return false;
  }
  return true;
}

std::string PulseServer::clientSocketModule() const {
  return std::string(ProtocolModule) + " socket=" + socketPath();
}

bool PulseServer::startPipeWire(const Options& options, double patienceSeconds) {
  if (pid_ > 0) {
    if (frontPid_ > 0) return false;
    return options.clientsLater || startPulseFront(patienceSeconds);
  }
  Environment environment(pipeWireEnvironment());
  if (busPid_ <= 0) {
    const std::string busPath = dir_.file("bus");
    unlink(busPath.c_str());
    busPid_ = spawn({findInPath("dbus-daemon"), "--session", "--nofork", "--nopidfile",
                     "--address=unix:path=" + busPath},
                    environment.get(), -1, dir_.file("bus.log"));
    if (busPid_ < 0 || !waitForSocket(busPid_, busPath, patienceSeconds)) return false;
  }
  const std::string coreSocket = dir_.file("pipewire-0");
  unlink(coreSocket.c_str());
  unlink((coreSocket + ".lock").c_str());
  // The graph's cycles that a native stream left dry are told at the info level.
  std::vector<std::pair<std::string, std::string>> serverVariables = pipeWireEnvironment();
  if (debugLog_) serverVariables.emplace_back("PIPEWIRE_DEBUG", "3");
  Environment serverEnvironment(serverVariables);
  pid_ = spawn({findInPath("pipewire")}, serverEnvironment.get(), -1, dir_.file("pipewire.log"));
  if (pid_ < 0 || !waitForSocket(pid_, coreSocket, patienceSeconds)) {
    kill();
    return false;
  }
  sessionPid_ =
      spawn({findInPath("wireplumber")}, environment.get(), -1, dir_.file("wireplumber.log"));
  // A pipewire-pulse that outlived its server serves it again once it is back.
  if (sessionPid_ < 0 || !makeSink(SinkName, true) ||
      (frontPid_ <= 0 && !options.clientsLater && !startPulseFront(patienceSeconds))) {
    kill();
    return false;
  }
  return true;
}

bool PulseServer::startPulseFront(double patienceSeconds) {
  std::vector<std::pair<std::string, std::string>> variables = pipeWireEnvironment();
  // Its underflows are told at the info level.
  if (debugLog_) variables.emplace_back("PIPEWIRE_DEBUG", "3");
  Environment environment(variables);
  unlink(socketPath().c_str());
  frontPid_ =
      spawn({findInPath("pipewire-pulse")}, environment.get(), -1, dir_.file("pipewire-pulse.log"));
  if (frontPid_ < 0) return false;
  if (!waitForSocket(frontPid_, socketPath(), patienceSeconds)) {
    endChild(frontPid_, SIGKILL);
    return false;
  }
  return true;
}

bool PulseServer::runTool(const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& environment,
                          const std::string& errorFile) {
  if (args.empty() || args[0].empty()) return false;
  Environment variables(environment);
  pid_t tool = spawn(args, variables.get(), -1, errorFile);
  if (tool < 0) return false;
  int status = 0;
  waitpid(tool, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PulseServer::makeSink(const std::string& name, bool isDefault) {
  if (kind_ == ServerKind::PulseAudio) {
    return runTool({findInPath("pactl"), "load-module", "module-null-sink", "sink_name=" + name},
                   environmentFor(controlPath()), dir_.file("pactl.stderr"));
  }
  // Made by PipeWire itself, so that the sink outlives pipewire-pulse.
  const int priority = isDefault ? DefaultSinkPriority : OtherSinkPriority;
  return runTool(
      {findInPath("pw-cli"), "create-node", "adapter",
       "{ factory.name=support.null-audio-sink node.name=" + name +
           " media.class=Audio/Sink object.linger=true audio.position=[FL FR]"
           " priority.session=" +
           std::to_string(priority) + " priority.driver=" + std::to_string(priority) + " }"},
      pipeWireEnvironment(), dir_.file("pw-cli.stderr"));
}

bool PulseServer::addSink(const std::string& name) { return pid_ > 0 && makeSink(name, false); }

bool PulseServer::moveStreamsTo(const std::string& sink, std::string& why) {
  const std::string pactl = findInPath("pactl");
  const std::string listFile = dir_.file("sink-inputs.txt");
  Environment environment(
      environmentFor(kind_ == ServerKind::PulseAudio ? controlPath() : socketPath()));
  const int out = open(listFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (pactl.empty() || out < 0) {
    if (out >= 0) close(out);
    why = "pactl cannot be run";
    return false;
  }
  pid_t lister = spawn({pactl, "list", "short", "sink-inputs"}, environment.get(), out,
                       dir_.file("pactl.stderr"));
  close(out);
  if (lister >= 0) waitpid(lister, nullptr, 0);
  std::istringstream lines(readWholeFile(listFile));
  int moved = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string index = line.substr(0, line.find('\t'));
    if (index.empty()) continue;
    const std::string errors = dir_.file("move.stderr");
    unlink(errors.c_str());
    if (!runTool(
            {pactl, "move-sink-input", index, sink},
            kind_ == ServerKind::PulseAudio ? environmentFor(controlPath()) : clientEnvironment(),
            errors)) {
      why = "stream " + index + " did not move: " + readWholeFile(errors);
      return false;
    }
    ++moved;
  }
  if (moved == 0) why = "no stream to move";
  return moved > 0;
}

std::string PulseServer::streamsReport() {
  const std::string reportFile = dir_.file("streams.txt");
  const int out = open(reportFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return "";
  const bool pipeWire = kind_ == ServerKind::PipeWire;
  Environment environment(pipeWire ? pipeWireEnvironment() : environmentFor(controlPath()));
  const pid_t reporter =
      pipeWire ? spawn({findInPath("pw-link"), "-l"}, environment.get(), out, reportFile + ".err")
               : spawn({findInPath("pactl"), "list", "short", "sink-inputs"}, environment.get(),
                       out, reportFile + ".err");
  close(out);
  if (reporter > 0) waitpid(reporter, nullptr, 0);
  return readWholeFile(reportFile);
}

bool PulseServer::waitForSocket(pid_t& pid, const std::string& path, double patienceSeconds) {
  const SocketWait wait = testing_support::waitForSocket(pid, path, patienceSeconds, PollStep);
  if (wait == SocketWait::Exited) pid = -1;
  return wait == SocketWait::Answered;
}

bool PulseServer::openToClients(double patienceSeconds) {
  if (pid_ <= 0) return false;
  if (kind_ == ServerKind::PipeWire) return frontPid_ > 0 || startPulseFront(patienceSeconds);
  std::string module = clientSocketModule();
  const std::string name = module.substr(0, module.find(' '));
  const std::string arguments = module.substr(module.find(' ') + 1);
  if (!runTool({findInPath("pactl"), "load-module", name, arguments}, environmentFor(controlPath()),
               dir_.file("pactl.stderr"))) {
    return false;
  }
  return waitForSocket(pid_, socketPath(), patienceSeconds);
}

void PulseServer::kill() {
  // As on a desktop, where the session manager is bound to pipewire and goes with it, while
  // pipewire-pulse lives on: it cuts its clients off and waits for the server's return.
  endChild(pid_, SIGKILL);
  endChild(sessionPid_, SIGKILL);
  // PipeWire's own recorders hang on when their server is gone; PulseAudio's have ended.
  stopRecorders();
}

void PulseServer::killPulseFront() {
  if (kind_ == ServerKind::PulseAudio) {
    kill();
  } else {
    endChild(frontPid_, SIGKILL);
  }
}

void PulseServer::stop() {
  endChild(frontPid_, SIGTERM);
  endChild(sessionPid_, SIGTERM);
  endChild(pid_, SIGTERM);
  endChild(busPid_, SIGTERM);
}

bool PulseServer::startRecording(double patienceSeconds) {
  return record(SinkName, patienceSeconds);
}

bool PulseServer::startRecording(const std::string& sink, double patienceSeconds) {
  return record(sink, patienceSeconds);
}

bool PulseServer::record(const std::string& sink, double patienceSeconds) {
  // A recorder that PipeWire drops in its first moments (seen on a machine loaded far past its
  // processors: a few frames, then none) is started again.
  const SteadyTime begun = std::chrono::steady_clock::now();
  for (;;) {
    const double left = patienceSeconds - secondsSince(begun);
    if (left <= 0) return false;
    if (recordOnce(sink, left)) return true;
  }
}

bool PulseServer::recordOnce(const std::string& sink, double patienceSeconds) {
  stopRecorder(sink);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  auto recorder = std::make_unique<Recorder>();
  const int monitorRate = kind_ == ServerKind::PipeWire       ? PipeWireMonitorRate
                          : sinkRate_ > 0 && sink == SinkName ? sinkRate_
                                                              : MonitorRate;
  recorder->recording.sampleRate = monitorRate;
  const std::string rate = std::to_string(monitorRate);
  const std::string latency = std::to_string(recorderLatencyMs_);
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> variables;
  if (kind_ == ServerKind::PulseAudio) {
    args = {findInPath("parec"),
            "--raw",
            "--format=float32le",
            "--channels=2",
            "--rate=" + rate,
            "--latency-msec=" + latency,
            "--device=" + sink + ".monitor"};
    variables = environmentFor(controlPath());
  } else {
    // PipeWire's own recorder, which lives on when pipewire-pulse is gone.
    args = {findInPath("pw-record"),
            "--target",
            sink,
            "-P",
            "stream.capture.sink=true",
            "--rate",
            rate,
            "--channels",
            "2",
            "--format",
            "f32",
            "--latency",
            latency + "ms"};
    // Newer ones write a header into a pipe unless asked for the bare samples.
    if (pwRecordHasRaw()) args.push_back("--raw");
    args.push_back("-");
    variables = pipeWireEnvironment();
  }
  if (args[0].empty()) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  Environment environment(variables);
  recorder->pid = spawn(args, environment.get(), pipeFds[1], dir_.file("recorder.stderr"));
  close(pipeFds[1]);
  if (recorder->pid < 0) {
    close(pipeFds[0]);
    return false;
  }
  // Ahead of a busy processor's other work where allowed, so that the recording keeps up.
  setpriority(PRIO_PROCESS, static_cast<id_t>(recorder->pid), RecorderNice);
  recorder->fd = pipeFds[0];
  Recorder& started = *recorder;
  started.reader = std::thread([&started] { readRecorder(started); });
  recorders_[sink] = std::move(recorder);
  // The monitor of a running null sink never stops: its frames coming say the recorder is in.
  const size_t inFrames = static_cast<size_t>(RecorderInSeconds * monitorRate);
  const SteadyTime begun = std::chrono::steady_clock::now();
  SteadyTime nudged = begun;
  double nudgeAfter = FirstNudgeSeconds;
  size_t lastFrames = 0;
  SteadyTime lastGrowth = begun;
  for (;;) {
    size_t frames = 0;
    {
      std::lock_guard<std::mutex> lock(started.mutex);
      frames = started.recording.frames();
    }
    if (frames >= inFrames) return true;
    if (frames > lastFrames) {
      lastFrames = frames;
      lastGrowth = std::chrono::steady_clock::now();
    }
    const bool stalled = lastFrames > 0 && secondsSince(lastGrowth) > RecorderStallSeconds;
    if (secondsSince(begun) > patienceSeconds || stalled) {
      stopRecorder(sink);
      return false;
    }
    // PulseAudio's null sink, idle, renders its monitor in blocks of 2 s, and a recorder that
    // asks for less waits for the end of the block under way: a sink woken from suspension
    // starts its blocks afresh, at the recorder's length.
    if (kind_ == ServerKind::PulseAudio && secondsSince(nudged) > nudgeAfter) {
      const auto control = environmentFor(controlPath());
      const std::string pactl = findInPath("pactl");
      runTool({pactl, "suspend-sink", sink, "1"}, control, dir_.file("pactl.stderr"));
      runTool({pactl, "suspend-sink", sink, "0"}, control, dir_.file("pactl.stderr"));
      nudged = std::chrono::steady_clock::now();
      nudgeAfter = NudgeAfterSeconds;
    }
    std::this_thread::sleep_for(PollStep);
  }
}

void PulseServer::readRecorder(Recorder& recorder) {
  std::vector<char> partial;  // bytes of a frame cut between two reads
  for (;;) {
    char buffer[16384];
    const ssize_t n = read(recorder.fd, buffer, sizeof buffer);
    if (n <= 0) return;
    const SteadyTime now = std::chrono::steady_clock::now();
    partial.insert(partial.end(), buffer, buffer + n);
    const size_t frameBytes = 2 * sizeof(float);
    const size_t whole = partial.size() / frameBytes;
    std::lock_guard<std::mutex> lock(recorder.mutex);
    Recording& recording = recorder.recording;
    for (size_t f = 0; f < whole; ++f) {
      float s[2];
      std::memcpy(s, &partial[f * frameBytes], frameBytes);
      recording.left.push_back(s[0]);
      recording.right.push_back(s[1]);
    }
    partial.erase(partial.begin(), partial.begin() + whole * frameBytes);
    if (whole > 0) recording.arrivals.emplace_back(recording.frames(), now);
  }
}

void PulseServer::stopRecorder(const std::string& sink) {
  const auto found = recorders_.find(sink);
  if (found == recorders_.end()) return;
  Recorder& recorder = *found->second;
  endChild(recorder.pid, SIGTERM);
  if (recorder.reader.joinable()) recorder.reader.join();
  if (recorder.fd >= 0) close(recorder.fd);
  recorder.fd = -1;
}

void PulseServer::stopRecorders() {
  for (auto& [sink, recorder] : recorders_) stopRecorder(sink);
}

void PulseServer::stopRecording() { stopRecorder(SinkName); }

Recording PulseServer::recording() const { return recording(SinkName); }

Recording PulseServer::recording(const std::string& sink) const {
  const auto found = recorders_.find(sink);
  if (found == recorders_.end()) return Recording{};
  std::lock_guard<std::mutex> lock(found->second->mutex);
  return found->second->recording;
}

std::string PulseServer::log() const {
  if (kind_ == ServerKind::PulseAudio) return readWholeFile(dir_.file("server.log"));
  std::string text;
  for (const char* file : {"pipewire.log", "wireplumber.log", "pipewire-pulse.log"}) {
    text += std::string("== ") + file + "\n" + readWholeFile(dir_.file(file));
  }
  return text;
}

int PulseServer::underruns() const {
  if (kind_ == ServerKind::PulseAudio) return countLogLines("underrun of '");
  // pipewire-pulse's clients, and the graph's cycles that found a native client still
  // rendering, told for each such client; the recorder's own are not the game's.
  std::istringstream lines(log());
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    const bool nativeLate = line.find("client too slow!") != std::string::npos &&
                            line.find("(pw-record-") == std::string::npos;
    if (nativeLate || line.find("UNDERFLOW") != std::string::npos) ++count;
  }
  return count;
}

int PulseServer::countLogLines(const std::string& text) const {
  std::istringstream lines(log());
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

}  // namespace testing_support
