// A channel's questions between the loss of the device and the next update(): they answer from
// the state as it is, and change nothing; update() alone notices the loss.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "support/channel_wait.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"

namespace {

using testing_support::secondsSince;

constexpr double TimerSeconds = 3.0;
// Questions are asked for this long after the server's end: OpenAL Soft sees it gone within
// milliseconds.
constexpr double QuestionSeconds = 1.0;

using LostOutputQueries = testing_support::LayerOnRecordedServer<8>;

TEST_F(LostOutputQueries, AnswerFromTheStateAsItIsAndLeaveTheLossToUpdate) {
  audio::Sound timer;
  audio::Channel timing;
  ASSERT_NO_FATAL_FAILURE(
      testing_support::playSamples(system, std::vector<float>(TimerSeconds * rate, 0.0f), rate,
                                   audio::ModeLoopOff, timer, timing));
  const auto started = std::chrono::steady_clock::now();
  testing_support::gamePasses(system, timing, 0.3);

  testing::internal::CaptureStderr();
  server.kill();
  // However often it is asked, for long after OpenAL Soft has seen its server gone, the timer
  // plays on where its estimate says, at its rate.
  const auto killed = std::chrono::steady_clock::now();
  while (secondsSince(killed) < QuestionSeconds) {
    bool playing = false;
    ASSERT_EQ(timing.isPlaying(playing), audio::Ok);
    ASSERT_TRUE(playing) << "the timer ended with the server";
    float frequency = 0;
    ASSERT_EQ(timing.getFrequency(frequency), audio::Ok);
    ASSERT_EQ(frequency, static_cast<float>(rate));
    double left = 0;
    ASSERT_EQ(timing.timeToEnd(left), audio::Ok);
    ASSERT_NEAR(left, TimerSeconds - secondsSince(started), 0.1);
  }
  bool lost = true;
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_FALSE(lost) << "a question noticed the loss";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a question moved the voices";

  testing::internal::CaptureStderr();
  const auto asked = std::chrono::steady_clock::now();
  while (!lost && secondsSince(asked) < 1.0) {
    ASSERT_EQ(system.update(), audio::Ok);
    ASSERT_EQ(system.outputLost(lost), audio::Ok);
  }
  EXPECT_TRUE(lost) << "update() did not notice the loss";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Attention : la sortie audio est perdue ; le jeu continue sans son et essaie de la "
            "retrouver.\n");
  double left = 0;
  ASSERT_EQ(timing.timeToEnd(left), audio::Ok);
  EXPECT_NEAR(left, TimerSeconds - secondsSince(started), 0.1);
}

}  // namespace
