// The layer on a real PulseAudio server of the test's own: the server killed while sounds
// play, then started again. The sounds play on in silence and end on time, one line says so,
// and the loop is heard on the monitor again once the server is back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "support/channel_wait.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"

namespace {

using testing_support::gamePasses;
using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::secondsSince;

constexpr double ToneHz = 660;
constexpr double HeardPower = 0.01;

TEST(PulseLoss, SoundsPlayOnSilentlyWhileTheServerIsGoneAndAreHeardWhenItIsBack) {
  std::string why;
  if (!PulseServer::installed(why)) GTEST_SKIP() << why;
  PulseServer server;
  audio::System system;
  int rate = 0;
  ASSERT_NO_FATAL_FAILURE(testing_support::startLayerOnRecordedServer(server, system, 8, rate));
  const std::vector<float> tone = testing_support::sineTone(ToneHz, rate, rate);
  audio::Sound loop, timer;
  ASSERT_EQ(system.createSoundFromSamples(tone, rate, audio::ModeLoopNormal, loop), audio::Ok);
  ASSERT_EQ(system.createSoundFromSamples(std::vector<float>(rate * 3, 0.0f), rate,
                                          audio::ModeLoopOff, timer),
            audio::Ok);
  audio::Channel looping, timing;
  ASSERT_EQ(system.playSound(loop, looping), audio::Ok);
  ASSERT_EQ(system.playSound(timer, timing), audio::Ok);
  const auto timerStarted = std::chrono::steady_clock::now();
  gamePasses(system, timing, 0.5);
  Recording heard = server.recording();
  ASSERT_LT(testing_support::toneOnset(heard, ToneHz, 0, HeardPower), heard.frames())
      << "the loop was never heard";

  testing::internal::CaptureStderr();
  server.kill();
  gamePasses(system, timing, 1.0);
  bool playing = false;
  ASSERT_EQ(timing.isPlaying(playing), audio::Ok);
  EXPECT_TRUE(playing) << "the timer ended with the server";
  double left = 0;
  ASSERT_EQ(timing.timeToEnd(left), audio::Ok);
  EXPECT_NEAR(left, 3.0 - secondsSince(timerStarted), 0.1);
  ASSERT_EQ(looping.isPlaying(playing), audio::Ok);
  EXPECT_TRUE(playing);
  bool lost = false;
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_TRUE(lost) << "the layer does not say that its output is lost";

  ASSERT_TRUE(server.start()) << server.log();
  const auto back = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.startRecording());
  // The timer never ends early. A server that has just started may take its clients' sound
  // late for a while; a stream of ours taken up then waits with it, and so does the timer.
  while (timing.isPlaying(playing) == audio::Ok && playing && secondsSince(timerStarted) < 6) {
    ASSERT_EQ(system.update(), audio::Ok);
  }
  EXPECT_GT(secondsSince(timerStarted), 2.95);
  EXPECT_LT(secondsSince(timerStarted), 4.0);
  gamePasses(system, looping, std::max(0.5, 3.0 - secondsSince(back)));
  const std::string lines = testing::internal::GetCapturedStderr();
  // Exactly one line each way, and none of the drivers' own complaints.
  EXPECT_EQ(lines,
            "Attention : la sortie audio est perdue ; le jeu continue sans son et essaie de la "
            "retrouver.\nLa sortie audio est revenue ; le son reprend.\n");
  heard = server.recording();
  const size_t onset = testing_support::toneOnset(heard, ToneHz, 0, HeardPower);
  ASSERT_LT(onset, heard.frames()) << "the loop was not heard after the server came back";
  EXPECT_LT(std::chrono::duration<double>(heard.timeOf(onset) - back).count(), 2.5);
  ASSERT_EQ(looping.isPlaying(playing), audio::Ok);
  EXPECT_TRUE(playing);
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_FALSE(lost) << "the output is back, yet the layer says it is lost";
}

}  // namespace
