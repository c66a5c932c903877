/*
 * Works out a voice's place from its anchor and the time elapsed since, and turns pan and volume
 * into two channel gains.
 */
#include "audio/voice_record.h"

#include <algorithm>
#include <cmath>

#include "audio/audio.h"

namespace audio::detail {

namespace {

constexpr float Pi = 3.14159265358979f;

}  // namespace

double estimatedPosition(const VoiceRecord& voice, std::int64_t frames, std::int64_t now) {
  double position = voice.anchorFrames;
  if (!voice.paused) {
    position += static_cast<double>(now - voice.anchorNanoseconds) * 1e-9 * voice.frequency;
  }
  position = std::max(position, 0.0);
  const double length = static_cast<double>(frames);
  // Position 250 in a loop of 100 frames gives 50; an empty loop skips fmod, which would yield
  // NaN, and returns 0.
  if (voice.loops && length > 0.0) return std::fmod(position, length);
  return std::min(position, length);
}

void panGains(float pan, float volume, float& left, float& right) {
  const float p = std::clamp(pan, -1.0f, 1.0f);
  // Pan 0 gives pi/4, so both gains are about 0.707 and their squares sum to 1.
  const float angle = (p + 1.0f) * Pi / 4.0f;
  const float v = std::clamp(volume, 0.0f, MaxVolume);
  // cos(pi/2) is a hair below zero in floats, and OpenAL refuses a negative gain.
  left = std::max(std::cos(angle), 0.0f) * v;
  right = std::max(std::sin(angle), 0.0f) * v;
}

}  // namespace audio::detail
