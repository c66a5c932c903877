// Sound files on disk: decoding any format libsndfile reads into mono samples, and writing
// mono samples as WAV or FLAC (the sound pack generator and the tests make their sounds so).
#pragma once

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
