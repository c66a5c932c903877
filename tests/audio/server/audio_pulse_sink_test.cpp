// The layer's own stream on a real server of the test's own, PulseAudio through libpulse and
// PipeWire in its own protocol: a render that stalls makes the stream run dry, and the stream
// asks for a longer buffer (on PipeWire, a longer quantum) rather than crackle on; and PipeWire
// is found and its rate read by reaching PipeWire itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "audio/audio.h"
#include "audio/server/pipewire_sink.h"
#include "audio/server/pulse_sink.h"
#include "audio/server/server_stream.h"
#include "audio/server/stream_buffer.h"
#include "support/pulse_server.h"
#include "support/slowness.h"

namespace {

using testing_support::PulseServer;
using testing_support::ServerKind;

constexpr double AskedSeconds = 0.013;
// One step of growth leaves the stream's own buffer this much longer at least.
constexpr double GrownBy = 1.3;
constexpr auto StallTime = std::chrono::milliseconds(60);

struct Feed {
  std::atomic<bool> stall{false};
};

void render(void* context, float* stereo, int frames) {
  auto* feed = static_cast<Feed*>(context);
  if (feed->stall.exchange(false)) std::this_thread::sleep_for(StallTime);
  for (int i = 0; i < frames * 2; ++i) stereo[i] = 0.0f;
}

TEST(PulseSinkBuffer, AStreamThatRanDryAsksForALongerBuffer) {
  std::string why;
  if (!PulseServer::installed(why)) GTEST_SKIP() << why;
  PulseServer server;
  ASSERT_TRUE(server.start()) << server.log();
  server.exportEnvironment();
  Feed feed;
  audio::detail::PulseSink sink;
  ASSERT_EQ(sink.open("test", 0, AskedSeconds, render, &feed), audio::Ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // past the start
  const int calm = sink.underflows();
  // The server keeps part of the latency asked in its own buffer, the rest in the stream's.
  const double before = sink.bufferSeconds();
  ASSERT_GT(before, 0.0);
  ASSERT_LE(before, AskedSeconds);

  feed.stall = true;
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while ((sink.underflows() == calm || sink.bufferSeconds() < GrownBy * before) &&
         std::chrono::steady_clock::now() < patience) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(sink.underflows(), calm) << "a stalled render never ran the stream dry";
  EXPECT_GE(sink.bufferSeconds(), GrownBy * before);
  EXPECT_LE(sink.bufferSeconds(), audio::detail::StreamBuffer::LongestSeconds);
  EXPECT_TRUE(sink.connected());
}

TEST(PipeWireSinkQuantum, AStreamLeftDryByASlowRenderAsksForALongerQuantum) {
  std::string why;
  if (!PulseServer::installed(ServerKind::PipeWire, why)) GTEST_SKIP() << why;
  PulseServer server(ServerKind::PipeWire);
  PulseServer::Options options;
  options.recorderLatencyMs = 80;  // the quantum is the stream's to choose
  ASSERT_TRUE(server.start(options)) << server.log();
  ASSERT_TRUE(server.startRecording());  // the session manager has taken the sink by then
  server.exportEnvironment();
  Feed feed;
  // A busy session manager may not have the sink for a stream yet: asked again, as the
  // layer's device watch asks.
  audio::detail::PipeWireSink sink;
  const auto opening = std::chrono::steady_clock::now();
  int started = audio::ErrOutputDevice;
  while (started != audio::Ok && std::chrono::steady_clock::now() - opening <
                                     std::chrono::duration<double>(testing_support::allowed(2))) {
    ASSERT_EQ(sink.connect("test"), audio::Ok);
    started = sink.start("test", 48000, AskedSeconds, render, &feed);
  }
  ASSERT_EQ(started, audio::Ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // past the start
  const int calm = sink.underflows();
  // A busy machine may have lengthened it once already; twice leaves no longer power of two
  // below the longest latency.
  const double before = sink.requestSeconds();
  ASSERT_GT(before, 0.0);
  ASSERT_LE(before, AskedSeconds) << "the quantum grew twice before the stall";

  feed.stall = true;
  const auto patience = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(testing_support::allowed(2)));
  while ((sink.underflows() == calm || sink.requestSeconds() < GrownBy * before) &&
         std::chrono::steady_clock::now() < patience) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(sink.underflows(), calm) << "a stalled render never left a cycle dry";
  EXPECT_GE(sink.requestSeconds(), GrownBy * before);
  EXPECT_LE(sink.requestSeconds(), audio::detail::StreamBuffer::LongestSeconds / 2);
  EXPECT_TRUE(sink.connected());
}

// With pipewire-pulse gone, nothing answers PulseAudio's clients: the stream still finds
// PipeWire by its sink, and takes the graph's rate from PipeWire itself.
TEST(ServerStreamRoute, PipeWireWithASinkIsReachedWithoutAskingPulseAudiosClients) {
  std::string why;
  if (!PulseServer::installed(ServerKind::PipeWire, why)) GTEST_SKIP() << why;
  PulseServer server(ServerKind::PipeWire);
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_TRUE(server.startRecording());  // the session manager has taken the sink by then
  server.killPulseFront();
  server.exportEnvironment();
  Feed feed;
  audio::detail::ServerStream stream;
  const auto opening = std::chrono::steady_clock::now();
  int opened = audio::ErrOutputDevice;
  while (opened != audio::Ok && std::chrono::steady_clock::now() - opening <
                                    std::chrono::duration<double>(testing_support::allowed(2))) {
    opened = stream.open("test", "test", AskedSeconds, render, &feed);
  }
  ASSERT_EQ(opened, audio::Ok);
  EXPECT_EQ(stream.protocol(), audio::detail::ServerProtocol::PipeWire);
  EXPECT_EQ(stream.sink().rate(), 48000) << "the graph's own rate";
}

}  // namespace
