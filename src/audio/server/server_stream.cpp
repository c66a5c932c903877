#include "audio/server/server_stream.h"

#include <cstdlib>

#include "audio/audio.h"
#include "audio/server/stream_names.h"

namespace audio::detail {

int ServerStream::open(const std::string& streamName, const std::string& applicationName,
                       double latencySeconds, RenderCallback render, void* context) {
  close();
  if (render == nullptr || !(latencySeconds > 0)) return ErrInvalidParam;
  const char* pulseServer = std::getenv("PULSE_SERVER");
  const bool userNamed = userNamedTheStream();
  // PipeWire is reached first wherever its protocol may be spoken: where it plays the desktop's
  // sound (a sink of its own) and tells its graph's rate, PulseAudio's clients are not asked.
  const PulseServerFacts ifPipeWire{0, true};
  if (protocolFor(ifPipeWire, pulseServer, userNamed) == ServerProtocol::PipeWire &&
      pipeWire_.connect(applicationName) == Ok) {
    const PipeWireGraph graph = pipeWire_.graph();
    PulseServerFacts facts{graph.rate, graph.audioSinks > 0};
    // No sink: a PipeWire that has just started, its session manager still to come, or one
    // beside a PulseAudio for the screen's video alone. The server PulseAudio's clients reach
    // tells which, as it does a rate the graph did not.
    if (!facts.onPipeWire || facts.rate <= 0) {
      const int asked = PulseSink::askServer(facts);
      if (asked != Ok) {
        pipeWire_.close();
        return asked;
      }
    }
    if (protocolFor(facts, pulseServer, userNamed) == ServerProtocol::PipeWire) {
      const int started = pipeWire_.start(streamName, facts.rate, latencySeconds, render, context);
      if (started == Ok) {
        protocol_ = ServerProtocol::PipeWire;
        sink_ = &pipeWire_;
      }
      return started;
    }
    pipeWire_.close();
    return openPulse(streamName, facts.rate, latencySeconds, render, context);
  }
  PulseServerFacts facts;
  const int asked = PulseSink::askServer(facts);
  if (asked != Ok) return asked;
  return openPulse(streamName, facts.rate, latencySeconds, render, context);
}

int ServerStream::openPulse(const std::string& streamName, int rate, double latencySeconds,
                            RenderCallback render, void* context) {
  const int opened = pulse_.open(streamName, rate, latencySeconds, render, context);
  if (opened != Ok) return opened;
  protocol_ = ServerProtocol::Pulse;
  sink_ = &pulse_;
  return Ok;
}

void ServerStream::close() {
  pipeWire_.close();
  pulse_.close();
  protocol_ = ServerProtocol::None;
  sink_ = nullptr;
}

}  // namespace audio::detail
