#include "audio/server/server_stream.h"

#include <cstdlib>
#include <cstring>

#include "audio/audio.h"
#include "audio/server/stream_names.h"

namespace audio::detail {

ServerProtocol protocolFor(const PulseServerFacts& facts, const char* pulseServer,
                           bool userNamedTheStream) {
  if (!facts.onPipeWire || userNamedTheStream) return ServerProtocol::Pulse;
  // Unset, or this machine's own sockets, the way libpulse writes them: "unix:PATH" or a path.
  const bool local = pulseServer == nullptr || pulseServer[0] == '\0' || pulseServer[0] == '/' ||
                     std::strncmp(pulseServer, "unix:", 5) == 0;
  return local ? ServerProtocol::PipeWire : ServerProtocol::Pulse;
}

int ServerStream::open(const std::string& streamName, const std::string& applicationName,
                       double latencySeconds, RenderCallback render, void* context) {
  close();
  if (render == nullptr || !(latencySeconds > 0)) return ErrInvalidParam;
  PulseServerFacts facts;
  const int asked = PulseSink::askServer(facts);
  if (asked != Ok) return asked;
  if (protocolFor(facts, std::getenv("PULSE_SERVER"), userNamedTheStream()) ==
      ServerProtocol::PipeWire) {
    // Reached, PipeWire has the last word: a stream it refuses now (no sink yet, on a server
    // that has just started) is tried again by the caller, in PipeWire's protocol again.
    if (pipeWire_.connect(applicationName) == Ok) {
      const int started = pipeWire_.start(streamName, facts.rate, latencySeconds, render, context);
      if (started == Ok) {
        protocol_ = ServerProtocol::PipeWire;
        sink_ = &pipeWire_;
      }
      return started;
    }
  }
  const int opened = pulse_.open(streamName, facts.rate, latencySeconds, render, context);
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
