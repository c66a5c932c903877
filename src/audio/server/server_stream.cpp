#include "audio/server/server_stream.h"

#include <cstdlib>

#include "audio/audio.h"
#include "audio/server/stream_names.h"

namespace audio::detail {

int ServerStream::open(const std::string& streamName, const std::string& applicationName,
                       double latencySeconds, RenderCallback render, void* context) {
  close();
  if (render == nullptr || !(latencySeconds > 0)) return ErrInvalidParam;
  PulseServerFacts facts;
  const int asked = PulseSink::askServer(facts);
  if (asked != Ok) return asked;
  if (protocolFor(facts, std::getenv("PULSE_SERVER"), userNamedTheStream()) ==
      ServerProtocol::PipeWire) {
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
