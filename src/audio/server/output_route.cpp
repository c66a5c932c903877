/*
 * Each call decides afresh from the facts passed in, so a caller must record an open's result
 * before asking for the next step.
 */
#include "audio/server/output_route.h"

#include <cstring>

#include "audio/audio.h"

namespace audio::detail {

RouteStep nextRouteStep(const RouteFacts& facts) {
  if (facts.server == Ok || facts.device == Ok) return RouteStep::Take;
  if (facts.server == NotTried && !facts.openAlSteered) return RouteStep::TryServer;
  if (facts.server == ErrOutputTimeout) {
    return facts.laterLook ? RouteStep::LookAgain : RouteStep::SilentWithoutPulseDriver;
  }
  // A server that gave ErrMixer leads here to TryDevice; if that fails too, the start gets Silent
  // and a later look LookAgain.
  if (facts.device == NotTried) return RouteStep::TryDevice;
  return facts.laterLook ? RouteStep::LookAgain : RouteStep::Silent;
}

ServerProtocol protocolFor(const PulseServerFacts& facts, const char* pulseServer,
                           bool userNamedTheStream) {
  if (!facts.onPipeWire || userNamedTheStream) return ServerProtocol::Pulse;
  // Unset, or this machine's own sockets, the way libpulse writes them: "unix:PATH" or a path.
  const bool local = pulseServer == nullptr || pulseServer[0] == '\0' || pulseServer[0] == '/' ||
                     std::strncmp(pulseServer, "unix:", 5) == 0;
  // "unix:/tmp/pulse" counts as local, "tcp:host" does not.
  return local ? ServerProtocol::PipeWire : ServerProtocol::Pulse;
}

}  // namespace audio::detail
