// Sound samples handed to the mixer: one OpenAL buffer per sound and output.
#pragma once

#include <cstdint>
#include <vector>

namespace audio::detail {

// Mono 16-bit samples, as the layer keeps them and the mixer plays them.
using Pcm = std::vector<std::int16_t>;

// Uploads `pcm` at `rate` Hz into a new buffer of the current context. Returns Ok, ErrMixer
// or ErrNoMemory; `buffer` is set only on success.
int uploadBuffer(const Pcm& pcm, int rate, unsigned& buffer);
void deleteBuffer(unsigned buffer);

}  // namespace audio::detail
