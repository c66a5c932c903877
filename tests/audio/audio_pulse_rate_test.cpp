// The layer on a PulseAudio server whose sink runs at 48 kHz while the server's default rate is
// 44.1 kHz: the stream opens at the sink's own rate, so that no resampler of the server's
// stands between the limiter and the ear, and a mix loud enough to be limited stays under full
// scale on the sink's monitor (mixed in floats, where nothing beyond it is clipped away).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "support/channel_wait.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"
#include "support/slowness.h"

namespace {

using testing_support::PulseServer;
using testing_support::Recording;

constexpr int SinkRate = 48000;  // Hz; the server's default stays PulseAudio's 44.1 kHz
constexpr int Voices = 4;        // full-scale noises at once: far beyond what the limiter lets by
constexpr double PlaySeconds = 1.0;
const double HeardWithin = testing_support::allowed(2);
constexpr float FullScale = 1.0f;

std::vector<float> fullScaleNoise(int frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  std::vector<float> noise(static_cast<size_t>(frames));
  for (float& s : noise) s = sample(random);
  return noise;
}

TEST(PulseSinkRate, TheStreamTakesTheSinksRateAndItsLimitedMixStaysUnderFullScale) {
  std::string why;
  if (!PulseServer::installed(why)) GTEST_SKIP() << why;
  PulseServer server;
  PulseServer::Options options;
  options.sinkRate = SinkRate;
  ASSERT_TRUE(server.start(options)) << server.log();
  ASSERT_TRUE(server.startRecording());
  server.exportForOpenAl();
  audio::System system;
  ASSERT_NO_FATAL_FAILURE(testing_support::openLayer(system, Voices));
  int rate = 0;
  ASSERT_EQ(system.outputRate(rate), audio::Ok);
  EXPECT_EQ(rate, SinkRate) << "the stream took the server's default rate, not its sink's";

  std::vector<audio::Sound> sounds(Voices);
  std::vector<audio::Channel> channels(Voices);
  for (int v = 0; v < Voices; ++v) {
    ASSERT_NO_FATAL_FAILURE(
        testing_support::playSamples(system, fullScaleNoise(rate, static_cast<unsigned>(v + 1)),
                                     rate, audio::ModeLoopNormal, sounds[v], channels[v]));
  }
  const auto started = std::chrono::steady_clock::now();
  Recording heard;
  do {
    testing_support::gamePasses(system, channels[0], 0.05);
    heard = server.recording();
  } while (heard.frames() < heard.frameAt(started) + static_cast<size_t>(PlaySeconds * SinkRate) &&
           testing_support::secondsSince(started) < HeardWithin + PlaySeconds);
  float peak = 0, sound = 0;
  for (size_t f = heard.frameAt(started); f < heard.frames(); ++f) {
    peak = std::max({peak, std::fabs(heard.left[f]), std::fabs(heard.right[f])});
    sound += std::fabs(heard.left[f]);
  }
  ASSERT_GT(sound, 0) << "nothing was heard:\n" << server.streamsReport();
  RecordProperty("peak", std::to_string(peak));
  EXPECT_LE(peak, FullScale) << "the mix went beyond full scale on the sink";
}

}  // namespace
