/*
 * Fills OpenAL buffers with samples, a new one by the same path as a refill, and turns upload
 * errors into the layer's codes.
 */
#include "audio/mix/mixer_buffer.h"

#include <AL/al.h>

#include "audio/audio.h"

namespace audio::detail {

int uploadBuffer(const Pcm& pcm, int rate, unsigned& buffer) {
  // Drops an older call's error, which the check below would take for its own.
  alGetError();
  ALuint made = 0;
  alGenBuffers(1, &made);
  if (alGetError() != AL_NO_ERROR) return ErrMixer;
  const int filled = refillBuffer(made, pcm, rate);
  if (filled != Ok) {
    // The caller never gets this name, so it is freed here.
    alDeleteBuffers(1, &made);
    return filled;
  }
  buffer = made;
  return Ok;
}

int refillBuffer(unsigned buffer, const Pcm& pcm, int rate) {
  alGetError();
  // The size is in bytes: 100 samples make 200.
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(Pcm::value_type)), rate);
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return Ok;
  return error == AL_OUT_OF_MEMORY ? ErrNoMemory : ErrMixer;
}

void deleteBuffer(unsigned buffer) {
  const ALuint id = buffer;
  alDeleteBuffers(1, &id);
}

}  // namespace audio::detail
