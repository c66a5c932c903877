/*
 * Keeps sounds in reusable places: add() stamps a generation that find() must match, so an old
 * handle cannot reach a newer sound in the same place.
 */
#include "audio/sound_table.h"

namespace audio::detail {

int SoundTable::add(SoundRecord record) {
  int index = 0;
  while (index < size() && records_[index].held) ++index;
  // Growing may move the records: a pointer from find() must not be kept across add().
  if (index == size()) records_.emplace_back();
  // 0 marks no sound: the count skips it when it wraps.
  if (nextGeneration_ == 0) ++nextGeneration_;
  record.generation = nextGeneration_++;
  record.held = true;
  records_[index] = std::move(record);
  return index;
}

// The blank record lets go of the shared samples and stream; the place itself stays, so other
// indexes hold.
void SoundTable::free(int index) { records_[index] = SoundRecord{}; }

const SoundRecord* SoundTable::find(int index, std::uint32_t generation) const {
  if (index < 0 || index >= size()) return nullptr;
  const SoundRecord& record = records_[index];
  return record.held && record.generation == generation ? &record : nullptr;
}

SoundRecord* SoundTable::find(int index, std::uint32_t generation) {
  return const_cast<SoundRecord*>(static_cast<const SoundTable*>(this)->find(index, generation));
}

std::size_t heldBytes(const SoundRecord& record) {
  if (record.stream != nullptr) return StreamHeldBytes;
  return 2 * record.pcm->size() * sizeof(Pcm::value_type);
}

void SoundTable::rebind(const std::vector<unsigned>& buffers) {
  // Free places count too: `buffers` is matched by index, not by held sounds.
  for (size_t s = 0; s < records_.size() && s < buffers.size(); ++s)
    records_[s].buffer = buffers[s];
}

}  // namespace audio::detail
