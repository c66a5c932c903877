// A real speech-dispatcher of a test's own: its runtime folder, socket and configuration in a
// temporary folder, an output module that writes the text it is given to a file instead of
// sounding it, and a log at the level that records every message the server receives.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

// One message as the server received it: its text and its SSIP priority (1 important,
// 2 message, 3 text, 4 notification, 5 progress).
struct ReceivedMessage {
  std::string text;
  int priority = 0;
};

// A message the module spoke: when it started and ended, on the calendar clock (seconds since
// the epoch), as a voice that takes its time would.
struct SpokenSpan {
  std::string text;
  double start = 0;
  double end = 0;
};

class SpeechServer {
 public:
  SpeechServer() = default;
  ~SpeechServer();  // ends the server and its module
  SpeechServer(const SpeechServer&) = delete;
  SpeechServer& operator=(const SpeechServer&) = delete;

  // Whether this machine can run the server; when not, `why` names the Debian package.
  static bool installed(std::string& why);

  // Starts the server and waits until its socket answers. With `bytesPerSecond` the module
  // takes as long to "say" a message as a voice saying that many bytes of it a second, and
  // spoken() tells when; a newer message that cuts it short ends it.
  bool start(double patienceSeconds = 10, double bytesPerSecond = 0);
  // Instead of start(): the variables for a client that starts this server itself, through
  // SPEECHD_CMD, with the arguments it adds; the server lives in a group of its own, which
  // kill() ends.
  std::vector<std::pair<std::string, std::string>> spawnEnvironment() const;
  // SPEECHD_ADDRESS for a client of this server and no other.
  std::string address() const { return "unix_socket:" + dir_.file("speechd.sock"); }
  // The variables a client needs: the address, and no way to start another server.
  std::vector<std::pair<std::string, std::string>> clientEnvironment() const;

  // Every message received so far, in the order received.
  std::vector<ReceivedMessage> received() const;
  // What a module started with a speaking rate has said so far, in order.
  std::vector<SpokenSpan> spoken() const;
  // Waits until at least `count` messages have come; false after `seconds`.
  bool waitForMessages(size_t count, double seconds) const;

  void kill();    // ends the server at once, as a crash would
  void pause();   // stops it (SIGSTOP): its socket is there, nothing answers
  void resume();  // SIGCONT

 private:
  void writeConfiguration(double bytesPerSecond) const;
  std::vector<std::string> ownArguments() const;    // the server's folders and log level
  std::vector<std::string> ownEnvironment() const;  // "NAME=value": its home and runtime folder

  TempDir dir_;
  pid_t pid_ = -1;  // also the id of the process group of the server and its module
};

}  // namespace testing_support
