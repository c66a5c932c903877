// The layer's stream on the desktop's sound server: in PipeWire's own protocol where PipeWire
// serves the desktop, which then hears it a quantum after its render at a fraction of the cost,
// else through libpulse (PulseAudio, or PipeWire where its own protocol is out of reach).
#pragma once

#include <string>

#include "audio/server/output_route.h"
#include "audio/server/pipewire_sink.h"
#include "audio/server/pulse_sink.h"
#include "audio/server/thread_priority.h"

namespace audio::detail {

// The stream on whichever protocol was chosen, asked through the sinks' one contract.
class ServerStream {
 public:
  // How long an opening waits for the server's answers, at each of its steps.
  static constexpr int PatienceSeconds = PulseSink::PatienceSeconds;

  ServerStream() = default;
  ServerStream(const ServerStream&) = delete;
  ServerStream& operator=(const ServerStream&) = delete;

  // Reaches PipeWire itself, else asks the server PulseAudio's clients reach what it is (see
  // ServerStream::open), then starts a stream at the server's rate that is heard about
  // `latencySeconds` after its render, named `streamName` under `applicationName`. Ok,
  // ErrOutputDevice when there is no server, ErrOutputTimeout when one took the connection and
  // never answered; nothing is left open on failure.
  int open(const std::string& streamName, const std::string& applicationName, double latencySeconds,
           RenderCallback render, void* context);
  void close();
  bool isOpen() const { return sink_ != nullptr; }
  ServerProtocol protocol() const { return protocol_; }
  // The stream that plays; only while isOpen().
  const ServerSink& sink() const { return *sink_; }

 private:
  int openPulse(const std::string& streamName, int rate, double latencySeconds,
                RenderCallback render, void* context);

  PulseSink pulse_;
  PipeWireSink pipeWire_;
  ServerSink* sink_ = nullptr;  // the one of the two that plays, or none
  ServerProtocol protocol_ = ServerProtocol::None;
};

}  // namespace audio::detail
