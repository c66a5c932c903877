#include "audio/mix/source_pair.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <vector>

#include "audio/audio.h"

namespace audio::detail {

int SourcePair::create() {
  alGetError();
  ALuint made[2] = {0, 0};
  alGenSources(2, made);
  if (alGetError() != AL_NO_ERROR) return ErrMixer;
  for (int side = 0; side < 2; ++side) {
    // Straight to one side, at distance 1, with no attenuation: exactly one speaker.
    alSourcei(made[side], AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(made[side], AL_POSITION, side == 0 ? -1.0f : 1.0f, 0.0f, 0.0f);
    alSourcef(made[side], AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(made[side], AL_MAX_GAIN, MaxVolume);
    sources_[side] = made[side];
  }
  return Ok;
}

void SourcePair::destroy() {
  if (!made()) return;
  const ALuint ids[2] = {sources_[0], sources_[1]};
  alSourceStopv(2, ids);
  alDeleteSources(2, ids);
  sources_[0] = sources_[1] = 0;
}

int SourcePair::start(const PairStart& how) {
  const ALuint ids[2] = {sources_[0], sources_[1]};
  alSourceStopv(2, ids);
  alGetError();
  for (ALuint source : ids) {
    alSourcei(source, AL_BUFFER, static_cast<ALint>(how.buffer));
    alSourcei(source, AL_LOOPING, how.loops ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_PITCH, how.pitch);
    if (how.offset > 0.0) alSourcedSOFT(source, AL_SAMPLE_OFFSET, how.offset);
  }
  alSourcef(ids[0], AL_GAIN, how.leftGain);
  alSourcef(ids[1], AL_GAIN, how.rightGain);
  alSourcePlayv(2, ids);
  // A source in its initial state ignores a pause, so a paused voice plays and is held at once.
  if (how.paused) alSourcePausev(2, ids);
  if (alGetError() != AL_NO_ERROR) {
    cut();
    return ErrMixer;
  }
  return Ok;
}

void SourcePair::cut() {
  const ALuint ids[2] = {sources_[0], sources_[1]};
  alSourceStopv(2, ids);
  alSourcei(ids[0], AL_BUFFER, 0);
  alSourcei(ids[1], AL_BUFFER, 0);
}

// The two sides of a change reach the mixer together: a mix between two separate calls would
// play one side with the new value and the other with the old, and a pitch so changed would
// leave the sides apart for the rest of the sound.
void SourcePair::setGains(float left, float right) {
  alDeferUpdatesSOFT();
  alSourcef(sources_[0], AL_GAIN, left);
  alSourcef(sources_[1], AL_GAIN, right);
  alProcessUpdatesSOFT();
}

void SourcePair::setPitch(float pitch) {
  alDeferUpdatesSOFT();
  alSourcef(sources_[0], AL_PITCH, pitch);
  alSourcef(sources_[1], AL_PITCH, pitch);
  alProcessUpdatesSOFT();
}

void SourcePair::pause() {
  const ALuint ids[2] = {sources_[0], sources_[1]};
  alSourcePausev(2, ids);
}

void SourcePair::resume() {
  // Playing a source that already plays would start it again from the top.
  if (state() != PairState::Paused) return;
  const ALuint ids[2] = {sources_[0], sources_[1]};
  alSourcePlayv(2, ids);
}

int SourcePair::prepare(const PairStart& how) {
  const ALuint ids[2] = {sources_[0], sources_[1]};
  alGetError();
  alSourceStopv(2, ids);
  alDeferUpdatesSOFT();
  for (ALuint source : ids) {
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcef(source, AL_PITCH, how.pitch);
  }
  alSourcef(ids[0], AL_GAIN, how.leftGain);
  alSourcef(ids[1], AL_GAIN, how.rightGain);
  alProcessUpdatesSOFT();
  return alGetError() == AL_NO_ERROR ? Ok : ErrMixer;
}

int SourcePair::queue(unsigned buffer) {
  alGetError();
  const ALuint id = buffer;
  alSourceQueueBuffers(sources_[0], 1, &id);
  alSourceQueueBuffers(sources_[1], 1, &id);
  return alGetError() == AL_NO_ERROR ? Ok : ErrMixer;
}

int SourcePair::processed() const {
  ALint left = 0;
  ALint right = 0;
  alGetSourcei(sources_[0], AL_BUFFERS_PROCESSED, &left);
  alGetSourcei(sources_[1], AL_BUFFERS_PROCESSED, &right);
  return std::min(left, right);
}

void SourcePair::unqueue(int count) {
  std::vector<ALuint> ids(static_cast<size_t>(count));
  for (ALuint source : sources_) alSourceUnqueueBuffers(source, count, ids.data());
}

int SourcePair::play(double offset, bool paused) {
  const ALuint ids[2] = {sources_[0], sources_[1]};
  alGetError();
  if (offset > 0.0) {
    for (ALuint source : ids) alSourcedSOFT(source, AL_SAMPLE_OFFSET, offset);
  }
  alSourcePlayv(2, ids);
  if (paused) alSourcePausev(2, ids);
  return alGetError() == AL_NO_ERROR ? Ok : ErrMixer;
}

bool SourcePair::stopped() const {
  for (ALuint source : sources_) {
    ALint value = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &value);
    if (value == AL_PLAYING || value == AL_PAUSED) return false;
  }
  return true;
}

PairState SourcePair::state() const {
  ALint value = AL_STOPPED;
  alGetSourcei(sources_[0], AL_SOURCE_STATE, &value);
  if (value == AL_PLAYING) return PairState::Playing;
  if (value == AL_PAUSED) return PairState::Paused;
  return PairState::Stopped;
}

float SourcePair::pitch() const {
  ALfloat ratio = 1.0f;
  alGetSourcef(sources_[0], AL_PITCH, &ratio);
  return ratio;
}

double SourcePair::offset() const {
  ALdouble frames = 0.0;  // a float would lose whole frames past 2^24 of them
  alGetSourcedSOFT(sources_[0], AL_SAMPLE_OFFSET, &frames);
  return frames;
}

}  // namespace audio::detail
