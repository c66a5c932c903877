// A playback stream on the desktop's sound server (PulseAudio, or PipeWire through
// pipewire-pulse) written by libpulse itself, loaded when first opened: the server asks for
// frames, a render call gives them. For a mix rendered by the layer's own loopback mixer.
#pragma once

#include <memory>
#include <string>

#include "audio/server/thread_priority.h"

namespace audio::detail {

struct PulseLibrary;
struct PulseStreamState;

// What the server that the environment names says of itself.
struct PulseServerFacts {
  int rate = 0;             // Hz: its default sink's, else its own default
  bool onPipeWire = false;  // PipeWire's server for PulseAudio's clients (pipewire-pulse)
};

class PulseSink {
 public:
  // Fills `frames` interleaved stereo float frames; called on the sink's own thread.
  using Render = void (*)(void* context, float* stereo, int frames);

  PulseSink();
  ~PulseSink();  // closes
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
  int open(const std::string& streamName, int rate, double latencySeconds, Render render,
           void* context);
  // Connects to the same server only to ask what it is, and leaves: the same results as open().
  static int askServer(PulseServerFacts& facts);
  void close();
  bool isOpen() const;
  // False once the server went away or refused the stream.
  bool connected() const;
  int rate() const;  // Hz
  // The least the server asks for at a time, in seconds: how far apart two renders may be.
  double requestSeconds() const;
  // How often the stream ran dry since it opened. Each time, the buffer grows (see
  // stream_buffer.h); it shrinks back to the length asked when the stream stays calm.
  int underflows() const;
  double bufferSeconds() const;  // the buffer length the server keeps for the stream now
  // What the server says of the stream's latency now, in seconds (0 when unknown).
  double latency() const;
  // The priority that the sink's thread got since it opened (see thread_priority.h): asked
  // without holding up the opening, so the ordinary one until the answer came.
  ThreadPriority threadPriority() const;
  // Whether that answer came, or none will.
  bool prioritySettled() const;

 private:
  std::unique_ptr<PulseStreamState> state_;
};

}  // namespace audio::detail
