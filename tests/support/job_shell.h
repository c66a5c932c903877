// A player's shell with job control for the tests: an interactive bash leading a session on a
// pseudo-terminal of its own, the commands typed at it and what it prints read back, and the
// state of a job's process as the kernel tells it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace testing_support {

inline long long monotonicMs() {
  timespec ts = {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// In a child: a session of its own, with the terminal's slave side as its controlling
// terminal and its standard streams.
inline void leadSessionOn(int slave) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  if (slave > 2) ::close(slave);
}

// Reads from the terminal's master side into `output`, carriage returns left out, until
// `text` stands in it at or after `from`; false when `timeoutMs` or the end comes first.
inline bool readUntil(int master, const std::string& text, size_t from, std::string& output,
                      int timeoutMs) {
  const long long deadline = monotonicMs() + timeoutMs;
  while (output.find(text, from) == std::string::npos) {
    const long long left = deadline - monotonicMs();
    if (left <= 0) return false;
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\r') output += buffer[i];
    }
  }
  return true;
}

// The third field of /proc/PID/stat: "S" sleeping, "T" stopped...
inline std::string processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 0; i < 3 && stat >> field; ++i) {
  }
  return field;
}

// Ended: a zombie ("Z"), dead while its parent reaps it ("X"), or gone.
inline bool endedState(const std::string& state) {
  return state.empty() || state == "Z" || state == "X";
}

// Waits until `pid` has ended, for up to `timeoutMs`; its last state (see endedState()).
inline std::string waitUntilEnded(pid_t pid, int timeoutMs) {
  const long long deadline = monotonicMs() + timeoutMs;
  std::string state = processState(pid);
  while (!endedState(state) && monotonicMs() < deadline) {
    usleep(1000);
    state = processState(pid);
  }
  return state;
}

// An interactive bash on a pseudo-terminal of its own, as a player's shell with job control.
class JobShell {
 public:
  explicit JobShell(int replyTimeoutMs = 5000) : replyTimeoutMs_(replyTimeoutMs) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(master_);
      leadSessionOn(slave_);
      setenv("TERM", "dumb", 1);
      execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(slave_);
    slave_ = -1;
  }
  ~JobShell() {
    if (jobPid_ > 0) kill(jobPid_, SIGKILL);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  JobShell(const JobShell&) = delete;
  JobShell& operator=(const JobShell&) = delete;

  bool started() const { return pid_ > 0; }
  void type(const std::string& bytes) {
    if (::write(master_, bytes.data(), bytes.size()) < 0) return;
  }
  // What `command` prints, on one line, once the shell has run it; false when it has not
  // within the timeout. The line ends with a marker that the echo of the typed line lacks.
  bool run(const std::string& command, std::string& printed) {
    const std::string marker = "=0done" + std::to_string(++commands_) + "\n";
    type("echo \"$(" + command + ")=$((0))done" + std::to_string(commands_) + "\"\n");
    if (!waitFor(marker)) return false;
    const size_t end = seen_ - marker.size();
    const size_t lineStart = output_.rfind('\n', end - 1);
    printed = output_.substr(lineStart + 1, end - lineStart - 1);
    return true;
  }
  // Waits for `text` after what was waited for last.
  bool waitFor(const std::string& text) {
    if (!readUntil(master_, text, seen_, output_, replyTimeoutMs_)) return false;
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }
  const std::string& output() const { return output_; }
  // The process of job 1 once the kernel shows it stopped, also killed with the shell; -1 when
  // the shell names none, or when it is not stopped within the timeout.
  pid_t stoppedJob() {
    std::string printed;
    pid_t pid = 0;
    if (!run("jobs -p %1", printed) || std::sscanf(printed.c_str(), "%d", &pid) != 1) return -1;
    setJob(pid);
    const long long deadline = monotonicMs() + replyTimeoutMs_;
    while (processState(pid) != "T" && monotonicMs() < deadline) usleep(1000);
    return processState(pid) == "T" ? pid : -1;
  }
  // The job's process, killed with the shell if it is still there.
  void setJob(pid_t pid) { jobPid_ = pid; }

 private:
  int replyTimeoutMs_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  pid_t jobPid_ = -1;
  int commands_ = 0;
  size_t seen_ = 0;
  std::string output_;
};

}  // namespace testing_support
