// Channels and the mix, measured on the samples a loopback system renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/audio.h"
#include "support/sound_end.h"

namespace {

constexpr int Rate = 48000;
constexpr int Chunk = 256;  // frames per render call, like one period of a sound card
constexpr double Pi = 3.14159265358979;

// The phase starts at 0. One second of a whole number of hertz holds whole periods, so the tone
// loops without a jump: 1000 Hz is 1000 periods of 48 samples.
std::vector<float> sine(double hz, double seconds, float amplitude) {
  std::vector<float> samples(static_cast<size_t>(seconds * Rate));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = amplitude * static_cast<float>(std::sin(2 * Pi * hz * i / Rate));
  }
  return samples;
}

// Interleaved stereo output of a number of frames.
struct Output {
  // Frame f has its left sample at 2f and its right one at 2f + 1; side is 0 or 1 to match.
  std::vector<float> stereo;
  float at(size_t frame, int side) const { return stereo[frame * 2 + side]; }
  size_t frames() const { return stereo.size() / 2; }
  // Needs at least one frame, since the sum is divided by their number.
  double rms(int side) const {
    double sum = 0;
    for (size_t f = 0; f < frames(); ++f) sum += at(f, side) * at(f, side);
    return std::sqrt(sum / frames());
  }
  // Counts changes of sign, with 0 taken as positive: -0.1, 0, 0.1 is one crossing, and silence
  // has none.
  int zeroCrossings(int side) const {
    int count = 0;
    for (size_t f = 1; f < frames(); ++f) {
      if ((at(f - 1, side) < 0) != (at(f, side) < 0)) ++count;
    }
    return count;
  }
  // Last frame with any sound on either side, or -1.
  long lastSounding() const {
    // A signed index, so that the loop can pass frame 0 and end on silence.
    for (long f = static_cast<long>(frames()) - 1; f >= 0; --f) {
      if (std::fabs(at(f, 0)) > 1e-4f || std::fabs(at(f, 1)) > 1e-4f) return f;
    }
    return -1;
  }
  // The largest jump between neighbouring frames of one side, which is how a click shows in the
  // samples.
  float largestStep() const {
    float step = 0;
    for (size_t f = 1; f < frames(); ++f) {
      for (int side = 0; side < 2; ++side) {
        step = std::max(step, std::fabs(at(f, side) - at(f - 1, side)));
      }
    }
    return step;
  }
};

// Gives each test its own system of 32 voices whose output the test pulls itself, so that time is
// counted in frames rendered and not by a clock.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(system.create(), audio::Ok);
    ASSERT_EQ(system.initLoopback(32, Rate), audio::Ok);
  }

  // Checks with EXPECT because ASSERT works only in functions that return void; the same holds for
  // the other helpers that return a value.
  audio::Sound make(const std::vector<float>& samples, int mode = audio::ModeLoopOff,
                    int rate = Rate) {
    audio::Sound sound;
    EXPECT_EQ(system.createSoundFromSamples(samples, rate, mode, sound), audio::Ok);
    return sound;
  }

  Output render(int frames) {
    Output out;
    out.stereo.assign(static_cast<size_t>(frames) * 2, 0.0f);
    // The last call may be shorter: 9600 frames are 37 calls of 256 and one of 128.
    for (int done = 0; done < frames; done += Chunk) {
      const int n = std::min(Chunk, frames - done);
      EXPECT_EQ(system.renderLoopback(out.stereo.data() + done * 2, n), audio::Ok);
    }
    return out;
  }

  bool playing(const audio::Channel& channel) {
    // Starts as true, so that a call that never writes it cannot pass for a channel that has
    // ended.
    bool value = true;
    EXPECT_EQ(channel.isPlaying(value), audio::Ok);
    return value;
  }

  audio::System system;
};

// For ratios of amplitudes: 2 gives about 6 dB. A ratio of 0 has no finite value, so silence has
// to be checked without it.
double decibels(double ratio) { return 20 * std::log10(ratio); }

// The expected gains are the cosine and sine of (pan + 1) * Pi / 4, whose squares add up to 1. Pan
// -0.5 gives Pi / 8, so about 0.924 left and 0.383 right; a pan past either end, such as 1.12,
// counts as that end.
TEST_F(Loopback, PanFollowsTheConstantPowerLaw) {
  const float amplitude = 0.5f;
  const audio::Sound tone = make(sine(1000, 1.0, amplitude), audio::ModeLoopNormal);
  const double full = amplitude / std::sqrt(2.0);  // rms of the tone at gain 1
  struct Case {
    float pan;
    double left, right;  // expected gains
  };
  const Case cases[] = {
      {-1.0f, 1.0, 0.0},
      {1.0f, 0.0, 1.0},
      {0.0f, 0.70711, 0.70711},
      {-0.5f, std::cos(Pi / 8), std::sin(Pi / 8)},
      {0.5f, std::sin(Pi / 8), std::cos(Pi / 8)},
      {-1.12f, 1.0, 0.0},
      {1.12f, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    audio::Channel channel;
    ASSERT_EQ(system.playSound(tone, channel), audio::Ok);
    ASSERT_EQ(channel.setPan(c.pan), audio::Ok);
    render(2048);  // let any gain change settle
    // 9600 frames are 200 whole periods of the tone, so the rms does not depend on where the
    // measurement starts.
    const Output out = render(9600);
    const double expected[2] = {c.left, c.right};
    for (int side = 0; side < 2; ++side) {
      const double measured = out.rms(side) / full;
      if (expected[side] == 0.0) {
        EXPECT_LT(measured, 1e-4) << "side " << side;
      } else {
        EXPECT_NEAR(decibels(measured), decibels(expected[side]), 0.5) << "side " << side;
      }
    }
    EXPECT_EQ(channel.stop(), audio::Ok);
    // Lets the stopped tone die away, so that its tail is not measured in the next case.
    render(4096);
  }
}

TEST_F(Loopback, FrequencyIsInHertzAndSetsThePitch) {
  const audio::Sound tone = make(sine(500, 1.0, 0.5), audio::ModeLoopNormal);
  audio::Channel channel;
  ASSERT_EQ(system.playSound(tone, channel), audio::Ok);
  float hz = 0;
  EXPECT_EQ(channel.getFrequency(hz), audio::Ok);
  // A new play runs at the sound's own rate, here 48000 Hz.
  EXPECT_FLOAT_EQ(hz, Rate);
  const int normal = render(Rate / 2).zeroCrossings(0);
  EXPECT_NEAR(normal, 500, 3);  // 500 Hz for half a second: 2 crossings a period

  ASSERT_EQ(channel.setFrequency(2.0f * Rate), audio::Ok);
  EXPECT_EQ(channel.getFrequency(hz), audio::Ok);
  EXPECT_FLOAT_EQ(hz, 2.0f * Rate);
  // One period for the new pitch to take hold before crossings are counted.
  render(Chunk);
  const int doubled = render(Rate / 2).zeroCrossings(0);
  EXPECT_NEAR(static_cast<double>(doubled) / normal, 2.0, 0.02);

  // No frequency is refused: zero and below become the lowest pitch, which still moves on.
  for (float low : {0.0f, -100.0f}) {
    EXPECT_EQ(channel.setFrequency(low), audio::Ok);
    EXPECT_EQ(channel.getFrequency(hz), audio::Ok);
    EXPECT_GT(hz, 0.0f);
    EXPECT_LT(hz, 100.0f);
  }
  EXPECT_TRUE(playing(channel));
}

TEST_F(Loopback, VolumeScalesUpToItsCeilingAndBelowZeroIsSilence) {
  const audio::Sound tone = make(sine(1000, 1.0, 0.5), audio::ModeLoopNormal);
  audio::Channel channel;
  ASSERT_EQ(system.playSound(tone, channel), audio::Ok);
  render(2048);
  // The reference is measured before any volume is set, so the gain of the centre pan cancels out
  // of the ratios below.
  const double full = render(4800).rms(0);
  struct Case {
    float volume;
    double ratio;
  };
  for (const Case c : {Case{0.5f, 0.5}, Case{-0.01f, 0.0}, Case{0.0f, 0.0}, Case{1.5f, 1.5},
                       Case{audio::MaxVolume * 2, audio::MaxVolume}}) {
    SCOPED_TRACE(c.volume);
    ASSERT_EQ(channel.setVolume(c.volume), audio::Ok);
    render(2048);
    const Output out = render(4800);
    EXPECT_NEAR(out.rms(0) / full, c.ratio, 0.01);
    // Compared with the left side's reference: an untouched pan gives both sides the same level.
    EXPECT_NEAR(out.rms(1) / full, c.ratio, 0.01);
  }
  // Neither silence nor a volume past the ceiling may end the play.
  EXPECT_TRUE(playing(channel));
}

TEST_F(Loopback, ASoundPlaysForItsOwnLengthOnceUnlessItLoops) {
  const std::vector<float> tenth(Rate / 10, 0.5f);  // 0.1 s of a constant level
  audio::Channel once;
  // The Sound returned by make() is a temporary that is gone before render(), and the play must go
  // on without it.
  ASSERT_EQ(system.playSound(make(tenth), once), audio::Ok);
  const Output out = render(Rate / 5);
  // The 4800 frames of the sound are numbered from 0, so the last one expected is 4799.
  EXPECT_TRUE(testing_support::endsAt(out.lastSounding(), Rate / 10 - 1, Chunk));
  EXPECT_FALSE(playing(once));

  // Created looping, then set to play once: the set mode wins.
  audio::Sound looped = make(tenth, audio::ModeLoopNormal | audio::ModeLoopBidi | audio::Mode2D);
  audio::Channel loops;
  ASSERT_EQ(system.playSound(looped, loops), audio::Ok);
  // 24000 frames are five times the sound's length, so only a loop still sounds in the last of
  // them.
  EXPECT_EQ(render(Rate / 2).lastSounding(), Rate / 2 - 1);
  EXPECT_TRUE(playing(loops));
  ASSERT_EQ(looped.setMode(audio::ModeLoopOff), audio::Ok);
  audio::Channel again;
  ASSERT_EQ(system.playSound(looped, again), audio::Ok);
  // Stopped so that only the second play is left while 9600 frames, twice the sound's length, are
  // rendered.
  EXPECT_EQ(loops.stop(), audio::Ok);
  render(Rate / 5);
  EXPECT_FALSE(playing(again));
}

TEST_F(Loopback, PauseHoldsTheSoundInPlaceAndResumeContinuesIt) {
  const std::vector<float> tenth(Rate / 10, 0.5f);
  audio::Channel channel;
  ASSERT_EQ(system.playSound(make(tenth), channel), audio::Ok);
  render(Rate / 20);  // half of it
  ASSERT_EQ(channel.setPaused(true), audio::Ok);
  // Ten times the sound's length: had its position moved on during the pause, the play would have
  // ended.
  const Output held = render(Rate);
  EXPECT_TRUE(playing(channel));
  EXPECT_LT(held.lastSounding(), 2 * Chunk);  // silent once the pause took hold

  // Resuming twice must not start the sound again from the top.
  ASSERT_EQ(channel.setPaused(false), audio::Ok);
  ASSERT_EQ(channel.setPaused(false), audio::Ok);
  const Output rest = render(Rate / 10);
  // 2400 frames were left, so the last is expected near 2399; a start from the top would sound on
  // to 4799.
  EXPECT_NEAR(rest.lastSounding(), Rate / 20 - 1, Chunk);
  EXPECT_FALSE(playing(channel));
}

TEST_F(Loopback, TimeToEndFollowsThePlayAndThePitch) {
  const std::vector<float> half(Rate / 2, 0.5f);
  const audio::Sound sound = make(half);
  const auto timeToEnd = [](const audio::Channel& channel) {
    // Starts at -1, which none of the checks below accepts, so a call that leaves it unwritten
    // shows.
    double seconds = -1;
    EXPECT_EQ(channel.timeToEnd(seconds), audio::Ok);
    return seconds;
  };
  // The position is trusted to one render call only: 256 / 48000, about 5.3 ms.
  constexpr double PeriodSeconds = static_cast<double>(Chunk) / Rate;

  audio::Channel never;
  // A channel that never played has nothing left, which is 0 and no error.
  EXPECT_EQ(timeToEnd(never), 0.0);
  audio::Channel channel;
  ASSERT_EQ(system.playSound(sound, channel), audio::Ok);
  EXPECT_NEAR(timeToEnd(channel), 0.5, PeriodSeconds);
  render(Rate / 4);
  EXPECT_NEAR(timeToEnd(channel), 0.25, PeriodSeconds);

  // Twice the frequency plays the rest in half the time.
  ASSERT_EQ(channel.setFrequency(2.0f * Rate), audio::Ok);
  // 0.25 s of sound at twice the speed takes 0.125 s. Nothing is rendered in between, so the
  // answer must follow setFrequency() at once.
  EXPECT_NEAR(timeToEnd(channel), 0.125, PeriodSeconds);
  ASSERT_EQ(channel.setPaused(true), audio::Ok);
  // A paused play has no end in sight until it is resumed, and a looping one, further down, has
  // none at all.
  EXPECT_TRUE(std::isinf(timeToEnd(channel)));
  ASSERT_EQ(channel.setPaused(false), audio::Ok);
  // At the doubled frequency this covers 0.5 s of sound, and only 0.25 s was left.
  render(Rate / 4);  // past its end
  EXPECT_EQ(timeToEnd(channel), 0.0);

  audio::Channel stopped;
  ASSERT_EQ(system.playSound(sound, stopped), audio::Ok);
  ASSERT_EQ(stopped.stop(), audio::Ok);
  EXPECT_EQ(timeToEnd(stopped), 0.0);

  audio::Channel loops;
  ASSERT_EQ(system.playSound(make(half, audio::ModeLoopNormal), loops), audio::Ok);
  EXPECT_TRUE(std::isinf(timeToEnd(loops)));
}

TEST_F(Loopback, StopIsImmediateForTheChannelAndFreeOfClicks) {
  // A constant level is the worst case: a cut would jump from 0.35 to 0 in one sample.
  const audio::Sound level = make(std::vector<float>(Rate, 0.5f), audio::ModeLoopNormal);
  audio::Channel channel;
  ASSERT_EQ(system.playSound(level, channel), audio::Ok);
  // Keeps the start of the play as well, so the way it comes in is held to the same largest step
  // as the stop.
  Output around = render(4 * Chunk);
  ASSERT_EQ(channel.stop(), audio::Ok);
  // Asked before another frame is rendered: the channel counts as stopped while its fade is still
  // to be heard.
  EXPECT_FALSE(playing(channel));
  const Output fade = render(Rate / 10);
  // The step from the last sample before the stop to the first after it counts too.
  around.stereo.insert(around.stereo.end(), fade.stereo.begin(), fade.stereo.end());
  // With steps below 0.01, the fall from 0.35 has to be spread over more than 35 frames.
  EXPECT_LT(around.largestStep(), 0.01f);
  EXPECT_LT(fade.lastSounding(), Rate / 50);  // gone within 20 ms
  EXPECT_EQ(system.update(), audio::Ok);
  EXPECT_EQ(render(Chunk).lastSounding(), -1);
}

TEST_F(Loopback, ThePlayAfterAllVoicesAreBusyTakesTheOldest) {
  const audio::Sound level = make(std::vector<float>(Rate, 0.1f), audio::ModeLoopNormal);
  // One channel more than the fixture has voices.
  std::vector<audio::Channel> channels(33);
  for (int i = 0; i < 32; ++i) {
    ASSERT_EQ(system.playSound(level, channels[i]), audio::Ok);
    // Moves time on between plays, so that each has its own age and the first is clearly the
    // oldest.
    render(Chunk);
  }
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(playing(channels[i])) << i;
  ASSERT_EQ(system.playSound(level, channels[32]), audio::Ok);
  EXPECT_FALSE(playing(channels[0]));
  for (int i = 1; i < 33; ++i) EXPECT_TRUE(playing(channels[i])) << i;
  // The voice given up fades out: the 32 still playing sum to 32 * 0.1 * 0.707 each side.
  render(Rate / 10);
  // The rms of a constant level is the level itself, here about 2.26. That is above full scale, so
  // this test also needs a mix that is not held down to it.
  EXPECT_NEAR(render(Chunk).rms(0), 32 * 0.1 * 0.70711, 0.01);
}

TEST_F(Loopback, AProtectedPlayIsNeverTakenAndWhenAllAreTheNewPlayFails) {
  const audio::Sound level = make(std::vector<float>(Rate, 0.1f), audio::ModeLoopNormal);
  // 32 channels fill the voices, the next takes one over, and the last is for the play that is
  // refused at first.
  std::vector<audio::Channel> channels(34);
  for (int i = 0; i < 32; ++i) {
    ASSERT_EQ(system.playSound(level, channels[i]), audio::Ok);
    // Every play but the last one is protected, as a timer or a sound waited on would be.
    ASSERT_EQ(channels[i].setProtected(i < 31), audio::Ok);
    render(Chunk);
  }
  ASSERT_EQ(system.playSound(level, channels[32]), audio::Ok);
  // The only unprotected play was also the newest, so protection goes before age when a voice is
  // chosen.
  EXPECT_FALSE(playing(channels[31]));
  for (int i = 0; i < 31; ++i) EXPECT_TRUE(playing(channels[i])) << i;
  ASSERT_EQ(channels[32].setProtected(true), audio::Ok);
  // Now all 32 voices are protected: channels 0 to 30 and channel 32.
  EXPECT_EQ(system.playSound(level, channels[33]), audio::ErrMixer);
  // The refused play must have cost no other channel its voice; 31 had lost its own before.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(playing(channels[i]), i != 31) << i;

  // A new play on a protected voice's channel starts unprotected again.
  ASSERT_EQ(channels[0].stop(), audio::Ok);
  ASSERT_EQ(system.playSound(level, channels[0]), audio::Ok);
  ASSERT_EQ(system.playSound(level, channels[33]), audio::Ok);
  // Channel 0 holds the newest play, yet it is the one taken, since it alone is unprotected.
  EXPECT_FALSE(playing(channels[0]));
}

TEST_F(Loopback, AStaleOrEmptyChannelControlsNothing) {
  const std::vector<float> shortSound(Chunk, 0.5f);
  const audio::Sound tone = make(sine(1000, 1.0, 0.5), audio::ModeLoopNormal);

  audio::Channel ended;
  ASSERT_EQ(system.playSound(make(shortSound), ended), audio::Ok);
  // Four periods for a sound of one, so it has ended by itself.
  render(4 * Chunk);
  audio::Channel stopped;
  ASSERT_EQ(system.playSound(tone, stopped), audio::Ok);
  EXPECT_EQ(stopped.stop(), audio::Ok);
  render(Rate / 5);
  EXPECT_EQ(system.update(), audio::Ok);

  // Later plays reuse the voices of the channels above.
  std::vector<audio::Channel> later(8);
  for (audio::Channel& channel : later) ASSERT_EQ(system.playSound(tone, channel), audio::Ok);
  render(2048);
  // The level of the eight later plays together, to be compared once the old channels have been
  // used.
  const double before = render(4800).rms(0);

  const audio::Channel empty;
  // Three ways for a channel to control nothing: its sound ended, it was stopped, or it never
  // played.
  for (audio::Channel channel : {ended, stopped, empty}) {
    EXPECT_FALSE(playing(channel));
    // These calls report Ok but must do nothing. Each would change the level or end a play if it
    // reached a voice that a later channel now uses.
    EXPECT_EQ(channel.setPan(1.12f), audio::Ok);
    EXPECT_EQ(channel.setVolume(0.0f), audio::Ok);
    EXPECT_EQ(channel.setFrequency(1000.0f), audio::Ok);
    EXPECT_EQ(channel.setPaused(true), audio::Ok);
    EXPECT_EQ(channel.setPaused(false), audio::Ok);
    EXPECT_EQ(channel.stop(), audio::Ok);
    // Set to -1 to show that the call writes 0 for a channel without a play.
    float hz = -1;
    EXPECT_EQ(channel.getFrequency(hz), audio::Ok);
    EXPECT_EQ(hz, 0.0f);
  }
  for (const audio::Channel& channel : later) EXPECT_TRUE(playing(channel));
  render(2048);
  // Same length of measurement as before, 100 whole periods, so one later play changed or lost
  // would show.
  EXPECT_NEAR(render(4800).rms(0), before, before * 0.01);

  // An empty sound is refused and the channel keeps the play it had.
  audio::Channel kept = later[0];
  EXPECT_EQ(system.playSound(audio::Sound{}, kept), audio::ErrInvalidHandle);
  EXPECT_TRUE(playing(kept));
  EXPECT_EQ(kept.stop(), audio::Ok);
  // Both are handles to the same play, so a stop through the copy is seen through the original.
  EXPECT_FALSE(playing(later[0]));
}

TEST_F(Loopback, ReleasingASoundStopsItsChannelsAndEmptiesTheHandle) {
  audio::Sound tone = make(sine(1000, 1.0, 0.5), audio::ModeLoopNormal);
  // A second handle to the same sound: release() empties only the handle it is called on, and this
  // one must then be refused as stale.
  const audio::Sound copy = tone;
  audio::Channel channel;
  ASSERT_EQ(system.playSound(tone, channel), audio::Ok);
  render(Chunk);
  ASSERT_EQ(tone.release(), audio::Ok);
  EXPECT_TRUE(tone.empty());
  EXPECT_FALSE(playing(channel));
  // Silent once the stop's fade is over.
  EXPECT_LT(render(Chunk).lastSounding(), testing_support::VoiceFadeFrames);
  float hz = 0;
  EXPECT_EQ(copy.getDefaults(hz), audio::ErrInvalidHandle);
  audio::Channel other;
  EXPECT_EQ(system.playSound(copy, other), audio::ErrInvalidHandle);
  EXPECT_EQ(render(Chunk).lastSounding(), -1);
}

// Walks one system through its states in order, checking what is refused in each: before create(),
// before it is initialised, while it runs, after close() and after release().
TEST(AudioSystem, LifecycleResults) {
  audio::System system;
  std::uint32_t version = 0;
  audio::Sound sound;
  EXPECT_EQ(system.getVersion(version), audio::ErrInvalidHandle);
  EXPECT_EQ(system.init(32), audio::ErrInvalidHandle);
  EXPECT_EQ(system.update(), audio::ErrInvalidHandle);
  ASSERT_EQ(system.create(), audio::Ok);
  EXPECT_EQ(system.getVersion(version), audio::Ok);
  EXPECT_EQ(version, audio::LayerVersion);
  // Created but not initialised has an error of its own, apart from the one for a system that does
  // not exist.
  EXPECT_EQ(system.createSoundFromSamples({0.1f}, Rate, audio::ModeLoopOff, sound),
            audio::ErrNotInitialised);
  // The number of voices goes from 1 to MaxVoices; the values just outside are refused, and the
  // system can still be initialised afterwards.
  EXPECT_EQ(system.initLoopback(0, Rate), audio::ErrInvalidParam);
  EXPECT_EQ(system.initLoopback(audio::MaxVoices + 1, Rate), audio::ErrInvalidParam);
  ASSERT_EQ(system.initLoopback(audio::MaxVoices, Rate), audio::Ok);
  EXPECT_EQ(system.initLoopback(32, Rate), audio::ErrAlreadyInitialised);
  EXPECT_EQ(system.createSoundFromSamples({0.1f}, 0, audio::ModeLoopOff, sound),
            audio::ErrInvalidParam);
  ASSERT_EQ(system.createSoundFromSamples({0.1f}, 22050, audio::ModeLoopOff, sound), audio::Ok);
  float hz = 0;
  EXPECT_EQ(sound.getDefaults(hz), audio::Ok);
  // The sound keeps the rate it was made with, though the system renders at 48000.
  EXPECT_EQ(hz, 22050.0f);

  // Every voice can play at once; closing makes every handle stale.
  std::vector<audio::Channel> channels(audio::MaxVoices);
  // The sound is a single sample long, but nothing is rendered here, so no play ends and frees its
  // voice for the next.
  for (audio::Channel& channel : channels) ASSERT_EQ(system.playSound(sound, channel), audio::Ok);
  EXPECT_EQ(system.close(), audio::Ok);
  bool playing = true;
  // After close() a stale channel still answers Ok with false, while a stale sound, below, gives
  // an error.
  EXPECT_EQ(channels[0].isPlaying(playing), audio::Ok);
  EXPECT_FALSE(playing);
  EXPECT_EQ(sound.getDefaults(hz), audio::ErrInvalidHandle);
  EXPECT_EQ(system.release(), audio::Ok);
  EXPECT_EQ(system.release(), audio::ErrInvalidHandle);
  // The same object can be created and initialised again after its release.
  ASSERT_EQ(system.create(), audio::Ok);
  EXPECT_EQ(system.initLoopback(32, Rate), audio::Ok);
}

TEST(HeardMix, KeepsTheLevelsOfCuesAndNeverReachesFullScale) {
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  // The third argument, left out by the fixture above, selects the mix tested here.
  ASSERT_EQ(system.initLoopback(32, Rate, true), audio::Ok);
  // Plays all the sounds at once and returns the highest sample of either side. It renders 94
  // periods, 24064 frames, just past the 24000 of each sound, then releases them so that the next
  // call starts without them.
  const auto level = [&system](const std::vector<std::vector<float>>& sounds) {
    std::vector<audio::Sound> made(sounds.size());
    std::vector<audio::Channel> channels(sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
      EXPECT_EQ(system.createSoundFromSamples(sounds[i], Rate, audio::ModeLoopOff, made[i]),
                audio::Ok);
      EXPECT_EQ(system.playSound(made[i], channels[i]), audio::Ok);
    }
    std::vector<float> stereo(static_cast<size_t>(Chunk) * 2);
    float peak = 0;
    for (int done = 0; done < Rate / 2; done += Chunk) {
      EXPECT_EQ(system.renderLoopback(stereo.data(), Chunk), audio::Ok);
      for (float s : stereo) peak = std::max(peak, std::fabs(s));
    }
    for (audio::Sound& sound : made) EXPECT_EQ(sound.release(), audio::Ok);
    return peak;
  };
  // Two cues 6 dB apart keep their distance.
  const float loud = level({sine(440, 0.5, 0.8f)});
  const float soft = level({sine(440, 0.5, 0.4f)});
  EXPECT_NEAR(loud / soft, 2.0, 0.02);
  // 0.70711 is the gain of the centre pan, so the peak is about 0.566 times the headroom.
  EXPECT_NEAR(loud, 0.8f * 0.70711f * audio::MixHeadroom, 0.01f);
  // Twelve loud cues at once would sum to several times full scale.
  const float crowd = level(std::vector<std::vector<float>>(12, sine(440, 0.5, 0.9f)));
  EXPECT_LE(crowd, 1.0f);
  EXPECT_GT(crowd, 0.8f);  // brought down to full scale, not scaled away
}

TEST(AudioResults, EveryCodeHasItsOwnText) {
  std::vector<std::string> texts;
  // Relies on the codes running without a gap from Ok up to ResultCount, which is itself no
  // result.
  for (int code = audio::Ok; code < audio::ResultCount; ++code) {
    const std::string text = audio::describe(code);
    EXPECT_NE(text, "Unknown error.") << code;
    // Only the texts of earlier codes are in the list, so a count above 0 means that two codes
    // share one.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 0) << code;
    texts.push_back(text);
  }
  EXPECT_STREQ(audio::describe(audio::Ok), "No errors.");
  // One below the range, the first past it, and one far outside.
  for (int code : {-1, static_cast<int>(audio::ResultCount), 1000}) {
    EXPECT_STREQ(audio::describe(code), "Unknown error.") << code;
  }
}

// A setting counts only when it is in [general], has a value and is not commented out. Blanks
// around names, tabs and a CR before the line's end make no difference, and a longer name such as
// period_sizes is no match.
TEST(AudioConfig, APeriodSetInTheGeneralSectionIsTheUsers) {
  struct Case {
    const char* text;
    bool sets;
  };
  const Case cases[] = {
      {"", false},
      {"[general]\n#period_size = 1024\n#periods = 3\n", false},  // the packaged sample
      {"[general]\nperiod_size = 512\n", true},
      {"periods=2\n", true},  // before any section is [general]
      {"  [general]  \n\tperiods = 4\r\n", true},
      {"[general]\nperiod_size =\n", false},  // an empty value keeps the default
      {"[alsa]\nperiod_size = 512\n", false},
      {"[alsa]\nmmap = true\n[general]\nperiods = 2\n", true},
      {"[general]\nperiod_sizes = 2\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(audio::configSetsPeriod(c.text), c.sets) << c.text;
}

// The first driver named decides, so "alsa,pulse" does not lead to the server. A name with a minus
// only takes that driver out: "-alsa" leaves pulse in, "-pulse" does not. Blanks and empty entries
// are passed over.
TEST(AudioConfig, TheServerIsWrittenToUnlessTheDriversLeadElsewhere) {
  struct Case {
    const char* drivers;
    bool server;
  };
  const Case cases[] = {
      {"", true},  // OpenAL Soft's own order, which starts with PulseAudio
      {"pulse", true},
      {" pulse , alsa", true},
      {"-alsa", true},
      {",,pulse", true},
      {"null", false},
      {"alsa,pulse", false},
      {"-pulse", false},
      {"alsa,-pulse", false},
      {"pulseaudio", false},  // no driver of OpenAL Soft's: the user wants something else
  };
  for (const Case& c : cases) {
    EXPECT_EQ(audio::driversLeadToServer(c.drivers), c.server) << '"' << c.drivers << '"';
  }
}

}  // namespace
