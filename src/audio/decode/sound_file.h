// Sound files on disk: decoding any format libsndfile reads into mono samples, and writing
// mono samples as WAV or FLAC (the sound pack generator and the tests make their sounds so).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

// A whole sound in memory: mono floats -1..+1.
struct DecodedSound {
  std::vector<float> samples;
  int sampleRate = 0;  // Hz
};

// Reads the whole file, mixing every channel down to mono. Returns an audio::Result:
// ErrFileNotFound, ErrFileFormat (also for anything but an ordinary file: a folder, a device,
// a FIFO, which is never waited on), ErrFileTooLarge (more than MaxSoundFrames) or ErrNoMemory.
int decodeSoundFile(const std::string& path, DecodedSound& sound);

enum class SoundFileFormat { Wav16, WavFloat, Flac16 };

// Writes mono samples (clipped to -1..+1) to `path`. Returns Ok or ErrFileNotFound when the
// file cannot be written. The same samples always give the same bytes.
int writeSoundFile(const std::string& path, const std::vector<float>& samples, int sampleRate,
                   SoundFileFormat format);

// Reads every channel of a file as it is, interleaved (recordings of the mix, in tests and
// measures). Returns what decodeSoundFile does.
int readSoundFileChannels(const std::string& path, std::vector<float>& interleaved, int& channels,
                          int& sampleRate);

// Writes interleaved samples with `channels` channels, for tests of the mix-down.
int writeSoundFileChannels(const std::string& path, const std::vector<float>& interleaved,
                           int channels, int sampleRate, SoundFileFormat format);

}  // namespace audio

namespace audio {

// A sound file read a piece at a time, mixed down to mono as decodeSoundFile does: the stream
// feeder keeps one open per play of a long sound. The file closes with the object.
class SoundFileReader {
 public:
  SoundFileReader();
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  // Opens an ordinary file as decodeSoundFile does; returns its results.
  int open(const std::string& path);
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // Frames the file says it holds; -1 when the container does not tell.
  std::int64_t frames() const { return frames_; }
  // Goes to a frame of the file; false when the file cannot seek there.
  bool seek(std::int64_t frame);
  // Reads up to `count` frames into `mono` (resized to what was read). Returns the frames read,
  // 0 at the end of the file, -1 when the file cannot be decoded there.
  std::int64_t read(std::int64_t count, std::vector<float>& mono);

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  int channels_ = 0;
  int sampleRate_ = 0;
  std::int64_t frames_ = -1;
  std::vector<float> block_;  // interleaved frames as the file holds them
};

}  // namespace audio
