/*
 * Reads sound files through libsndfile, either whole or block by block, and writes them back out.
 * The three readers share openForReading, so they accept the same files and report the same
 * errors. Decoding for play averages the channels to mono, while the channel functions keep them
 * interleaved. The whole-file readers hand over their outputs only once everything has succeeded,
 * so a failure leaves the caller's data as it was. SoundFileReader keeps its file open between
 * calls: open() must succeed before seek() and read() can.
 */
#include "audio/decode/sound_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "audio/audio.h"

namespace audio {

namespace {

// Frames decoded per libsndfile call.
constexpr sf_count_t ReadBlockFrames = 4096;

// Closes the libsndfile handle on every way out.
struct SndFile {
  // Null until a file is opened, so an early return before or after a failed open closes nothing.
  SNDFILE* file = nullptr;
  ~SndFile() {
    if (file != nullptr) sf_close(file);
  }
};

// Closes a file descriptor on every way out; libsndfile is told never to close it itself.
struct FileDescriptor {
  // Negative means nothing to close; 0 is a valid descriptor and is closed.
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens an ordinary file for decoding. The descriptor is opened without blocking, so that a
// FIFO with no writer is refused at once instead of holding the game; folders, devices and
// FIFOs are not sounds.
int openForReading(const std::string& path, FileDescriptor& descriptor, SndFile& in,
                   SF_INFO& info) {
  // Any failure to open, a refused permission included, is reported as ErrFileNotFound.
  descriptor.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor.fd < 0) return ErrFileNotFound;
  struct stat status {};
  // Asks about the descriptor rather than the path, so the file checked is the one decoded even if
  // the path is replaced in between.
  if (fstat(descriptor.fd, &status) != 0) return ErrFileNotFound;
  if (!S_ISREG(status.st_mode)) return ErrFileFormat;
  // SF_FALSE leaves the descriptor to FileDescriptor; with SF_TRUE it would be closed twice.
  in.file = sf_open_fd(descriptor.fd, SFM_READ, &info, SF_FALSE);
  return in.file == nullptr ? ErrFileFormat : Ok;
}

int formatCode(SoundFileFormat format) {
  switch (format) {
    case SoundFileFormat::Wav16:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SoundFileFormat::WavFloat:
      return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case SoundFileFormat::Flac16:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  }
  // Catches a value that none of the cases names, so that the function always returns a format;
  // such a value is written as 16-bit WAV.
  return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

}  // namespace

int decodeSoundFile(const std::string& path, DecodedSound& sound) {
  // Zeroed because libsndfile expects the format field to be 0 when it opens a file for reading.
  SF_INFO info{};
  FileDescriptor descriptor;
  SndFile in;  // declared after the descriptor, so closed before it
  const int opened = openForReading(path, descriptor, in, info);
  if (opened != Ok) return opened;
  // The channel count is a divisor and a buffer size further down, so it must be at least 1. Zero
  // frames is allowed and decodes to an empty sound.
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) return ErrFileFormat;
  // Some containers do not know their length up front (SF_COUNT_MAX); read until the end.
  const bool lengthKnown = info.frames != SF_COUNT_MAX;
  if (lengthKnown && info.frames > MaxSoundFrames) return ErrFileTooLarge;

  std::vector<float> mono;
  std::vector<float> block;
  try {
    // With the length known, one reservation spares the regrowing, which would briefly hold two
    // copies of a long sound.
    if (lengthKnown) mono.reserve(static_cast<size_t>(info.frames));
    block.resize(static_cast<size_t>(4096) * static_cast<size_t>(info.channels));
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
  // Normalised float reads keep integer formats in -1..+1.
  sf_command(in.file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  for (;;) {
    const sf_count_t got = sf_readf_float(in.file, block.data(), 4096);
    if (got <= 0) break;
    // Tested on each block because a file of unknown length passed the earlier check. Exactly
    // MaxSoundFrames is still accepted.
    if (static_cast<std::int64_t>(mono.size()) + got > MaxSoundFrames) return ErrFileTooLarge;
    for (sf_count_t f = 0; f < got; ++f) {
      float sum = 0.0f;
      // Samples are interleaved: in stereo, frame 3 is at indexes 6 and 7. Dividing the sum by the
      // channel count keeps the mix within the range of its inputs, so 0.5 and -0.1 give 0.2.
      for (int c = 0; c < info.channels; ++c) sum += block[f * info.channels + c];
      try {
        mono.push_back(sum / static_cast<float>(info.channels));
      } catch (const std::bad_alloc&) {
        return ErrNoMemory;
      }
    }
  }
  // The loop ends the same way at the end of the file and on a decoding error; only this tells
  // them apart, and a partly decoded sound is dropped.
  if (sf_error(in.file) != SF_ERR_NO_ERROR) return ErrFileFormat;
  sound.samples = std::move(mono);
  sound.sampleRate = info.samplerate;
  return Ok;
}

int readSoundFileChannels(const std::string& path, std::vector<float>& interleaved, int& channels,
                          int& sampleRate) {
  SF_INFO info{};
  FileDescriptor descriptor;
  SndFile in;
  const int opened = openForReading(path, descriptor, in, info);
  if (opened != Ok) return opened;
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) return ErrFileFormat;
  if (info.frames != SF_COUNT_MAX && info.frames > MaxSoundFrames) return ErrFileTooLarge;
  std::vector<float> samples;
  try {
    samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
  sf_command(in.file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  const sf_count_t got = sf_readf_float(in.file, samples.data(), info.frames);
  if (got < 0 || sf_error(in.file) != SF_ERR_NO_ERROR) return ErrFileFormat;
  // Cuts the buffer to what was really read: a stereo file announcing 1000 frames but giving 990
  // goes from 2000 samples to 1980, with no silent tail.
  samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
  interleaved = std::move(samples);
  channels = info.channels;
  sampleRate = info.samplerate;
  return Ok;
}

int writeSoundFileChannels(const std::string& path, const std::vector<float>& interleaved,
                           int channels, int sampleRate, SoundFileFormat format) {
  // Also keeps the division by the channel count below from dividing by zero.
  if (channels < 1 || sampleRate < 1) return ErrInvalidParam;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = formatCode(format);
  SndFile out;
  out.file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (out.file == nullptr) return ErrFileNotFound;
  // Clipping happens here so that integer formats never wrap around.
  sf_command(out.file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The peak chunk of float files carries a time stamp, which would make equal sounds differ.
  sf_command(out.file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  std::vector<float> clipped(interleaved.size());
  // Applies to every format, so float files too are held to -1..+1; the caller's samples are left
  // unchanged.
  std::transform(interleaved.begin(), interleaved.end(), clipped.begin(),
                 [](float s) { return std::clamp(s, -1.0f, 1.0f); });
  // Whole frames only: 7 samples in stereo make 3 frames and the last sample is not written.
  const sf_count_t frames = static_cast<sf_count_t>(clipped.size() / channels);
  // A short write, as on a full disk, shares its code with a failed open.
  if (sf_writef_float(out.file, clipped.data(), frames) != frames) return ErrFileNotFound;
  return Ok;
}

int writeSoundFile(const std::string& path, const std::vector<float>& samples, int sampleRate,
                   SoundFileFormat format) {
  return writeSoundFileChannels(path, samples, 1, sampleRate, format);
}

struct SoundFileReader::Handles {
  FileDescriptor descriptor;
  SndFile in;  // declared after the descriptor, so closed before it
};

SoundFileReader::SoundFileReader() = default;
// Defaulted here, where Handles is complete, because deleting it through handles_ needs its full
// definition.
SoundFileReader::~SoundFileReader() = default;

int SoundFileReader::open(const std::string& path) {
  // Replacing the old handles closes any file opened before, even if the new open then fails. Each
  // failure below leaves handles_ null, which seek() and read() take as no file.
  handles_.reset(new (std::nothrow) Handles);
  if (handles_ == nullptr) return ErrNoMemory;
  SF_INFO info{};
  const int opened = openForReading(path, handles_->descriptor, handles_->in, info);
  if (opened == Ok && (info.channels < 1 || info.samplerate < 1 || info.frames < 0)) {
    handles_.reset();
    return ErrFileFormat;
  }
  if (opened != Ok) {
    handles_.reset();
    return opened;
  }
  channels_ = info.channels;
  sampleRate_ = info.samplerate;
  // Turns libsndfile's marker for an unknown length into -1, so that it cannot be taken for a real
  // frame count.
  frames_ = info.frames == SF_COUNT_MAX ? -1 : info.frames;
  sf_command(handles_->in.file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  return Ok;
}

bool SoundFileReader::seek(std::int64_t frame) {
  // sf_seek returns the frame it reached, so landing anywhere else counts as a failure. The
  // position counts frames, not single samples.
  return handles_ != nullptr && sf_seek(handles_->in.file, frame, SEEK_SET) == frame;
}

// Gives the number of mono frames read: fewer than count when the file ends first, 0 at its end,
// -1 with no file, no memory or a decoding error. The count must not be negative. After -1, mono
// may hold part of the frames and should not be used.
std::int64_t SoundFileReader::read(std::int64_t count, std::vector<float>& mono) {
  mono.clear();
  if (handles_ == nullptr) return -1;
  try {
    mono.reserve(static_cast<size_t>(count));
    // Keeps its size between calls on the same file, so later reads do not allocate it again.
    block_.resize(static_cast<size_t>(ReadBlockFrames) * static_cast<size_t>(channels_));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  while (static_cast<std::int64_t>(mono.size()) < count) {
    const sf_count_t want =
        std::min<sf_count_t>(ReadBlockFrames, count - static_cast<std::int64_t>(mono.size()));
    // The last block asks only for the rest: a count of 10000 is read as 4096, 4096 and 1808
    // frames, leaving the file placed for the next call.
    const sf_count_t got = sf_readf_float(handles_->in.file, block_.data(), want);
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      float sum = 0.0f;
      for (int c = 0; c < channels_; ++c) sum += block_[f * channels_ + c];
      // Cannot allocate, since count frames were reserved above and no more than that are read;
      // hence no handler here.
      mono.push_back(sum / static_cast<float>(channels_));
    }
  }
  if (sf_error(handles_->in.file) != SF_ERR_NO_ERROR) return -1;
  return static_cast<std::int64_t>(mono.size());
}

}  // namespace audio
