// What the tests' private servers share to start: a server started with its output in a log and
// an environment of its own, whether a Unix socket answers yet, and the wait for a started
// server's socket, which ends early when the server has exited.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

// This process's environment with each of `entries` ("NAME=value") in place of its own value.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& entries) {
  std::vector<std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& own : entries) {
      replaced = replaced || entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0;
    }
    if (!replaced) all.push_back(entry);
  }
  all.insert(all.end(), entries.begin(), entries.end());
  return all;
}

enum class LogStart { Appended, Emptied };  // what a started server's log keeps of before
struct ServerStart {
  std::string log;  // standard output and error
  LogStart logStart = LogStart::Appended;
  bool ownGroup = false;  // a process group of its own, so that what it starts ends with it
};

// Starts `args` (args[0] a path) with no input, in `environment`; the child's id, or -1.
inline pid_t startServer(std::vector<std::string> args, std::vector<std::string> environment,
                         const ServerStart& how) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int mode = how.logStart == LogStart::Appended ? O_APPEND : O_TRUNC;
  posix_spawn_file_actions_addopen(&actions, 1, how.log.c_str(), O_WRONLY | O_CREAT | mode, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (how.ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? pid : -1;
}

// Whether something accepts a connection on the Unix socket at `path`.
inline bool socketAnswers(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered;
}

enum class SocketWait { Answered, Exited, TimedOut };

// Waits until the socket at `path` answers, looking every `pollStep`. Exited: the child `pid`
// ended first (it is reaped); TimedOut: it still runs after `patienceSeconds`.
inline SocketWait waitForSocket(pid_t pid, const std::string& path, double patienceSeconds,
                                std::chrono::milliseconds pollStep) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(patienceSeconds));
  while (!socketAnswers(path)) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return SocketWait::Exited;
    if (std::chrono::steady_clock::now() > deadline) return SocketWait::TimedOut;
    std::this_thread::sleep_for(pollStep);
  }
  return SocketWait::Answered;
}

}  // namespace testing_support
