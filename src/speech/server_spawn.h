// Starting the player's own speech-dispatcher when none answers, as its client library does:
// `speech-dispatcher --spawn` (SPEECHD_CMD names another program) with the socket the game
// looks for, which starts the server, unless the player's configuration forbids it, and
// returns. The server outlives the game, so it gets the environment the player started the
// game with, no terminal, and a process group and signal settings of its own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "speech/speech_address.h"

namespace speech {

constexpr const char* DefaultServerCommand = "speech-dispatcher";  // looked for in PATH

class ServerSpawn {
 public:
  enum class State {
    Running,  // the command has not returned yet
    Started,  // it returned success: the server is up, or on its way
    Failed,   // it could not be run, or it refused
  };

  ServerSpawn() = default;
  ~ServerSpawn();  // reaps the command if it has returned; one that hangs is left to the system
  ServerSpawn(const ServerSpawn&) = delete;
  ServerSpawn& operator=(const ServerSpawn&) = delete;

  // Runs `command` for `address` in `environment` ("NAME=value" entries); false when it could
  // not be run at all.
  bool start(const std::string& command, const SpeechAddress& address,
             std::vector<std::string> environment);
  // Whether the command has returned, and how; never waits.
  State state();

 private:
  pid_t pid_ = -1;
  State state_ = State::Failed;
};

}  // namespace speech
