// The limiter of the heard mix on samples alone: a mix below full scale comes out as it went
// in, a millisecond later; a louder one never goes beyond the ceiling, is brought to it rather
// than scaled away, and the gain comes back once it has passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/limiter/peak_limiter.h"

namespace {

using audio::detail::PeakLimiter;

constexpr double Pi = 3.14159265358979323846;

// Interleaved stereo: a tone of `amplitude` on the left, its half on the right.
std::vector<float> tone(int rate, double seconds, double amplitude, double hz = 440) {
  std::vector<float> stereo(static_cast<size_t>(seconds * rate) * 2);
  for (size_t i = 0; i < stereo.size() / 2; ++i) {
    const double s = amplitude * std::sin(2 * Pi * hz * static_cast<double>(i) / rate);
    stereo[2 * i] = static_cast<float>(s);
    stereo[2 * i + 1] = static_cast<float>(s / 2);
  }
  return stereo;
}

std::vector<float> limited(PeakLimiter& limiter, std::vector<float> stereo, int block) {
  for (size_t done = 0; done < stereo.size() / 2; done += static_cast<size_t>(block)) {
    const int frames = static_cast<int>(std::min<size_t>(block, stereo.size() / 2 - done));
    limiter.process(stereo.data() + done * 2, frames);
  }
  return stereo;
}

float peakOf(const std::vector<float>& stereo, size_t from, size_t to) {
  float peak = 0;
  for (size_t i = from * 2; i < to * 2 && i < stereo.size(); ++i) {
    peak = std::max(peak, std::fabs(stereo[i]));
  }
  return peak;
}

TEST(PeakLimiter, AMixBelowFullScaleComesOutAsItWentInAMillisecondLater) {
  // The same delay as OpenAL Soft's own limiter had at each rate.
  const struct {
    int rate;
    int delay;
  } cases[] = {{22050, 22}, {44100, 44}, {48000, 48}};
  for (const auto& c : cases) {
    PeakLimiter limiter;
    limiter.reset(c.rate);
    EXPECT_EQ(limiter.delayFrames(), c.delay) << c.rate;
    const std::vector<float> in = tone(c.rate, 0.5, 0.99);
    const std::vector<float> out = limited(limiter, in, 137);
    for (int f = 0; f < c.delay; ++f) ASSERT_EQ(out[2 * f], 0.0f) << c.rate << " frame " << f;
    for (size_t i = 2 * c.delay; i < out.size(); ++i) {
      ASSERT_EQ(out[i], in[i - 2 * c.delay]) << c.rate << " sample " << i;
    }
  }
}

TEST(PeakLimiter, ALoudMixIsBroughtToTheCeilingAndTheGainComesBack) {
  constexpr int Rate = 48000;
  // Quiet, then three times full scale for half a second, then quiet for three seconds.
  std::vector<float> in = tone(Rate, 0.2, 0.5);
  const std::vector<float> loud = tone(Rate, 0.5, 3.0);
  const std::vector<float> after = tone(Rate, 3.0, 0.5);
  in.insert(in.end(), loud.begin(), loud.end());
  in.insert(in.end(), after.begin(), after.end());
  for (int block : {1, 256, 4096}) {
    PeakLimiter limiter;
    limiter.reset(Rate);
    const std::vector<float> out = limited(limiter, in, block);
    const size_t delay = static_cast<size_t>(limiter.delayFrames());
    EXPECT_LT(peakOf(out, 0, out.size() / 2), 1.0f) << block;
    // Untouched until the look-ahead meets the loud part, then brought to the ceiling.
    for (size_t i = 0; i + 2 * delay < Rate / 5 * 2 - 2 * delay; ++i) {
      ASSERT_EQ(out[i + 2 * delay], in[i]) << block << " sample " << i;
    }
    EXPECT_GT(peakOf(out, Rate / 5 + Rate / 10, Rate / 5 + Rate / 2), 0.95f) << block;
    // Two and a half seconds after, the mix comes out as it went in again.
    const size_t back = static_cast<size_t>(Rate / 5 + Rate / 2 + Rate * 5 / 2);
    for (size_t i = back * 2; i < out.size(); ++i) {
      ASSERT_EQ(out[i], in[i - 2 * delay]) << block << " sample " << i;
    }
    // Same whatever the blocks.
    PeakLimiter whole;
    whole.reset(Rate);
    EXPECT_EQ(out, limited(whole, in, static_cast<int>(in.size() / 2))) << block;
  }
}

TEST(PeakLimiter, TheGainGoesDownBeforeASingleLoudFrameNotAtIt) {
  constexpr int Rate = 44100;
  std::vector<float> in(static_cast<size_t>(Rate / 10) * 2, 0.5f);
  const size_t spike = Rate / 20;
  in[2 * spike] = 4.0f;
  PeakLimiter limiter;
  limiter.reset(Rate);
  const std::vector<float> out = limited(limiter, in, 64);
  const size_t delay = static_cast<size_t>(limiter.delayFrames());
  EXPECT_NEAR(out[2 * (spike + delay)], PeakLimiter::Ceiling, 1e-5);
  // Down step by step over the look-ahead: no frame before the spike is cut by a step larger
  // than the look-ahead's share of the whole reduction.
  const float step = (1.0f - PeakLimiter::Ceiling / 4.0f) / static_cast<float>(delay) * 0.5f;
  for (size_t f = spike; f + 1 < spike + delay; ++f) {
    const float drop = out[2 * f] - out[2 * (f + 1)];
    EXPECT_GE(drop, 0.0f) << f;
    EXPECT_LE(drop, step * 1.01f) << f;
  }
  EXPECT_LT(out[2 * spike + 2], 0.5f);  // the look-ahead's first frame is already lower
}

}  // namespace
