// A streamed sound on a real output, mixed in real time and fed by the layer's own thread:
// OpenAL Soft's wave writer records it whole, without a gap, and it ends when its time to end
// said.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "support/channel_wait.h"
#include "support/temp_dir.h"

namespace {

constexpr int FileRate = 22050;  // Hz, as the default pack's timers
// Played this many times faster, the queue of buffers drains in under 200 milliseconds: a
// feeder that falls behind would leave gaps. The whole sound lasts under two seconds.
constexpr float Pitch = 16.0f;
constexpr float Level = 0.5f;

TEST(StreamOnWaveOutput, AFastStreamIsRecordedWithoutAGapAndEndsOnTime) {
  testing_support::TempDir dir;
  const std::string wav = dir.file("out.wav");
  dir.write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + wav + "\n");
  setenv("ALSOFT_CONF", dir.file("alsoft.conf").c_str(), 1);
  const double seconds = audio::StreamedSoundSeconds + 1.0;
  const std::string path = dir.file("long.wav");
  ASSERT_EQ(audio::writeSoundFile(path, std::vector<float>(seconds * FileRate, Level), FileRate,
                                  audio::SoundFileFormat::Wav16),
            audio::Ok);
  double left = 0;
  double ended = 0;
  {
    audio::System system;
    ASSERT_EQ(system.create(), audio::Ok);
    ASSERT_EQ(system.init(8), audio::Ok);
    audio::Sound sound;
    ASSERT_EQ(system.createSound(path, audio::ModeLoopOff, sound), audio::Ok);
    std::size_t held = 0;
    ASSERT_EQ(sound.heldBytes(held), audio::Ok);
    ASSERT_LT(held, std::size_t{1} << 20) << "the sound is not streamed";
    audio::Channel channel;
    ASSERT_EQ(system.playSound(sound, channel), audio::Ok);
    ASSERT_EQ(channel.setFrequency(Pitch * FileRate), audio::Ok);
    ASSERT_EQ(channel.timeToEnd(left), audio::Ok);
    ended = testing_support::secondsUntilEnded(channel);
    ASSERT_EQ(system.close(), audio::Ok);
  }
  EXPECT_NEAR(left, seconds / Pitch, 0.05);
  EXPECT_NEAR(ended, left, 0.1);

  audio::DecodedSound written;
  ASSERT_EQ(audio::decodeSoundFile(wav, written), audio::Ok);
  const std::vector<float>& s = written.samples;
  // Centred, each side carries 0.707 of the level, less the mix's headroom; the file's two
  // sides are averaged.
  const float expected = Level * 0.70711f * audio::MixHeadroom;
  size_t first = 0;
  while (first < s.size() && s[first] < expected / 2) ++first;
  size_t last = s.size();
  while (last > first && s[last - 1] < expected / 2) --last;
  size_t gaps = 0;
  for (size_t i = first; i < last; ++i) gaps += std::fabs(s[i] - expected) > 0.01f ? 1 : 0;
  EXPECT_EQ(gaps, 0u);
  EXPECT_NEAR(static_cast<double>(last - first) / written.sampleRate, seconds / Pitch, 0.05);
}

}  // namespace
