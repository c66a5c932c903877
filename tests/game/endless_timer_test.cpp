// A generated level's timer, made while the game runs and played through the audio layer's
// loopback device: exactly the rule's length, hurrying in its last seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/audio.h"
#include "board/board.h"
#include "game/endless_level.h"
#include "game/endless_run.h"
#include "pack/timer_sound.h"

namespace {

constexpr int Rate = pack::CueRate;  // no resampling between the made sound and the mix
// Whole frames, rounded down: a rate of 22050 would give 22.
constexpr int MillisecondFrames = Rate / 1000;
constexpr int Chunk = 1024;
constexpr int QuartersPerSecond = 4;

// Renders without a sound device, so the tests measure time in frames asked for and not by a
// clock.
class EndlessTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(system.create(), audio::Ok);
    ASSERT_EQ(system.initLoopback(4, Rate), audio::Ok);
  }

  // Renders `frames` frames, keeping the left side.
  void render(long frames, std::vector<float>& left) {
    std::vector<float> stereo(2 * Chunk);
    // The last round renders only what is left: 2500 frames go as 1024, 1024 and 452. The buffer
    // interleaves left and right, hence the even indexes.
    for (long done = 0; done < frames; done += Chunk) {
      const int n = static_cast<int>(std::min<long>(Chunk, frames - done));
      ASSERT_EQ(system.renderLoopback(stereo.data(), n), audio::Ok);
      for (int f = 0; f < n; ++f) left.push_back(stereo[2 * f]);
    }
  }

  bool playing(const audio::Channel& channel) {
    bool value = false;
    EXPECT_EQ(channel.isPlaying(value), audio::Ok);
    return value;
  }

  // As a fixture member it outlives the sounds and channels that the test bodies hold as locals.
  audio::System system;
};

TEST_F(EndlessTimer, LastsTheRulesTimeToTheMillisecondAndHurriesInItsLast15Seconds) {
  constexpr std::uint64_t Seed = 3;
  constexpr int Level = 4;
  board::Board board;
  // The level reaches loadEndlessLevel only through the board, so it has to be set before the
  // call.
  board.setLevel(Level);
  game::EndlessRun run;
  levels::LoadStatus status = levels::MapMissing;
  ASSERT_EQ(game::loadEndlessLevel(system, Seed, board, run, status), audio::Ok);
  ASSERT_EQ(status, levels::LoadOk);
  const int seconds = game::endlessLevel(Seed, Level).timerSeconds;
  ASSERT_EQ(run.timerSeconds, seconds);
  // Leaves at least ten seconds of calm ticking to measure between second 1 and the start of the
  // hurry.
  ASSERT_GT(seconds, pack::UrgentSeconds + 10);

  audio::Channel channel;
  ASSERT_EQ(system.playSound(run.timer, channel), audio::Ok);
  std::vector<float> left;
  const long end = static_cast<long>(seconds) * Rate;
  // Stops a millisecond before the end; the next render crosses it by one, so the two checks
  // bracket the timer's length.
  render(end - MillisecondFrames, left);
  EXPECT_TRUE(playing(channel)) << "ended before its time";
  render(2 * MillisecondFrames, left);
  EXPECT_FALSE(playing(channel)) << "still playing after its time";

  // Ticks per second, from the loudness of each quarter second: one a second, then more in
  // the last UrgentSeconds, and louder.
  const auto quarterPeak = [&left](int quarter) {
    // Gives the sample of greatest magnitude with its sign, which is why callers take fabs.
    const auto from = left.begin() + static_cast<long>(quarter) * Rate / QuartersPerSecond;
    return *std::max_element(from, from + Rate / QuartersPerSecond,
                             [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  };
  // Finds the window's loudest sample first, then counts the quarters above 30% of it, so calm
  // ticks are not judged against the louder hurried ones. 16 loud quarters in 8 seconds give 2.0;
  // more than four ticks a second could not be told apart.
  const auto ticksAndPeak = [&](int fromSecond, int toSecond, float& peak) {
    float loudest = 0;
    for (int q = fromSecond * QuartersPerSecond; q < toSecond * QuartersPerSecond; ++q) {
      loudest = std::max(loudest, std::fabs(quarterPeak(q)));
    }
    int ticks = 0;
    for (int q = fromSecond * QuartersPerSecond; q < toSecond * QuartersPerSecond; ++q) {
      if (std::fabs(quarterPeak(q)) > 0.3f * loudest) ++ticks;
    }
    peak = loudest;
    return static_cast<double>(ticks) / (toSecond - fromSecond);
  };
  const int urgent = seconds - pack::UrgentSeconds;
  float calmPeak = 0, hurryPeak = 0;
  const double calm = ticksAndPeak(1, urgent, calmPeak);
  // Leaves out the first hurried second and the last six.
  const double hurry = ticksAndPeak(urgent + 1, seconds - 6, hurryPeak);
  EXPECT_NEAR(calm, 1.0, 0.05);
  EXPECT_NEAR(hurry, 2.0, 0.1);
  EXPECT_GT(hurryPeak, 1.5f * calmPeak);
}

TEST_F(EndlessTimer, EachLevelsTimerReplacesTheLastOne) {
  board::Board board;
  game::EndlessRun run;
  levels::LoadStatus status = levels::MapMissing;
  ASSERT_EQ(game::loadEndlessLevel(system, 1, board, run, status), audio::Ok);
  // A second handle to the first sound, kept because the next load overwrites run.timer.
  const audio::Sound first = run.timer;
  board.setLevel(1);
  ASSERT_EQ(game::loadEndlessLevel(system, 1, board, run, status), audio::Ok);
  std::size_t bytes = 0;
  EXPECT_NE(first.heldBytes(bytes), audio::Ok) << "the first level's timer is still held";
  ASSERT_EQ(run.timer.heldBytes(bytes), audio::Ok);
  // At least one float for each frame of the timer's length.
  EXPECT_GE(bytes, static_cast<std::size_t>(run.timerSeconds) * Rate * sizeof(float));
}

}  // namespace
