// Waits, by asking only isPlaying as the game's waits do, until a channel's sound has ended on
// a real output, and tells how long that took.
#pragma once

#include <chrono>

#include "audio/audio.h"

namespace testing_support {

// Seconds until `channel` reported not playing, or a negative number when it still played
// after `limitSeconds`.
inline double secondsUntilEnded(const audio::Channel& channel, double limitSeconds = 5) {
  const auto start = std::chrono::steady_clock::now();
  const auto limit = start + std::chrono::duration<double>(limitSeconds);
  bool playing = true;
  while (playing) {
    if (std::chrono::steady_clock::now() > limit) return -1;
    (void)channel.isPlaying(playing);  // always Ok: a channel's answer is in `playing`
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The game's passes for `seconds`: update() and the question it asks of the sound it waits on.
inline void gamePasses(audio::System& system, const audio::Channel& watched, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  bool playing = false;
  while (secondsSince(start) < seconds) {
    (void)system.update();             // the pass itself; the tests check the system they set up
    (void)watched.isPlaying(playing);  // always Ok, as above
  }
}

}  // namespace testing_support
