/*
 * Uploads samples into one new OpenAL buffer, or deletes one, on whichever context is current at
 * the call.
 */
#include "audio/mixer_buffer.h"

#include <AL/al.h>

#include "audio/audio.h"

namespace audio::detail {

int uploadBuffer(const Pcm& pcm, int rate, unsigned& buffer) {
  // Clears an error left by an earlier call, which would otherwise be taken for a failure of
  // alGenBuffers.
  alGetError();
  ALuint made = 0;
  alGenBuffers(1, &made);
  if (alGetError() != AL_NO_ERROR) return ErrMixer;
  alBufferData(made, AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(Pcm::value_type)), rate);
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR) {
    alDeleteBuffers(1, &made);
    return error == AL_OUT_OF_MEMORY ? ErrNoMemory : ErrMixer;
  }
  buffer = made;
  return Ok;
}

void deleteBuffer(unsigned buffer) {
  const ALuint id = buffer;
  alDeleteBuffers(1, &id);
}

}  // namespace audio::detail
