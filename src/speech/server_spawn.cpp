#include "speech/server_spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

namespace speech {

namespace {

constexpr int FirstUnsharedFd = 3;  // the command gets no descriptor of the game's past these

std::vector<std::string> arguments(const std::string& command, const SpeechAddress& address) {
  if (address.kind == SpeechAddress::Kind::InetSocket) {
    return {command,       "--spawn", "--communication-method",
            "inet_socket", "--port",  std::to_string(address.port)};
  }
  return {command,       "--spawn",       "--communication-method",
          "unix_socket", "--socket-path", address.path};
}

}  // namespace

ServerSpawn::~ServerSpawn() {
  if (pid_ > 0) state();
}

bool ServerSpawn::start(const std::string& command, const SpeechAddress& address,
                        std::vector<std::string> environment) {
  std::vector<std::string> args = arguments(command, address);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // Its output would land among the game's lines: the game tells a failure its own way.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, FirstUnsharedFd);
  // No signal blocked or ignored as the game's threads have them, and a group of its own, so
  // that the terminal's Ctrl-C and job control, meant for the game, never reach it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    state_ = State::Failed;
    return false;
  }
  pid_ = pid;
  state_ = State::Running;
  return true;
}

ServerSpawn::State ServerSpawn::state() {
  if (pid_ <= 0) return state_;
  int status = 0;
  const pid_t got = waitpid(pid_, &status, WNOHANG);
  if (got == 0) return State::Running;
  if (got == pid_) {
    state_ = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? State::Started : State::Failed;
  } else {
    // Reaped elsewhere (SIGCHLD ignored): how it ended is unknown, the socket will tell.
    state_ = State::Started;
  }
  pid_ = -1;
  return state_;
}

}  // namespace speech
