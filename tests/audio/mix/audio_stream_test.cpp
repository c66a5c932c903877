// Long sounds, decoded as they play, measured on the samples a loopback system renders: they
// must sound exactly as the same sound decoded whole, and a bad file must end them early.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "support/sound_end.h"
#include "support/temp_dir.h"

namespace {

// A low rate keeps the long sounds of these tests quick to write and to render.
constexpr int Rate = 8000;
constexpr int Chunk = 256;  // frames per render call
// Just long enough to be streamed.
constexpr double LongSeconds = audio::StreamedSoundSeconds + 0.5;
// What a streamed sound may hold; decoded whole, even the shortest of them holds more.
constexpr std::size_t StreamedBytesBound = std::size_t{512} << 10;

// Noise that differs everywhere, so that a buffer lost, doubled or misplaced shows.
std::vector<float> noise(std::size_t frames) {
  std::vector<float> samples(frames);
  std::uint32_t state = 12345;
  for (float& s : samples) {
    state = state * 1664525u + 1013904223u;
    s = 0.5f * (static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f);
  }
  return samples;
}

std::vector<float> level(std::size_t frames, float value) {
  return std::vector<float>(frames, value);
}

struct Rendered {
  std::vector<float> stereo;
  std::size_t frames() const { return stereo.size() / 2; }
  // Last frame with any sound on either side, or -1.
  long lastSounding() const {
    for (long f = static_cast<long>(frames()) - 1; f >= 0; --f) {
      if (std::fabs(stereo[f * 2]) > 1e-4f || std::fabs(stereo[f * 2 + 1]) > 1e-4f) return f;
    }
    return -1;
  }
};

class LoopbackSystem {
 public:
  LoopbackSystem() {
    EXPECT_EQ(system.create(), audio::Ok);
    EXPECT_EQ(system.initLoopback(8, Rate), audio::Ok);
  }
  Rendered render(long frames) {
    Rendered out;
    out.stereo.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (long done = 0; done < frames; done += Chunk) {
      const int n = static_cast<int>(std::min<long>(Chunk, frames - done));
      EXPECT_EQ(system.renderLoopback(out.stereo.data() + done * 2, n), audio::Ok);
    }
    return out;
  }
  audio::System system;
};

bool playing(const audio::Channel& channel) {
  bool value = false;
  EXPECT_EQ(channel.isPlaying(value), audio::Ok);
  return value;
}

double timeToEnd(const audio::Channel& channel) {
  double seconds = -1;
  EXPECT_EQ(channel.timeToEnd(seconds), audio::Ok);
  return seconds;
}

std::size_t heldBytes(const audio::Sound& sound) {
  std::size_t bytes = 0;
  EXPECT_EQ(sound.heldBytes(bytes), audio::Ok);
  return bytes;
}

// Resident memory of this process, in bytes.
std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A 16-bit mono WAV of `frames` frames of silence, written sparse: an hour costs no disk and no
// time. `tone` frames of a constant level are written from `toneAt` on.
void writeLongWav(const std::string& path, std::int64_t frames, std::int64_t toneAt,
                  std::int64_t tone) {
  const auto u32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const auto u16 = [](std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * 2);
  std::string header = "RIFF";
  u32(header, 36 + dataBytes);
  header += "WAVEfmt ";
  u32(header, 16);
  u16(header, 1);  // integer samples
  u16(header, 1);  // mono
  u32(header, Rate);
  u32(header, Rate * 2);
  u16(header, 2);
  u16(header, 16);
  header += "data";
  u32(header, dataBytes);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(header.size() + dataBytes)), 0);
  const std::vector<std::int16_t> loud(static_cast<std::size_t>(tone), 16384);
  const off_t at = static_cast<off_t>(header.size() + toneAt * 2);
  ASSERT_EQ(::pwrite(fd, loud.data(), loud.size() * 2, at), static_cast<ssize_t>(loud.size() * 2));
  ::close(fd);
}

class Streaming : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::vector<float>& samples,
                    audio::SoundFileFormat format = audio::SoundFileFormat::Wav16) {
    const std::string path = dir.file(name);
    EXPECT_EQ(audio::writeSoundFile(path, samples, Rate, format), audio::Ok);
    return path;
  }

  // The sound made from the file, streamed (it holds far less than its samples).
  audio::Sound streamedSound(audio::System& system, const std::string& path, int mode) {
    audio::Sound sound;
    EXPECT_EQ(system.createSound(path, mode, sound), audio::Ok);
    EXPECT_LT(heldBytes(sound), StreamedBytesBound);
    return sound;
  }

  testing_support::TempDir dir;
};

// The same play on both systems: the streamed sound on one, the file decoded whole on the
// other; the pause lasts longer than the queue holds.
TEST_F(Streaming, AStreamedSoundPlaysTheSamplesOfTheDecodedOne) {
  const std::string path = write("long.wav", noise(static_cast<std::size_t>(LongSeconds * Rate)));
  audio::DecodedSound decodedFile;
  ASSERT_EQ(audio::decodeSoundFile(path, decodedFile), audio::Ok);
  const double length = static_cast<double>(decodedFile.samples.size());
  struct Case {
    float pitch;
    float pan;
    bool loops;
  };
  const Case cases[] = {
      {1.0f, 0.0f, false},   {1.0f, -1.0f, true}, {0.63f, 0.4f, true},
      {1.87f, -0.75f, true}, {2.5f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " pan " << c.pan);
    LoopbackSystem streamed;
    LoopbackSystem decoded;
    const int mode = c.loops ? audio::ModeLoopNormal : audio::ModeLoopOff;
    audio::Sound fromFile = streamedSound(streamed.system, path, mode);
    audio::Sound whole;
    ASSERT_EQ(decoded.system.createSoundFromSamples(decodedFile.samples, Rate, mode, whole),
              audio::Ok);
    audio::Channel channels[2];
    LoopbackSystem* systems[2] = {&streamed, &decoded};
    const audio::Sound* sounds[2] = {&fromFile, &whole};
    Rendered out[2];
    for (int k = 0; k < 2; ++k) {
      audio::Channel& channel = channels[k];
      ASSERT_EQ(systems[k]->system.playSound(*sounds[k], channel), audio::Ok);
      ASSERT_EQ(channel.setPan(c.pan), audio::Ok);
      ASSERT_EQ(channel.setFrequency(Rate * c.pitch), audio::Ok);
      Rendered first = systems[k]->render(3 * Rate);
      ASSERT_EQ(channel.setPaused(true), audio::Ok);
      systems[k]->render(10 * Rate);
      ASSERT_EQ(channel.setPaused(false), audio::Ok);
      // Through the end, or past the loop's seam and the head it comes round to.
      const long rest = static_cast<long>(length / c.pitch) - 3 * Rate + 6 * Rate;
      out[k] = systems[k]->render(rest);
      out[k].stereo.insert(out[k].stereo.begin(), first.stereo.begin(), first.stereo.end());
      EXPECT_EQ(playing(channel), c.loops);
    }
    ASSERT_EQ(out[0].frames(), out[1].frames());
    long firstDiff = -1;
    for (std::size_t i = 0; i < out[0].stereo.size() && firstDiff < 0; ++i) {
      if (out[0].stereo[i] != out[1].stereo[i]) firstDiff = static_cast<long>(i / 2);
    }
    EXPECT_EQ(firstDiff, -1) << "the streamed sound differs from frame " << firstDiff;
    const double last = c.loops ? static_cast<double>(out[0].frames()) : length / c.pitch;
    EXPECT_TRUE(testing_support::endsAt(out[0].lastSounding(), static_cast<long>(last) - 1, Chunk));
  }
}

TEST_F(Streaming, TimeToEndAndTheEndFollowTheStreamedPlay) {
  LoopbackSystem loopback;
  const std::string path =
      write("long.flac", level(static_cast<std::size_t>(LongSeconds * Rate), 0.5f),
            audio::SoundFileFormat::Flac16);
  const audio::Sound sound = streamedSound(loopback.system, path, audio::ModeLoopOff);
  audio::Channel channel;
  ASSERT_EQ(loopback.system.playSound(sound, channel), audio::Ok);
  EXPECT_NEAR(timeToEnd(channel), LongSeconds, 0.001);
  ASSERT_EQ(channel.setFrequency(2.0f * Rate), audio::Ok);
  loopback.render(5 * Rate);
  const double left = (LongSeconds - 10.0) / 2.0;
  EXPECT_NEAR(timeToEnd(channel), left, static_cast<double>(Chunk) / Rate);
  const Rendered rest = loopback.render(static_cast<long>((left + 1.0) * Rate));
  EXPECT_TRUE(testing_support::endsAt(rest.lastSounding(), static_cast<long>(left * Rate), Chunk));
  EXPECT_FALSE(playing(channel));
  EXPECT_EQ(timeToEnd(channel), 0.0);
}

TEST_F(Streaming, AStopFadesTheStreamOutAndLetsItGo) {
  LoopbackSystem loopback;
  const std::string path =
      write("long.wav", level(static_cast<std::size_t>(LongSeconds * Rate), 0.5f));
  audio::Sound sound = streamedSound(loopback.system, path, audio::ModeLoopNormal);
  audio::Channel channel;
  ASSERT_EQ(loopback.system.playSound(sound, channel), audio::Ok);
  Rendered around = loopback.render(5 * Rate);  // well into the file, past the head
  ASSERT_EQ(channel.stop(), audio::Ok);
  EXPECT_FALSE(playing(channel));
  const Rendered fade = loopback.render(Rate / 5);
  float step = 0;
  around.stereo.insert(around.stereo.end(), fade.stereo.begin(), fade.stereo.end());
  for (std::size_t i = 2; i < around.stereo.size(); ++i) {
    step = std::max(step, std::fabs(around.stereo[i] - around.stereo[i - 2]));
  }
  EXPECT_LT(step, 0.01f);                     // no click
  EXPECT_LT(fade.lastSounding(), Rate / 20);  // gone within 50 ms
  EXPECT_EQ(loopback.system.update(), audio::Ok);
  // The voice plays another sound cleanly once the stream has gone.
  ASSERT_EQ(sound.release(), audio::Ok);
  EXPECT_EQ(loopback.render(Rate).lastSounding(), -1);
}

// A streamed file found bad as it plays ends its sound there, with one line on stderr; the
// system goes on playing other sounds.
TEST_F(Streaming, ABadFileEndsItsSoundEarlyWithOneLine) {
  const std::size_t frames = static_cast<std::size_t>(LongSeconds * Rate);
  enum class Harm { CutBefore, CutWhilePlaying, Garbled, Removed };
  struct Case {
    const char* name;
    audio::SoundFileFormat format;
    Harm harm;
    int mode;
  };
  const Case cases[] = {
      {"cut.flac", audio::SoundFileFormat::Flac16, Harm::CutBefore, audio::ModeLoopOff},
      {"cut.wav", audio::SoundFileFormat::Wav16, Harm::CutWhilePlaying, audio::ModeLoopNormal},
      {"junk.flac", audio::SoundFileFormat::Flac16, Harm::Garbled, audio::ModeLoopNormal},
      {"gone.wav", audio::SoundFileFormat::Wav16, Harm::Removed, audio::ModeLoopOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackSystem loopback;
    const std::string path = write(c.name, noise(frames), c.format);
    const auto half = std::filesystem::file_size(path) / 2;
    if (c.harm == Harm::CutBefore) std::filesystem::resize_file(path, half);
    if (c.harm == Harm::Garbled) {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(half));
      const std::string junk(4000, '\x5a');
      file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const audio::Sound sound = streamedSound(loopback.system, path, c.mode);
    if (c.harm == Harm::CutWhilePlaying) std::filesystem::resize_file(path, half);
    if (c.harm == Harm::Removed) std::filesystem::remove(path);
    audio::Channel channel;
    testing::internal::CaptureStderr();
    ASSERT_EQ(loopback.system.playSound(sound, channel), audio::Ok);
    const Rendered out = loopback.render(static_cast<long>(LongSeconds * Rate) + Rate);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(playing(channel));
    EXPECT_LT(out.lastSounding(), static_cast<long>(frames * 3 / 4));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(c.name), std::string::npos) << said;

    // Another play of the same bad sound ends the same way, silently this time.
    testing::internal::CaptureStderr();
    ASSERT_EQ(loopback.system.playSound(sound, channel), audio::Ok);
    loopback.render(static_cast<long>(LongSeconds * Rate));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(playing(channel));
  }
}

// An hour and more: past the longest sound held decoded, and it costs no more memory than a
// sound of a few seconds.
TEST_F(Streaming, AnHourLongFileIsAcceptedAndHeldInLittleMemory) {
  LoopbackSystem loopback;
  const std::string path = dir.file("hour.wav");
  const std::int64_t frames = audio::MaxSoundFrames + std::int64_t{Rate} * 60;
  writeLongWav(path, frames, 40 * Rate, Rate);
  const std::size_t before = residentBytes();
  const audio::Sound sound = streamedSound(loopback.system, path, audio::ModeLoopOff);
  float frequency = 0;
  ASSERT_EQ(sound.getDefaults(frequency), audio::Ok);
  EXPECT_EQ(frequency, Rate);
  audio::Channel channel;
  ASSERT_EQ(loopback.system.playSound(sound, channel), audio::Ok);
  EXPECT_NEAR(timeToEnd(channel), static_cast<double>(frames) / Rate, 0.001);
  const Rendered out = loopback.render(42 * Rate);
  EXPECT_NEAR(out.lastSounding(), 41 * Rate - 1, 1);  // the level written 40 s in
  EXPECT_TRUE(playing(channel));
  // Decoded whole, the file would hold 128 MiB.
  EXPECT_LT(residentBytes() - std::min(before, residentBytes()), 16 * StreamedBytesBound);
}

// The voices moved to another output, as when the device comes back: a streamed loop goes on
// from its place, pitch and pan exactly as the same sound decoded whole, whether its place is
// in the head kept in memory or further on, where its reader has to seek.
TEST_F(Streaming, AMovedStreamGoesOnFromItsPlace) {
  const std::string path = write("long.wav", noise(static_cast<std::size_t>(LongSeconds * Rate)));
  audio::DecodedSound decodedFile;
  ASSERT_EQ(audio::decodeSoundFile(path, decodedFile), audio::Ok);
  constexpr float Pitch = 1.3f;
  for (const double before : {1.0, 10.0, 22.0}) {  // seconds played before the move
    SCOPED_TRACE(before);
    Rendered out[2];
    for (int k = 0; k < 2; ++k) {
      audio::System system;
      ASSERT_EQ(system.create(), audio::Ok);
      ASSERT_EQ(system.initLoopback(4, Rate), audio::Ok);
      audio::Sound sound;
      if (k == 0) {
        sound = streamedSound(system, path, audio::ModeLoopNormal);
      } else {
        ASSERT_EQ(
            system.createSoundFromSamples(decodedFile.samples, Rate, audio::ModeLoopNormal, sound),
            audio::Ok);
      }
      audio::Channel channel;
      ASSERT_EQ(system.playSound(sound, channel), audio::Ok);
      ASSERT_EQ(channel.setPan(-0.3f), audio::Ok);
      ASSERT_EQ(channel.setFrequency(Pitch * Rate), audio::Ok);
      std::vector<float> scratch(static_cast<std::size_t>(before * Rate) * 2);
      ASSERT_EQ(system.renderLoopback(scratch.data(), static_cast<int>(before * Rate)), audio::Ok);
      ASSERT_EQ(system.rebuildOutput(), audio::Ok);
      // On past the loop's seam and the head after it.
      const int after = 24 * Rate;
      out[k].stereo.assign(static_cast<std::size_t>(after) * 2, 0.0f);
      ASSERT_EQ(system.renderLoopback(out[k].stereo.data(), after), audio::Ok);
      EXPECT_TRUE(playing(channel));
    }
    EXPECT_EQ(out[0].stereo, out[1].stereo);
    EXPECT_EQ(out[0].lastSounding(), static_cast<long>(out[0].frames()) - 1);
  }
}

}  // namespace
