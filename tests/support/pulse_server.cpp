#include "support/pulse_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testing_support {

namespace {

constexpr const char* SinkName = "dedale_test";
constexpr const char* ProtocolModule = "module-native-protocol-unix auth-anonymous=1";
constexpr int MonitorRate = 44100;
constexpr int RecorderLatencyMs = 10;  // blocks of about 441 frames reach us
constexpr size_t ToneWindow = 512;     // frames: 11.6 ms at the monitor's rate
constexpr size_t ToneHop = 32;         // frames between two windows looked at
constexpr int RecorderNice = -10;
constexpr auto PollStep = std::chrono::milliseconds(10);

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

// The current environment with `overrides` set, for posix_spawn.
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
    for (const auto& [name, value] : overrides) entries_.push_back(name + "=" + value);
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

bool socketAnswers(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered;
}

}  // namespace

SteadyTime Recording::firstFrameTime() const {
  // A block can reach us late (the recorder waited for the processor), never early: the
  // earliest of the times the blocks imply for the first frame is the truest.
  SteadyTime first = SteadyTime::max();
  for (const auto& [framesSoFar, arrival] : arrivals) {
    first = std::min(first, arrival - toDuration(static_cast<double>(framesSoFar) / sampleRate));
  }
  return arrivals.empty() ? SteadyTime{} : first;
}

SteadyTime Recording::timeOf(size_t frame) const {
  return firstFrameTime() + toDuration(static_cast<double>(frame) / sampleRate);
}

size_t Recording::frameAt(SteadyTime time) const {
  const double seconds = std::chrono::duration<double>(time - firstFrameTime()).count();
  if (seconds <= 0) return 0;
  return std::min(frames(), static_cast<size_t>(std::ceil(seconds * sampleRate)));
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

PulseServer::PulseServer() {
  // A client of ours never starts a server of its own.
  dir_.write("client.conf", "autospawn = no\n");
}

PulseServer::~PulseServer() {
  stopRecording();
  stop();
}

bool PulseServer::installed(std::string& why) {
  for (const char* program : {"pulseaudio", "parec"}) {
    if (findInPath(program).empty()) {
      why = std::string("no ") + program + " on this machine (Debian packages pulseaudio and " +
            "pulseaudio-utils; scripts/install-deps installs them)";
      return false;
    }
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> PulseServer::environmentFor(
    const std::string& socket) const {
  return {{"PULSE_SERVER", "unix:" + socket},
          {"XDG_RUNTIME_DIR", dir_.path()},
          {"PULSE_RUNTIME_PATH", dir_.file("pulse")},
          {"PULSE_CLIENTCONFIG", dir_.file("client.conf")},
          {"HOME", dir_.path()}};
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
  if (pid_ > 0 || dir_.path().empty()) return false;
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
      "--load=module-null-sink sink_name=" + std::string(SinkName),
      "--load=" + std::string(ProtocolModule) + " socket=" + controlPath()};
  if (!options.clientsLater) args.push_back("--load=" + clientSocketModule());
  Environment environment(environmentFor(controlPath()));
  pid_ = spawn(args, environment.get(), -1, dir_.file("server.stderr"));
  if (pid_ < 0) return false;
  if (!waitForSocket(controlPath(), patienceSeconds) ||
      (!options.clientsLater && !waitForSocket(socketPath(), patienceSeconds))) {
    endChild(pid_, SIGKILL);
    return false;
  }
  return true;
}

std::string PulseServer::clientSocketModule() const {
  return std::string(ProtocolModule) + " socket=" + socketPath();
}

bool PulseServer::waitForSocket(const std::string& path, double patienceSeconds) {
  const SteadyTime started = std::chrono::steady_clock::now();
  while (!socketAnswers(path)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (secondsSince(started) > patienceSeconds) return false;
    std::this_thread::sleep_for(PollStep);
  }
  return true;
}

bool PulseServer::openToClients(double patienceSeconds) {
  const std::string pactl = findInPath("pactl");
  if (pid_ <= 0 || pactl.empty()) return false;
  std::string module = clientSocketModule();
  const std::string name = module.substr(0, module.find(' '));
  const std::string arguments = module.substr(module.find(' ') + 1);
  Environment environment(environmentFor(controlPath()));
  pid_t loader = spawn({pactl, "load-module", name, arguments}, environment.get(), -1,
                       dir_.file("pactl.stderr"));
  if (loader < 0) return false;
  int status = 0;
  waitpid(loader, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return waitForSocket(socketPath(), patienceSeconds);
}

void PulseServer::kill() { endChild(pid_, SIGKILL); }

void PulseServer::stop() { endChild(pid_, SIGTERM); }

bool PulseServer::startRecording(double patienceSeconds) {
  stopRecording();
  const std::string program = findInPath("parec");
  int pipeFds[2];
  if (program.empty() || pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = Recording{};
    recording_.sampleRate = MonitorRate;
  }
  Environment environment(environmentFor(controlPath()));
  recorderPid_ = spawn({program, "--raw", "--format=float32le", "--channels=2",
                        "--rate=" + std::to_string(MonitorRate),
                        "--latency-msec=" + std::to_string(RecorderLatencyMs),
                        "--device=" + std::string(SinkName) + ".monitor"},
                       environment.get(), pipeFds[1], dir_.file("recorder.stderr"));
  close(pipeFds[1]);
  if (recorderPid_ < 0) {
    close(pipeFds[0]);
    return false;
  }
  // Ahead of a busy processor's other work where allowed, so that the recording keeps up.
  setpriority(PRIO_PROCESS, static_cast<id_t>(recorderPid_), RecorderNice);
  recorderFd_ = pipeFds[0];
  reader_ = std::thread([this] { readRecorder(recorderFd_); });
  // The monitor of a running null sink never stops: its first frames say the recorder is in.
  const SteadyTime started = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (recording_.frames() > 0) return true;
    }
    if (secondsSince(started) > patienceSeconds) {
      stopRecording();
      return false;
    }
    std::this_thread::sleep_for(PollStep);
  }
}

void PulseServer::readRecorder(int fd) {
  std::vector<char> partial;  // bytes of a frame cut between two reads
  for (;;) {
    char buffer[16384];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    const SteadyTime now = std::chrono::steady_clock::now();
    partial.insert(partial.end(), buffer, buffer + n);
    const size_t frameBytes = 2 * sizeof(float);
    const size_t whole = partial.size() / frameBytes;
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t f = 0; f < whole; ++f) {
      float s[2];
      std::memcpy(s, &partial[f * frameBytes], frameBytes);
      recording_.left.push_back(s[0]);
      recording_.right.push_back(s[1]);
    }
    partial.erase(partial.begin(), partial.begin() + whole * frameBytes);
    if (whole > 0) recording_.arrivals.emplace_back(recording_.frames(), now);
  }
}

void PulseServer::stopRecording() {
  endChild(recorderPid_, SIGTERM);
  if (reader_.joinable()) reader_.join();
  if (recorderFd_ >= 0) close(recorderFd_);
  recorderFd_ = -1;
}

Recording PulseServer::recording() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recording_;
}

std::string PulseServer::log() const {
  std::ifstream in(dir_.file("server.log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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
