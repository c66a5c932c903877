// A real PulseAudio server of a test's own, in a temporary runtime folder with one null sink,
// and a recorder of that sink's monitor: what a player's desktop would have heard, with the
// time each frame was heard.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

using SteadyTime = std::chrono::steady_clock::time_point;

// What the monitor carried: stereo frames, and when they reached us.
struct Recording {
  int sampleRate = 0;
  std::vector<float> left, right;
  // After each block read from the recorder: the frames received so far, and when.
  std::vector<std::pair<size_t, SteadyTime>> arrivals;

  size_t frames() const { return left.size(); }
  // When `frame` was heard. The monitor runs on this machine's clock, so one time for the
  // first frame places them all.
  SteadyTime firstFrameTime() const;
  SteadyTime timeOf(size_t frame) const;
  // The first frame heard at `time` or later (frames() when none yet).
  size_t frameAt(SteadyTime time) const;
};

// Where `hz` starts at or after frame `from` in the left plus right mix: the first frame of
// the first sound of that tone with a power of at least `minPower` (a full-scale sine gives
// 0.25 on one side, 1 on both), to a few milliseconds; frames() when it never sounds.
size_t toneOnset(const Recording& recording, double hz, size_t from, double minPower);

class PulseServer {
 public:
  PulseServer();
  ~PulseServer();  // stops the recorder and the server, removes the folder
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // Whether this machine can run the server at all; when not, `why` says what is missing.
  static bool installed(std::string& why);

  struct Options {
    bool debugLog = false;  // logs every underrun of a client's stream, among much else
    bool realTime = true;   // the mixing thread at a real-time priority, where granted
    // Only the harness's own socket answers (for the recorder) until openToClients().
    bool clientsLater = false;
  };
  // Starts the server and waits until its socket answers.
  bool start(const Options& options, double patienceSeconds = 5);
  bool start() { return start(Options{}); }
  // Opens the clients' socket of a server started with clientsLater; true once it answers.
  // What the recorder hears from then on is all the clients' doing.
  bool openToClients(double patienceSeconds = 5);
  // Ends the server at once, as a crash would; its clients are cut off.
  void kill();
  // Asks the server to end and waits for it.
  void stop();
  bool running() const { return pid_ > 0; }

  // The variables a client needs to find this server and only this one.
  std::vector<std::pair<std::string, std::string>> clientEnvironment() const;
  // Sets them in this process too, for clients started from it.
  void exportEnvironment() const;
  // Exports them and leaves OpenAL Soft in this process the PulseAudio driver alone, with no
  // configuration file: the layer's next init plays on this server. Call before init.
  void exportForOpenAl() const;

  // Records the monitor from now on (a fresh recording each time); false when the recorder
  // could not connect. A killed server ends the recording.
  bool startRecording(double patienceSeconds = 5);
  void stopRecording();
  // A copy of what was recorded so far.
  Recording recording() const;

  // The server's log so far (its own file).
  std::string log() const;
  // Lines of the log that contain `text`.
  int countLogLines(const std::string& text) const;

  const std::string& folder() const { return dir_.path(); }
  std::string socketPath() const { return dir_.file("native"); }  // the clients' socket

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  pid_t recorderPid_ = -1;
  int recorderFd_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  Recording recording_;

  void readRecorder(int fd);
  std::string controlPath() const { return dir_.file("control"); }  // the harness's own socket
  std::vector<std::pair<std::string, std::string>> environmentFor(const std::string& socket) const;
  std::string clientSocketModule() const;
  bool waitForSocket(const std::string& path, double patienceSeconds);
};

}  // namespace testing_support
