// A playback stream on the desktop's sound server (PulseAudio, or PipeWire through
// pipewire-pulse) written by libpulse itself, loaded when first opened: the server asks for
// frames, a render call gives them. For a mix rendered by the layer's own loopback mixer.
#pragma once

#include <memory>
#include <string>

#include "audio/server/server_sink.h"

namespace audio::detail {

struct PulseLibrary;
struct PulseStreamState;

// What the desktop's server is: told by PipeWire's own registry where PipeWire is reached and
// has a sink, else by the server that PulseAudio's clients reach (askServer).
struct PulseServerFacts {
  int rate = 0;  // Hz: PipeWire's graph's; from libpulse, its default sink's, else its default
  // PipeWire plays the desktop's sound: a sink in its registry, or pipewire-pulse answering
  // PulseAudio's clients.
  bool onPipeWire = false;
};

class PulseSink final : public ServerSink {
 public:
  PulseSink();
  ~PulseSink() override;  // closes
  PulseSink(const PulseSink&) = delete;
  PulseSink& operator=(const PulseSink&) = delete;

  // How long an opening waits for the server's answers in all. A running server answers in
  // milliseconds; one that took the connection and never answers (stopped, or stuck) would
  // otherwise keep the game waiting for libpulse's own 30 s, and again for each driver after.
  static constexpr int PatienceSeconds = 5;

  // Connects to the server the environment names and starts a stream of `rate` Hz (0: the
  // rate of the server's default sink, which spares it a resampling) that the server keeps about
  // `latencySeconds` ahead of what is heard, fed from `render`. Ok, or ErrOutputDevice when
  // libpulse or the server is missing, ErrOutputTimeout when the server did not answer within
  // PatienceSeconds (nothing is left open then).
  int open(const std::string& streamName, int rate, double latencySeconds, RenderCallback render,
           void* context);
  // Connects to the same server only to ask what it is, and leaves: the same results as open().
  static int askServer(PulseServerFacts& facts);
  bool isOpen() const;
  // The contract's calls; requestSeconds is the least the server asks for at a time, and a
  // refused stream is no longer connected.
  void close() override;
  bool connected() const override;
  int rate() const override;
  double requestSeconds() const override;
  double latency() const override;
  int underflows() const override;  // the buffer grows
  ThreadPriority threadPriority() const override;
  double bufferSeconds() const;  // the buffer length the server keeps for the stream now
  // Whether the thread's priority answer came, or none will.
  bool prioritySettled() const;

 private:
  std::unique_ptr<PulseStreamState> state_;
};

}  // namespace audio::detail
