// What the tests' private servers share to start: whether a Unix socket answers yet, and the
// wait for a started server's socket, which ends early when the server has exited.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace testing_support {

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
