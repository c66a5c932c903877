/*
 * Dry runs double the length and calm spells halve its excess over the base; both restart one calm
 * timer.
 */
#include "audio/server/stream_buffer.h"

#include <algorithm>

namespace audio::detail {

StreamBuffer::StreamBuffer(double baseSeconds, std::int64_t startedNs)
    : base_(baseSeconds), seconds_(baseSeconds), started_(startedNs), lastChange_(startedNs) {}

bool StreamBuffer::ranDry(std::int64_t now) {
  // Set before the early return, so even a dry run that grows nothing delays shrinking.
  lastChange_ = now;
  if (now - started_ < StartNanoseconds || seconds_ >= LongestSeconds) return false;
  seconds_ = std::min(Growth * seconds_, LongestSeconds);
  return true;
}

bool StreamBuffer::shrankWhenAsked(std::int64_t now) {
  if (seconds_ <= base_ || now - lastChange_ <= CalmNanoseconds) return false;
  lastChange_ = now;  // the next step back waits as long
  // With base 0.02, 0.08 becomes 0.05, then 0.035.
  seconds_ = std::max(base_, (seconds_ + base_) / 2);
  return true;
}

}  // namespace audio::detail
