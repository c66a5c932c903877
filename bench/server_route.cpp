// The server stream's open on a server of the benchmark's own: from the call to the stream
// playing, the route's look at the server included (which protocol to speak, at which rate),
// then its close, on PipeWire (pipewire-pulse beside it) and on PulseAudio. Prints the median,
// fastest and slowest open in ms, and the protocol and rate the stream took.
// `server_route [opens]`   (default 21)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/server/server_stream.h"
#include "figures.h"
#include "support/pulse_server.h"

namespace {

constexpr int DefaultOpens = 21;
constexpr double LatencySeconds = 0.013;

void silence(void*, float* stereo, int frames) {
  for (int i = 0; i < frames * 2; ++i) stereo[i] = 0;
}

const char* protocolName(audio::detail::ServerProtocol protocol) {
  switch (protocol) {
    case audio::detail::ServerProtocol::PipeWire:
      return "PipeWire's own";
    case audio::detail::ServerProtocol::Pulse:
      return "libpulse";
    case audio::detail::ServerProtocol::None:
      break;
  }
  return "none";
}

// Opens and closes the stream `opens` times on a fresh server of `kind`; false when the server
// or a stream did not start.
bool measure(testing_support::ServerKind kind, const char* name, int opens) {
  std::string why;
  if (!testing_support::PulseServer::installed(kind, why)) {
    std::printf("%s: skipped, %s\n", name, why.c_str());
    return true;
  }
  testing_support::PulseServer server(kind);
  if (!server.start()) {
    std::fprintf(stderr, "%s: the server did not start:\n%s\n", name, server.log().c_str());
    return false;
  }
  server.exportEnvironment();
  std::vector<double> times;
  audio::detail::ServerProtocol protocol = audio::detail::ServerProtocol::None;
  int rate = 0;
  for (int i = 0; i < opens; ++i) {
    audio::detail::ServerStream stream;
    const auto start = std::chrono::steady_clock::now();
    const int opened = stream.open("bench", "bench", LatencySeconds, silence, nullptr);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (opened != audio::Ok) {
      std::fprintf(stderr, "%s: the stream did not open (%d)\n", name, opened);
      return false;
    }
    protocol = stream.protocol();
    rate = stream.sink().rate();
    stream.close();
  }
  std::sort(times.begin(), times.end());
  std::printf("%s: open median %.2f ms (fastest %.2f, slowest %.2f), %s at %d Hz\n", name,
              bench::median(times), times.front(), times.back(), protocolName(protocol), rate);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int opens = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultOpens;
  bool ok = measure(testing_support::ServerKind::PipeWire, "PipeWire", opens);
  ok = measure(testing_support::ServerKind::PulseAudio, "PulseAudio", opens) && ok;
  return ok ? 0 : 1;
}
