// What every stream on a desktop sound server offers the layer once it plays, whichever
// protocol it speaks: one implementation per protocol (pulse_sink.h, pipewire_sink.h).
#pragma once

#include "audio/server/thread_priority.h"

namespace audio::detail {

// Fills `frames` interleaved stereo float frames of the mix; called on the sink's render
// thread (libpulse's, or PipeWire's data thread), never on the game's.
using RenderCallback = void (*)(void* context, float* stereo, int frames);

// A stream that plays: its questions and its end. How each one connects and starts differs
// with its server, and stays with its own class.
class ServerSink {
 public:
  virtual ~ServerSink() = default;

  virtual void close() = 0;
  // False once the server went away or ended the stream.
  virtual bool connected() const = 0;
  virtual int rate() const = 0;  // Hz
  // How far apart two renders may be, in seconds.
  virtual double requestSeconds() const = 0;
  // What the server says of the delay from a render to the ear now, in seconds (0 when
  // unknown).
  virtual double latency() const = 0;
  // How often the stream ran dry since it started; each time the buffer or the quantum asked
  // grows (see stream_buffer.h), and shrinks back when the stream stays calm.
  virtual int underflows() const = 0;
  // The priority that the render thread got since the stream started (see thread_priority.h):
  // asked without holding up the start, so the ordinary one until the answer came.
  virtual ThreadPriority threadPriority() const = 0;
};

}  // namespace audio::detail
