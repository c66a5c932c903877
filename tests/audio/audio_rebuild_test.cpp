// Moving the mix onto a new output, as the layer does when its device is lost or comes back:
// every voice goes on from its place with its pitch, pan, volume, pause and loop, measured on
// what a loopback system renders against one that was never rebuilt.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audio.h"
#include "audio/voice_record.h"

namespace {

constexpr int Rate = 48000;
constexpr int Chunk = 256;

std::vector<float> sine(double hz, int frames, float amplitude) {
  std::vector<float> samples(frames);
  for (int i = 0; i < frames; ++i) {
    samples[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / Rate));
  }
  return samples;
}

struct Scene {
  audio::System system;
  audio::Sound tone, once;
  audio::Channel looping, paused, ended, stale;

  void start() {
    ASSERT_EQ(system.create(), audio::Ok);
    ASSERT_EQ(system.initLoopback(8, Rate), audio::Ok);
    // 0.25 s of 441 Hz (not a whole number of periods, so that a restart from the top shows).
    ASSERT_EQ(
        system.createSoundFromSamples(sine(441, Rate / 4, 0.4f), Rate, audio::ModeLoopNormal, tone),
        audio::Ok);
    ASSERT_EQ(
        system.createSoundFromSamples(sine(300, Rate / 20, 0.4f), Rate, audio::ModeLoopOff, once),
        audio::Ok);
    ASSERT_EQ(system.playSound(tone, looping), audio::Ok);
    EXPECT_EQ(looping.setPan(-0.6f), audio::Ok);
    EXPECT_EQ(looping.setVolume(0.7f), audio::Ok);
    EXPECT_EQ(looping.setFrequency(Rate * 1.25f), audio::Ok);
    ASSERT_EQ(system.playSound(tone, paused), audio::Ok);
    EXPECT_EQ(paused.setPan(0.8f), audio::Ok);
    ASSERT_EQ(system.playSound(once, ended), audio::Ok);
    ASSERT_EQ(system.playSound(once, stale), audio::Ok);
    EXPECT_EQ(stale.stop(), audio::Ok);
    render(Rate / 5 - 3 * Chunk);  // the short sound has ended; the loops have wrapped
    EXPECT_EQ(paused.setPaused(true), audio::Ok);
    render(Chunk * 3);
  }

  std::vector<float> render(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int done = 0; done < frames; done += Chunk) {
      EXPECT_EQ(system.renderLoopback(out.data() + done * 2, std::min(Chunk, frames - done)),
                audio::Ok);
    }
    return out;
  }
};

bool playing(const audio::Channel& channel) {
  bool value = false;
  EXPECT_EQ(channel.isPlaying(value), audio::Ok);
  return value;
}

TEST(Rebuild, EveryVoiceGoesOnWhereItWasAsIfNothingHappened) {
  Scene kept;
  Scene rebuilt;
  kept.start();
  rebuilt.start();
  ASSERT_EQ(rebuilt.system.rebuildOutput(), audio::Ok);
  EXPECT_TRUE(playing(rebuilt.looping));
  EXPECT_TRUE(playing(rebuilt.paused));
  EXPECT_FALSE(playing(rebuilt.ended));
  EXPECT_FALSE(playing(rebuilt.stale));
  float hz = 0;
  ASSERT_EQ(rebuilt.looping.getFrequency(hz), audio::Ok);
  EXPECT_FLOAT_EQ(hz, Rate * 1.25f);

  // A new output has no smoothing history: let its gains settle over one chunk, then the two
  // mixes agree sample for sample, the loop at its place and its pan, the paused one silent.
  kept.render(Chunk);
  rebuilt.render(Chunk);
  const std::vector<float> a = kept.render(Rate / 10);
  const std::vector<float> b = rebuilt.render(Rate / 10);
  float apart = 0;
  float loudest = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    apart = std::max(apart, std::fabs(a[i] - b[i]));
    loudest = std::max(loudest, std::fabs(a[i]));
  }
  EXPECT_GT(loudest, 0.1f);
  EXPECT_LT(apart, 0.01f);

  // The paused voice resumes where it was held, and sounds made before the move still play.
  EXPECT_EQ(kept.paused.setPaused(false), audio::Ok);
  EXPECT_EQ(rebuilt.paused.setPaused(false), audio::Ok);
  audio::Channel later;
  ASSERT_EQ(rebuilt.system.playSound(rebuilt.once, later), audio::Ok);
  ASSERT_EQ(kept.system.playSound(kept.once, later), audio::Ok);
  kept.render(Chunk);
  rebuilt.render(Chunk);
  const std::vector<float> c = kept.render(Rate / 20);
  const std::vector<float> d = rebuilt.render(Rate / 20);
  apart = 0;
  for (size_t i = 0; i < c.size(); ++i) apart = std::max(apart, std::fabs(c[i] - d[i]));
  EXPECT_LT(apart, 0.01f);
}

TEST(Rebuild, APlaceIsEstimatedFromTheAnchorWhenTheDeviceIsGone) {
  struct Case {
    const char* what;
    bool loops, paused;
    double anchor;        // frames
    double secondsSince;  // since the anchor
    double expected;      // frames
  };
  const Case cases[] = {
      {"plays on", false, false, 1000, 0.5, 1000 + 0.5 * 20000},
      {"ends at its last frame", false, false, 1000, 5.0, 48000},
      {"a loop wraps", true, false, 47000, 0.1, 47000 + 2000 - 48000},
      {"paused stays put", false, true, 1234, 3.0, 1234},
  };
  for (const Case& c : cases) {
    audio::detail::VoiceRecord voice;
    voice.frequency = 20000;  // Hz, a pitch below the sound's rate
    voice.loops = c.loops;
    voice.paused = c.paused;
    voice.anchorFrames = c.anchor;
    voice.anchorNanoseconds = 7'000'000'000;
    const auto now = voice.anchorNanoseconds + static_cast<std::int64_t>(c.secondsSince * 1e9);
    EXPECT_NEAR(audio::detail::estimatedPosition(voice, 48000, now), c.expected, 0.01) << c.what;
  }
}

}  // namespace
