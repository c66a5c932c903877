// Sound samples handed to the mixer: one OpenAL buffer per sound and output, and the few that
// each streamed play fills again and again.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace audio::detail {

// Mono 16-bit samples, as the layer keeps them and the mixer plays them.
using Pcm = std::vector<std::int16_t>;

// One sample -1..+1 as the mixer gets it; beyond is clipped and NaN is silence. Decoded and
// streamed sounds both go through here, so that they play the same samples.
inline std::int16_t pcmSample(float s) {
  const float clipped = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lrint(clipped * 32767.0f));
}

// Uploads `pcm` at `rate` Hz into a new buffer of the current context. Returns Ok, ErrMixer
// or ErrNoMemory; `buffer` is set only on success.
int uploadBuffer(const Pcm& pcm, int rate, unsigned& buffer);
// Replaces the samples of a buffer that no source holds. Ok, ErrMixer or ErrNoMemory.
int refillBuffer(unsigned buffer, const Pcm& pcm, int rate);
void deleteBuffer(unsigned buffer);

}  // namespace audio::detail
