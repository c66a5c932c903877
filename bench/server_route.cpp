// The server stream's open on a server of the benchmark's own: from the call to the stream
// playing, the route's look at the server included (which protocol to speak, at which rate),
// then its close, on PipeWire (pipewire-pulse beside it) and on PulseAudio. Prints the median,
// fastest and slowest open in ms, and the protocol and rate the stream took; and the two looks
// a route may take, each alone: libpulse's question to PulseAudio's clients' server, and the
// connection to PipeWire itself (its core, and what it tells of the graph).
// `server_route [opens]`   (default 21)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/server/pipewire_sink.h"
#include "audio/server/pulse_sink.h"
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

void printTimes(const char* name, const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%s: %s median %.2f ms (fastest %.2f, slowest %.2f)\n", name, what,
              bench::median(times), times.front(), times.back());
}

// Times `look` (true when it answered) `times` times; false when it failed once.
template <typename Look>
bool timeLook(const char* name, const char* what, int times, Look look) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!look()) {
      std::printf("%s: %s did not answer\n", name, what);
      return false;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  printTimes(name, what, ms);
  return true;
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
  printTimes(name, "stream's open", times);
  std::printf("%s: the stream spoke %s at %d Hz\n", name, protocolName(protocol), rate);
  timeLook(name, "libpulse's question", opens, [] {
    audio::detail::PulseServerFacts facts;
    return audio::detail::PulseSink::askServer(facts) == audio::Ok;
  });
  if (kind == testing_support::ServerKind::PipeWire) {
    timeLook(name, "PipeWire's connection", opens, [] {
      audio::detail::PipeWireSink sink;
      return sink.connect("bench") == audio::Ok;
    });
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int opens = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultOpens;
  bool ok = measure(testing_support::ServerKind::PipeWire, "PipeWire", opens);
  ok = measure(testing_support::ServerKind::PulseAudio, "PulseAudio", opens) && ok;
  return ok ? 0 : 1;
}
