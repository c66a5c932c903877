#include "audio/limiter/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace audio::detail {

namespace {

constexpr int LookAheadPerSecond = 1000;  // a millisecond's frames
// The gain goes back to 1 over about this long once the loud frames have gone out.
constexpr double ReleaseSeconds = 0.2;
// A cut this small is none: the mix then comes out untouched.
constexpr float UnityGap = 1e-5f;

// How far beyond the ceiling a frame lies: the gain that brings it down to it.
float gainFor(float peak) {
  return peak > PeakLimiter::Ceiling ? PeakLimiter::Ceiling / peak : 1.0f;
}

}  // namespace

void PeakLimiter::reset(int rate) {
  const int hz = std::clamp(rate, 1, MaxRate);
  delay_ = std::max(1, hz / LookAheadPerSecond);
  releaseKeep_ = static_cast<float>(std::exp(-1.0 / (ReleaseSeconds * hz)));
  cut_ = 0.0f;
  frame_ = 0;
  lastLoud_ = -1;
  at_ = 0;
  held_.fill(0.0f);
  peaks_.fill(0.0f);
}

float PeakLimiter::allowedGain() const {
  float allowed = 1.0f;
  for (int d = 0; d < delay_; ++d) {
    const int slot = at_ + d < delay_ ? at_ + d : at_ + d - delay_;
    const float floor = gainFor(peaks_[slot]);
    if (floor >= 1.0f) continue;
    allowed = std::min(allowed, floor + (1.0f - floor) * static_cast<float>(d) / delay_);
  }
  return allowed;
}

bool PeakLimiter::passQuietBlock(float* stereo, int frames) {
  if (frames < delay_ || cut_ > 0.0f || lastLoud_ >= frame_ - delay_) return false;
  const std::ptrdiff_t samples = static_cast<std::ptrdiff_t>(frames) * 2;
  float peak = 0.0f;
  for (std::ptrdiff_t i = 0; i < samples; ++i) peak = std::max(peak, std::fabs(stereo[i]));
  if (peak > Ceiling) return false;
  // The block comes out `delay_` frames later: the look-ahead's frames first, oldest first,
  // then the block but for its last `delay_` frames, which the look-ahead keeps.
  const std::ptrdiff_t held = static_cast<std::ptrdiff_t>(delay_) * 2;
  std::array<float, 2 * MaxDelay> kept;
  std::copy(stereo + samples - held, stereo + samples, kept.begin());
  std::copy_backward(stereo, stereo + samples - held, stereo + samples);
  const std::ptrdiff_t oldest = static_cast<std::ptrdiff_t>(at_) * 2;
  std::copy(held_.begin() + oldest, held_.begin() + held, stereo);
  std::copy(held_.begin(), held_.begin() + oldest, stereo + held - oldest);
  std::copy(kept.begin(), kept.begin() + held, held_.begin());
  // None of them is loud: their peaks ask no cut.
  std::fill(peaks_.begin(), peaks_.begin() + delay_, 0.0f);
  at_ = 0;
  frame_ += frames;
  return true;
}

void PeakLimiter::process(float* stereo, int frames) {
  if (delay_ == 0 || passQuietBlock(stereo, frames)) return;
  for (int i = 0; i < frames; ++i, ++frame_) {
    float* frame = stereo + static_cast<std::ptrdiff_t>(i) * 2;
    const float left = frame[0];
    const float right = frame[1];
    const float peak = std::max(std::fabs(left), std::fabs(right));
    frame[0] = held_[2 * at_];
    frame[1] = held_[2 * at_ + 1];
    // Untouched while nothing loud is in the look-ahead and the gain is back at 1. The frame
    // just taken in comes out `delay_` frames from now: it may still leave the gain at 1.
    if (cut_ > 0.0f || lastLoud_ >= frame_ - delay_) {
      // The cut shrinks by a share each frame: a gain growing by a share of its gap to 1 would
      // stall short of 1 in floats.
      cut_ = std::max(1.0f - allowedGain(), cut_ * releaseKeep_);
      if (cut_ < UnityGap) cut_ = 0.0f;
      frame[0] *= 1.0f - cut_;
      frame[1] *= 1.0f - cut_;
    }
    held_[2 * at_] = left;
    held_[2 * at_ + 1] = right;
    peaks_[at_] = peak;
    if (peak > Ceiling) lastLoud_ = frame_;
    at_ = at_ + 1 < delay_ ? at_ + 1 : 0;
  }
}

}  // namespace audio::detail
