// The sounds the layer holds, each a record found by its index and generation, so that a
// handle to a freed sound goes stale instead of naming the sound that later takes its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio.h"
#include "audio/mix/mixer_buffer.h"
#include "audio/mix/sound_stream.h"

namespace audio::detail {

struct SoundRecord {
  // The layer's own copy of the samples (of a streamed sound, its head only): a new output
  // gets its buffer from here.
  std::shared_ptr<const Pcm> pcm;
  std::shared_ptr<StreamSource> stream;  // null for a sound decoded whole
  unsigned buffer = 0;                   // on the current output
  int rate = 0;                          // Hz
  std::int64_t frames = 0;
  int mode = ModeLoopOff;
  std::uint32_t generation = 0;
  bool held = false;
};

class SoundTable {
 public:
  // Holds `record` in the first free place, under a new generation; returns its index.
  int add(SoundRecord record);
  // Forgets the sound at `index`: its handles go stale. Its buffer must be gone already.
  void free(int index);
  void clear() { records_.clear(); }

  // The sound that `index` and `generation` name; null when freed or stale.
  const SoundRecord* find(int index, std::uint32_t generation) const;
  SoundRecord* find(int index, std::uint32_t generation);

  // The sounds moved onto another output: `buffers[i]` is sound i's buffer there.
  void rebind(const std::vector<unsigned>& buffers);

  int size() const { return static_cast<int>(records_.size()); }
  const SoundRecord& operator[](int index) const { return records_[index]; }
  SoundRecord& operator[](int index) { return records_[index]; }

 private:
  std::vector<SoundRecord> records_;
  std::uint32_t nextGeneration_ = 1;
};

// Bytes the layer holds for a sound: its samples, once in its own copy and once in the mixer's
// buffer; for a streamed sound, what one play of it holds.
std::size_t heldBytes(const SoundRecord& record);

}  // namespace audio::detail
