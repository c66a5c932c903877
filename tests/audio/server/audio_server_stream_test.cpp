// Which protocol the layer speaks to the desktop's sound server, from what the server said of
// itself, where PULSE_SERVER points and whether the user named the stream for libpulse; and
// where PipeWire's socket is looked for before libpipewire is loaded at all.
#include <gtest/gtest.h>

#include "audio/server/server_stream.h"

namespace {

using audio::detail::pipeWireSocketPaths;
using audio::detail::protocolFor;
using audio::detail::PulseServerFacts;
using audio::detail::ServerProtocol;

TEST(ServerProtocolChoice, PipeWiresOwnOnlyWhereItReachesTheSameServerWithTheSameNames) {
  const PulseServerFacts pipeWire{48000, true}, pulseAudio{44100, false};
  struct Case {
    PulseServerFacts facts;
    const char* pulseServer;
    bool userNamed;
    ServerProtocol expected;
  } cases[] = {
      {pipeWire, nullptr, false, ServerProtocol::PipeWire},
      {pipeWire, "", false, ServerProtocol::PipeWire},
      {pipeWire, "unix:/run/user/1000/pulse/native", false, ServerProtocol::PipeWire},
      {pipeWire, "/run/user/1000/pulse/native", false, ServerProtocol::PipeWire},
      // Another machine's server: its PipeWire is not the one on this machine's socket.
      {pipeWire, "tcp:salon.local", false, ServerProtocol::Pulse},
      {pipeWire, "salon.local", false, ServerProtocol::Pulse},
      // Names that only libpulse reads stay the user's.
      {pipeWire, nullptr, true, ServerProtocol::Pulse},
      {pulseAudio, nullptr, false, ServerProtocol::Pulse},
      {pulseAudio, "unix:/run/user/1000/pulse/native", false, ServerProtocol::Pulse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(protocolFor(c.facts, c.pulseServer, c.userNamed), c.expected)
        << (c.pulseServer != nullptr ? c.pulseServer : "(unset)") << ", user named " << c.userNamed
        << ", on PipeWire " << c.facts.onPipeWire;
  }
}

TEST(PipeWireSocket, LookedForWhereLibpipewireConnects) {
  using Paths = std::vector<std::string>;
  struct Case {
    const char *remote, *runtime, *xdg, *profile;
    Paths expected;
  } cases[] = {
      {nullptr,
       nullptr,
       "/run/user/1000",
       nullptr,
       {"/run/user/1000/pipewire-0", "/run/pipewire/pipewire-0"}},
      // PipeWire's own folder first, and an empty variable is an unset one.
      {"",
       "/tmp/pw",
       "/run/user/1000",
       nullptr,
       {"/tmp/pw/pipewire-0", "/run/pipewire/pipewire-0"}},
      {"salon", "", "/run/user/1000", nullptr, {"/run/user/1000/salon", "/run/pipewire/salon"}},
      {nullptr,
       nullptr,
       nullptr,
       "/home/léa",
       {"/home/léa/pipewire-0", "/run/pipewire/pipewire-0"}},
      {nullptr, nullptr, nullptr, nullptr, {"/run/pipewire/pipewire-0"}},
      // An absolute remote is the socket itself.
      {"/srv/pw.sock", "/tmp/pw", "/run/user/1000", nullptr, {"/srv/pw.sock"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pipeWireSocketPaths(c.remote, c.runtime, c.xdg, c.profile), c.expected)
        << (c.remote != nullptr ? c.remote : "(unset)");
  }
}

}  // namespace
