// How long a buffer the layer's server stream asks the server for: longer each time the stream
// runs dry (a busy machine costs some latency rather than crackles), back toward the length
// asked at the start once the machine is calm again. Pure: the caller tells the times.
#pragma once

#include <cstdint>

namespace audio::detail {

class StreamBuffer {
 public:
  // Each dry run multiplies the length by Growth, up to LongestSeconds; each CalmNanoseconds
  // without one takes it halfway back to the length asked at the start.
  static constexpr double Growth = 2;
  static constexpr double LongestSeconds = 0.08;
  static constexpr std::int64_t CalmNanoseconds = 5'000'000'000;
  // A stream runs dry once or twice as it starts, while the game loads its sounds: no reason
  // to play later for the rest of the game.
  static constexpr std::int64_t StartNanoseconds = 1'000'000'000;

  // `baseSeconds` asked from `startedNs` on (steady clock, as every time below).
  StreamBuffer(double baseSeconds, std::int64_t startedNs);

  // The stream ran dry at `now`: true when the length grew.
  bool ranDry(std::int64_t now);
  // The server asks for frames at `now`: true when a calm spell took the length back toward
  // the one asked at the start.
  bool shrankWhenAsked(std::int64_t now);
  double seconds() const { return seconds_; }

 private:
  double base_;
  double seconds_;
  std::int64_t started_;
  std::int64_t lastChange_;  // the last dry run, or the last step back
};

}  // namespace audio::detail
