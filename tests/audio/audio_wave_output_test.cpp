// The real output path with OpenAL Soft's wave writer: what is played lands in the file, and
// sounds end in real time when their time to end says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "support/channel_wait.h"
#include "support/temp_dir.h"

namespace {

TEST(WaveOutput, APlayedToneIsWrittenAndEndsInRealTime) {
  testing_support::TempDir dir;
  const std::string wav = dir.file("out.wav");
  dir.write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + wav + "\n");
  setenv("ALSOFT_CONF", dir.file("alsoft.conf").c_str(), 1);
  {
    audio::System system;
    ASSERT_EQ(system.create(), audio::Ok);
    ASSERT_EQ(system.init(32), audio::Ok);
    int rate = 0;
    ASSERT_EQ(system.outputRate(rate), audio::Ok);
    std::vector<float> tone(rate / 5);  // 0.2 s at 440 Hz
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * M_PI * 440 * i / rate);
    audio::Sound sound;
    ASSERT_EQ(system.createSoundFromSamples(tone, rate, audio::ModeLoopOff, sound), audio::Ok);
    audio::Channel channel;
    ASSERT_EQ(system.playSound(sound, channel), audio::Ok);
    // The game's busy waits ask only isPlaying; the sound must end without update().
    const double ended = testing_support::secondsUntilEnded(channel);
    EXPECT_GE(ended, 0.0) << "the sound never ended";
    EXPECT_GE(ended, 0.15);

    // A sound never ends sooner than its time to end less one mixing period, whenever asked.
    double period = 0;
    ASSERT_EQ(system.mixPeriod(period), audio::Ok);
    EXPECT_GT(period, 0.0);
    for (int delayMs : {0, 7, 31, 66, 103, 150}) {
      ASSERT_EQ(system.playSound(sound, channel), audio::Ok);
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      // The end is timed from just before the question for the lower bound and from just
      // after it for the upper one, so that a test thread put aside between the two by a busy
      // machine cannot make a right answer look wrong.
      double left = 0;
      const auto beforeAsking = std::chrono::steady_clock::now();
      ASSERT_EQ(channel.timeToEnd(left), audio::Ok);
      const auto afterAsking = std::chrono::steady_clock::now();
      ASSERT_GE(testing_support::secondsUntilEnded(channel), 0.0) << "the sound never ended";
      EXPECT_GE(testing_support::secondsSince(beforeAsking), left - period - 0.001)
          << "asked " << delayMs << " ms in";
      EXPECT_LE(testing_support::secondsSince(afterAsking), left + 2 * period)
          << "asked " << delayMs << " ms in";
    }
    ASSERT_EQ(system.close(), audio::Ok);
  }
  audio::DecodedSound written;
  ASSERT_EQ(audio::decodeSoundFile(wav, written), audio::Ok);
  float peak = 0;
  for (float s : written.samples) peak = std::max(peak, std::fabs(s));
  // Centred, each side carries 0.707 of the tone, less the mix's headroom; the file's two
  // sides are averaged.
  EXPECT_NEAR(peak, 0.5f * 0.70711f * audio::MixHeadroom, 0.02f);
}

}  // namespace
