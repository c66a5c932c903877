// Fuzz target: any bytes as a sound list. Aborts when more rows come back than asked for, a
// name holds a line feed or is longer than a line may be, or the reading went further than
// its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "sound/slot_plan.h"
#include "sound/sound_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  const sound::SoundListLines list = sound::readSoundList(in, slots::SoundBankCapacity);
  const auto& names = list.names;
  if (names.size() > static_cast<std::size_t>(slots::SoundBankCapacity)) std::abort();
  std::size_t total = 0;
  for (const std::string& name : names) {
    if (name.find('\n') != std::string::npos) std::abort();
    if (name.size() > static_cast<std::size_t>(sound::SoundListLineByteLimit)) std::abort();
    total += name.size();
  }
  if (total > size) std::abort();
  if (list.tooLongLine >= 0 && (list.tooLongLine + 1 != static_cast<int>(names.size()) ||
                                !names.back().empty() || list.moreLines)) {
    std::abort();
  }
  const std::streamoff position = in.tellg();
  const std::size_t consumed = position < 0 ? size : static_cast<std::size_t>(position);
  if (consumed > sound::soundListReadBytes(slots::SoundBankCapacity)) std::abort();
  return 0;
}
