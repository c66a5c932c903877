// The limiter of the mix a player hears: a millisecond's look ahead, so that the gain is down
// before a peak beyond full scale comes out, and a mix below full scale comes out as it went in,
// only that millisecond later, for next to no work.
#pragma once

#include <array>
#include <cstdint>

namespace audio::detail {

class PeakLimiter {
 public:
  // Highest rate the look-ahead has room for, in Hz.
  static constexpr int MaxRate = 384000;
  // The loudest sample that comes out (just below full scale, so that rounding stays below it).
  static constexpr float Ceiling = 0.999f;

  // Empties the look-ahead and lets the gain back to 1, for a mix at `rate` Hz (clamped to
  // 1 .. MaxRate).
  void reset(int rate);
  // Frames the mix comes out later than it went in.
  int delayFrames() const { return delay_; }
  // Limits `frames` interleaved stereo frames in place, going on from the frames before; a
  // limiter never reset leaves them as they are.
  void process(float* stereo, int frames);

 private:
  static constexpr int MaxDelay = MaxRate / 1000;

  // The gain the frame about to come out may have at most: for each frame of the look-ahead,
  // the gain that brings it to the ceiling, rising to 1 with its distance from that frame.
  float allowedGain() const;
  // A whole block below the ceiling, with nothing loud in the look-ahead and no cut, comes out
  // as it went in, only later: moved at once rather than frame by frame. False, and nothing
  // done, for any other block.
  bool passQuietBlock(float* stereo, int frames);

  int delay_ = 0;               // frames of look-ahead, a millisecond's
  float releaseKeep_ = 0.0f;    // share of the cut left after each frame once it can go
  float cut_ = 0.0f;            // 0 .. 1: the last frame out had a gain of 1 - cut_
  std::int64_t frame_ = 0;      // frames taken in so far
  std::int64_t lastLoud_ = -1;  // the last frame taken in that went beyond the ceiling
  int at_ = 0;                  // the oldest frame of the look-ahead (the next out)
  // The look-ahead's frames (interleaved stereo) and each one's peak, oldest at `at_`.
  std::array<float, 2 * MaxDelay> held_{};
  std::array<float, MaxDelay> peaks_{};
};

}  // namespace audio::detail
