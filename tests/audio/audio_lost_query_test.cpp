// A channel's questions between the loss of the device and the next update(): they answer from
// the state as it is, and change nothing; update() alone notices the loss.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "support/channel_wait.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"

namespace {

using testing_support::PulseServer;
using testing_support::secondsSince;

constexpr double TimerSeconds = 3.0;
// Long enough for OpenAL Soft to have seen its server gone.
constexpr auto NoticeTime = std::chrono::milliseconds(800);

TEST(LostOutputQueries, AnswerFromTheStateAsItIsAndLeaveTheLossToUpdate) {
  std::string why;
  if (!PulseServer::installed(why)) GTEST_SKIP() << why;
  PulseServer server;
  audio::System system;
  int rate = 0;
  ASSERT_NO_FATAL_FAILURE(testing_support::startLayerOnRecordedServer(server, system, 8, rate));
  audio::Sound timer;
  ASSERT_EQ(system.createSoundFromSamples(std::vector<float>(TimerSeconds * rate, 0.0f), rate,
                                          audio::ModeLoopOff, timer),
            audio::Ok);
  audio::Channel timing;
  ASSERT_EQ(system.playSound(timer, timing), audio::Ok);
  const auto started = std::chrono::steady_clock::now();
  testing_support::gamePasses(system, timing, 0.3);

  testing::internal::CaptureStderr();
  server.kill();
  std::this_thread::sleep_for(NoticeTime);
  // However often it is asked, the timer plays on where its estimate says, at its rate.
  for (int i = 0; i < 100; ++i) {
    bool playing = false;
    ASSERT_EQ(timing.isPlaying(playing), audio::Ok);
    ASSERT_TRUE(playing) << "the timer ended with the server";
    float frequency = 0;
    ASSERT_EQ(timing.getFrequency(frequency), audio::Ok);
    EXPECT_EQ(frequency, static_cast<float>(rate));
    double left = 0;
    ASSERT_EQ(timing.timeToEnd(left), audio::Ok);
    EXPECT_NEAR(left, TimerSeconds - secondsSince(started), 0.1);
  }
  bool lost = true;
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_FALSE(lost) << "a question noticed the loss";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a question moved the voices";

  testing::internal::CaptureStderr();
  ASSERT_EQ(system.update(), audio::Ok);
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_TRUE(lost) << "update() did not notice the loss";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Attention : la sortie audio est perdue ; le jeu continue sans son et essaie de la "
            "retrouver.\n");
  double left = 0;
  ASSERT_EQ(timing.timeToEnd(left), audio::Ok);
  EXPECT_NEAR(left, TimerSeconds - secondsSince(started), 0.1);
}

}  // namespace
