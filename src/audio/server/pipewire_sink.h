// A playback stream on PipeWire, in PipeWire's own protocol, loaded when first opened: each
// cycle of the server's graph asks for a quantum of frames and a render call gives them, on
// PipeWire's real-time thread. For a mix rendered by the layer's own loopback mixer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/server/server_sink.h"

namespace audio::detail {

struct PipeWireStreamState;

// What PipeWire's registry tells of the desktop's audio when the sink connects.
struct PipeWireGraph {
  // Nodes of the class "Audio/Sink": PipeWire plays the desktop's sound, not merely its
  // screen's video beside a PulseAudio.
  int audioSinks = 0;
  int rate = 0;  // Hz: the graph's clock (its forced rate, else its default), 0 when unsaid
};

// Where PipeWire's client library looks for the server's socket, in its order, given
// PIPEWIRE_REMOTE, PIPEWIRE_RUNTIME_DIR, XDG_RUNTIME_DIR and USERPROFILE (null when unset):
// an absolute remote as it is, else the remote (pipewire-0 by default) in the first runtime
// folder set, then in the system's.
std::vector<std::string> pipeWireSocketPaths(const char* remote, const char* runtimeDir,
                                             const char* xdgRuntimeDir, const char* userProfile);

// Turns libpipewire's own log off for the rest of the process where no socket of PipeWire's is
// there, unless the user set its level (PIPEWIRE_DEBUG): OpenAL Soft's PipeWire driver looks
// for a server at its start, and libpipewire would tell the player's screen why it found none.
// Loads libpipewire where it is installed, and keeps it. Call it before OpenAL Soft's first
// device.
void quietPipeWireWhereAbsent();

class PipeWireSink final : public ServerSink {
 public:
  // How long an opening waits for the server's answers in all, as for libpulse's stream.
  static constexpr int PatienceSeconds = 5;

  PipeWireSink();
  ~PipeWireSink() override;  // closes
  PipeWireSink(const PipeWireSink&) = delete;
  PipeWireSink& operator=(const PipeWireSink&) = delete;

  // Connects, as `applicationName`, to the PipeWire server the environment names and waits
  // for its core's first answer: Ok, or ErrOutputDevice when libpipewire or the server is
  // missing, or what answers on its socket is no PipeWire (nothing within a bounded time,
  // garbage). libpipewire is not even loaded where no socket of PipeWire's is there: it would
  // complain on stderr of a server it cannot find. The registry's sinks and the graph's rate
  // are read within the same patience.
  int connect(const std::string& applicationName);
  // What the registry told at connect(); all zero when not connected.
  PipeWireGraph graph() const;
  // Starts a stream of `rate` Hz named `mediaName` on the server connected, linked by the
  // session manager to the default sink, heard about `latencySeconds` after its render: the
  // graph is asked for quanta of half that, which PipeWire rounds down to a power of two. Ok
  // once the graph runs it; ErrOutputDevice when the server refused it or had no sink for it,
  // ErrOutputTimeout when it did not answer within PatienceSeconds: the connection is closed
  // then.
  int start(const std::string& mediaName, int rate, double latencySeconds, RenderCallback render,
            void* context);
  bool isOpen() const;  // started
  // The contract's calls; requestSeconds is the quantum the graph ran in at its last cycle, an
  // underflow a cycle of the graph gone by while the stream still rendered (the quantum asked
  // grows), the latency the delay to the sink, and the thread's priority is asked at the data
  // thread's first cycle.
  void close() override;
  bool connected() const override;
  int rate() const override;
  double requestSeconds() const override;
  double latency() const override;
  int underflows() const override;
  ThreadPriority threadPriority() const override;

 private:
  std::unique_ptr<PipeWireStreamState> state_;
};

}  // namespace audio::detail
