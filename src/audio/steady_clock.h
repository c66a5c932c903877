// The steady clock in nanoseconds, which every room of the layer reads: a voice's anchor, a
// stream's calm spells.
#pragma once

#include <chrono>
#include <cstdint>

namespace audio::detail {

// The steady clock, in ns.
inline std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace audio::detail
