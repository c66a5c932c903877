// Sound files decoded into memory: formats, the mix-down to mono, and the files refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "support/temp_dir.h"

namespace {

using audio::SoundFileFormat;

// Rises evenly from -0.5 to one step short of +0.5, so nothing clips and no two neighbours are
// equal. With 1000 frames the step is 0.001, about sixteen times the 16-bit tolerance used below,
// so samples shifted by even one frame would show.
std::vector<float> ramp(int frames) {
  std::vector<float> samples(frames);
  for (int i = 0; i < frames; ++i) samples[i] = -0.5f + static_cast<float>(i) / frames;
  return samples;
}

TEST(SoundDecoding, MonoFilesComeBackAsWritten) {
  struct Case {
    const char* name;
    SoundFileFormat format;
    int rate;
    // The 16-bit formats may be off by 1/16384, two steps of 1/32768 each, which leaves room for
    // rounding on the way out and back. Float samples must return exactly, hence zero.
    float tolerance;  // of the sample format
  };
  const Case cases[] = {
      {"pcm16.wav", SoundFileFormat::Wav16, 22050, 1.0f / 16384},
      {"float.wav", SoundFileFormat::WavFloat, 48000, 0.0f},
      {"lossless.flac", SoundFileFormat::Flac16, 44100, 1.0f / 16384},
  };
  testing_support::TempDir dir;
  const std::vector<float> written = ramp(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(audio::writeSoundFile(dir.file(c.name), written, c.rate, c.format), audio::Ok);
    audio::DecodedSound decoded;
    ASSERT_EQ(audio::decodeSoundFile(dir.file(c.name), decoded), audio::Ok);
    EXPECT_EQ(decoded.sampleRate, c.rate);
    // Must stop the test on a mismatch, since the loop below indexes the decoded samples by the
    // written length.
    ASSERT_EQ(decoded.samples.size(), written.size());
    // A stride of 97 checks eleven samples, from 0 to 970, spread over the whole ramp.
    for (size_t i = 0; i < written.size(); i += 97) {
      EXPECT_NEAR(decoded.samples[i], written[i], c.tolerance) << i;
    }
  }
}

TEST(SoundDecoding, ChannelsAreMixedDownToTheirMean) {
  testing_support::TempDir dir;
  // Left at +0.6 and right at -0.2: the mono mix is their mean, +0.2.
  std::vector<float> stereo;
  // Interleaved, left then right: 500 frames make 1000 values.
  for (int i = 0; i < 500; ++i) stereo.insert(stereo.end(), {0.6f, -0.2f});
  ASSERT_EQ(audio::writeSoundFileChannels(dir.file("stereo.wav"), stereo, 2, 32000,
                                          SoundFileFormat::WavFloat),
            audio::Ok);
  audio::DecodedSound decoded;
  ASSERT_EQ(audio::decodeSoundFile(dir.file("stereo.wav"), decoded), audio::Ok);
  // One sample per frame must remain, so 500 and not the 1000 values written.
  ASSERT_EQ(decoded.samples.size(), 500u);
  EXPECT_FLOAT_EQ(decoded.samples[0], 0.2f);
  EXPECT_FLOAT_EQ(decoded.samples[499], 0.2f);
}

TEST(SoundDecoding, FilesThatAreNoSoundAreRefusedAndLeaveTheHandleEmpty) {
  testing_support::TempDir dir;
  dir.write("carte.txt", "#############################\n");
  dir.write("empty.wav", "");
  dir.write("truncated.wav", "RIFF\x24\x00\x00\x00WAVEfmt ");
  // Nobody ever writes to the FIFO: a reader that waited for a writer would hang here.
  ASSERT_EQ(mkfifo(dir.file("fifo.wav").c_str(), 0600), 0);
  struct Case {
    std::string path;
    int result;
  };
  const Case cases[] = {
      {dir.file("missing.wav"), audio::ErrFileNotFound},
      {dir.file("carte.txt"), audio::ErrFileFormat},
      {dir.file("empty.wav"), audio::ErrFileFormat},
      {dir.file("truncated.wav"), audio::ErrFileFormat},
      {dir.path(), audio::ErrFileFormat},  // a folder opens but holds no sound
      {dir.file("fifo.wav"), audio::ErrFileFormat},
      {"/dev/zero", audio::ErrFileFormat},  // a device would read as endless silence
  };
  // One system serves all the cases, so a refused file must also leave it able to answer for the
  // next one.
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  ASSERT_EQ(system.initLoopback(4, 48000), audio::Ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    audio::DecodedSound decoded;
    EXPECT_EQ(audio::decodeSoundFile(c.path, decoded), c.result);
    audio::Sound sound;
    // The same file goes through the system as well, which must pass on the decoder's own error
    // code.
    EXPECT_EQ(system.createSound(c.path, audio::ModeLoopOff, sound), c.result);
    EXPECT_TRUE(sound.empty());
  }
}

// The file's 11025 Hz differs from the output's 48000 Hz, so a sound that took its frequency from
// the output would fail here.
TEST(SoundDecoding, CreatedSoundsKeepTheFileRateAsTheirFrequency) {
  testing_support::TempDir dir;
  ASSERT_EQ(audio::writeSoundFile(dir.file("a.flac"), ramp(300), 11025, SoundFileFormat::Flac16),
            audio::Ok);
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  ASSERT_EQ(system.initLoopback(4, 48000), audio::Ok);
  audio::Sound sound;
  ASSERT_EQ(system.createSound(dir.file("a.flac"), 14, sound), audio::Ok);
  float hz = 0;
  EXPECT_EQ(sound.getDefaults(hz), audio::Ok);
  EXPECT_EQ(hz, 11025.0f);
}

TEST(SoundDecoding, HeldBytesGrowWithTheSoundAndEndWithIt) {
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  ASSERT_EQ(system.initLoopback(4, 48000), audio::Ok);
  audio::Sound shorter;
  audio::Sound longer;
  ASSERT_EQ(system.createSoundFromSamples(ramp(1000), 48000, audio::ModeLoopOff, shorter),
            audio::Ok);
  ASSERT_EQ(system.createSoundFromSamples(ramp(3000), 48000, audio::ModeLoopOff, longer),
            audio::Ok);
  std::size_t shortBytes = 0;
  std::size_t longBytes = 0;
  ASSERT_EQ(shorter.heldBytes(shortBytes), audio::Ok);
  ASSERT_EQ(longer.heldBytes(longBytes), audio::Ok);
  // For 1000 frames that is 2000 bytes or more.
  EXPECT_GE(shortBytes, 1000u * 2);  // at least 16 bits a frame
  // Three times the frames must hold exactly three times the bytes, so a fixed overhead counted
  // per sound would break this.
  EXPECT_EQ(longBytes, 3 * shortBytes);
  // Both handles name the same sound: releasing it through one must invalidate the other, rather
  // than leave the copy keeping the samples alive.
  audio::Sound copy = shorter;
  ASSERT_EQ(shorter.release(), audio::Ok);
  EXPECT_EQ(copy.heldBytes(shortBytes), audio::ErrInvalidHandle);
}

}  // namespace
