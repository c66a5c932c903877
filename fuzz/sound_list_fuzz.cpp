// Fuzz target: any bytes as a sound list. Aborts when more rows come back than asked for or
// a name holds a line feed.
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
  const auto names = sound::readSoundList(in, slots::SoundBankCapacity);
  if (names.size() > static_cast<std::size_t>(slots::SoundBankCapacity)) std::abort();
  std::size_t total = 0;
  for (const std::string& name : names) {
    if (name.find('\n') != std::string::npos) std::abort();
    total += name.size();
  }
  if (total > size) std::abort();
  return 0;
}
