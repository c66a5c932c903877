// A real sound server of a test's own, PulseAudio or PipeWire with its PulseAudio front, in a
// temporary runtime folder with one null sink, and recorders of the sinks' monitors: what a
// player's desktop would have heard, with the time each frame was heard.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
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
  // When `frame` was heard, told by the blocks that reached us soon after it.
  SteadyTime firstFrameTime() const;
  SteadyTime timeOf(size_t frame) const;
  // The first frame heard at `time` or later (frames() when none yet).
  size_t frameAt(SteadyTime time) const;
};

// Where `hz` starts at or after frame `from` in the left plus right mix: the first frame of
// the first sound of that tone with a power of at least `minPower` (a full-scale sine gives
// 0.25 on one side, 1 on both), to a few milliseconds; frames() when it never sounds.
size_t toneOnset(const Recording& recording, double hz, size_t from, double minPower);

// The two servers a Debian desktop plays on. Clients of either speak PulseAudio's protocol:
// PipeWire answers it through pipewire-pulse, a process of its own beside the server.
enum class ServerKind { PulseAudio, PipeWire };

const char* serverName(ServerKind kind);  // "PulseAudio", "PipeWire": fit for a test's name
// How a test's parameter is shown: its name.
inline void PrintTo(ServerKind kind, std::ostream* os) { *os << serverName(kind); }

// Both servers.
const std::vector<ServerKind>& everyServer();

class PulseServer {
 public:
  PulseServer() : PulseServer(ServerKind::PulseAudio) {}
  explicit PulseServer(ServerKind kind);
  ~PulseServer();  // stops the recorders and the server, removes the folder
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // Whether this machine can run the server at all; when not, `why` says what is missing.
  static bool installed(std::string& why) { return installed(ServerKind::PulseAudio, why); }
  static bool installed(ServerKind kind, std::string& why);
  // Whether ALSA's default device leads to a server of `kind` once it runs: the route a game
  // started before its server takes, since OpenAL Soft looks for PulseAudio once per process.
  // When not, `why` names the file and the package that holds it.
  static bool alsaRouteInstalled(ServerKind kind, std::string& why);
  ServerKind kind() const { return kind_; }

  struct Options {
    // Logs every underrun of a client's stream, among much else (see underruns()).
    bool debugLog = false;
    // The latency the recorders ask, in ms. On PipeWire it is also a vote for the graph's
    // quantum, which the smallest vote takes: one longer than the game's leaves the quantum to
    // the game.
    int recorderLatencyMs = 10;
    // PulseAudio only: PipeWire keeps its own priorities.
    bool realTime = true;  // the mixing thread at a real-time priority, where granted
    // Only the harness's own socket answers (for the recorder) until openToClients().
    bool clientsLater = false;
    // PulseAudio only: the first null sink's rate in Hz, mixed in floats so that nothing
    // beyond full scale is clipped away, and recorded at that rate; 0 for the server's default
    // rate (44.1 kHz) in its default format.
    int sinkRate = 0;
  };
  // Starts the server and waits until its socket answers: on PipeWire, what is not running of
  // pipewire, its session manager and its null sink, and pipewire-pulse.
  bool start(const Options& options, double patienceSeconds = 5);
  bool start() { return start(Options{}); }
  // Opens the clients' socket of a server started with clientsLater; true once it answers.
  // What the recorder hears from then on is all the clients' doing.
  bool openToClients(double patienceSeconds = 5);
  // Ends the server at once, as a crash would; its clients are cut off. On PipeWire, pipewire
  // itself and its session manager (bound to it on a desktop): pipewire-pulse lives on, as it
  // does there, cuts its clients off, and serves them again once start() brings pipewire back.
  void kill();
  // Ends at once only what answers the clients: pipewire-pulse on PipeWire, whose sinks and
  // recorders live on; the whole server on PulseAudio.
  void killPulseFront();
  // Asks the server to end and waits for it.
  void stop();
  bool running() const { return pid_ > 0 && (kind_ == ServerKind::PulseAudio || frontPid_ > 0); }

  // The variables a client needs to find this server and only this one.
  std::vector<std::pair<std::string, std::string>> clientEnvironment() const;
  // Sets them in this process too, for clients started from it.
  void exportEnvironment() const;
  // Exports them and leaves OpenAL Soft in this process the PulseAudio driver alone, with no
  // configuration file: the layer's next init plays on this server. Call before init.
  void exportForOpenAl() const;

  // Records the monitor from now on (a fresh recording each time); false when the recorder
  // could not connect. A killed server ends the recording; on PipeWire, killPulseFront does
  // not, as the recorder speaks PipeWire's own protocol.
  bool startRecording(double patienceSeconds = 5);
  void stopRecording();
  // A copy of what was recorded so far.
  Recording recording() const;

  // The first null sink's name, the default one.
  static constexpr const char* FirstSink = "dedale_test";
  // Another null sink, `name`, beside the first one, which stays the default; false when the
  // server refused it. It lasts as long as the server.
  bool addSink(const std::string& name);
  // The same for the monitor of a sink added with addSink.
  bool startRecording(const std::string& sink, double patienceSeconds = 5);
  Recording recording(const std::string& sink) const;
  // Moves every playback stream to `sink`, as a desktop's sound settings do; false with the
  // server's answer in `why` when one did not move.
  bool moveStreamsTo(const std::string& sink, std::string& why);

  // What the server says of its streams and where they play, for a failure's message:
  // PipeWire's links, or PulseAudio's playback streams.
  std::string streamsReport();
  // The server's log so far (its own file).
  std::string log() const;
  // Lines of the log that contain `text`.
  int countLogLines(const std::string& text) const;
  // How often a client's stream ran dry so far, from a debugLog server's log.
  int underruns() const;

  const std::string& folder() const { return dir_.path(); }
  // The clients' socket.
  std::string socketPath() const {
    return dir_.file(kind_ == ServerKind::PulseAudio ? "native" : "pulse/native");
  }

 private:
  // A recorder of one sink's monitor: its process, the pipe it writes to, and what it wrote.
  struct Recorder {
    pid_t pid = -1;
    int fd = -1;
    std::thread reader;
    mutable std::mutex mutex;
    Recording recording;  // guarded by mutex
  };

  ServerKind kind_;
  TempDir dir_;
  pid_t pid_ = -1;         // pulseaudio, or pipewire
  pid_t busPid_ = -1;      // PipeWire: the session bus its session manager wants
  pid_t sessionPid_ = -1;  // PipeWire: wireplumber, which links the streams to the sinks
  pid_t frontPid_ = -1;    // PipeWire: pipewire-pulse
  bool debugLog_ = false;  // pipewire-pulse logs what the server does with its clients' streams
  int recorderLatencyMs_ = 10;
  int sinkRate_ = 0;  // PulseAudio: the first sink's own rate, 0 for the default
  std::map<std::string, std::unique_ptr<Recorder>> recorders_;  // by sink

  static void readRecorder(Recorder& recorder);
  bool record(const std::string& sink, double patienceSeconds);
  bool recordOnce(const std::string& sink, double patienceSeconds);
  void stopRecorder(const std::string& sink);
  void stopRecorders();
  std::string controlPath() const { return dir_.file("control"); }  // the harness's own socket
  std::vector<std::pair<std::string, std::string>> environmentFor(const std::string& socket) const;
  std::vector<std::pair<std::string, std::string>> pipeWireEnvironment() const;
  std::string clientSocketModule() const;
  bool waitForSocket(pid_t& pid, const std::string& path, double patienceSeconds);
  bool startPulseAudio(const Options& options, double patienceSeconds);
  bool startPipeWire(const Options& options, double patienceSeconds);
  bool startPulseFront(double patienceSeconds);
  bool makeSink(const std::string& name, bool isDefault);
  bool runTool(const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& environment,
               const std::string& errorFile);
};

}  // namespace testing_support
