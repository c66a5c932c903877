// Where a sound rendered by OpenAL Soft may fall silent. Older releases end a sound at its last
// frame and cut a stopped one at once; from 1.24 on, a sound that reaches its end sounds to the
// end of the render block it ends in and then fades out, and a stop fades out too. A player
// hears the same either way; the tests allow both.
#pragma once

#include <gtest/gtest.h>

namespace testing_support {

// The frames over which OpenAL Soft fades out a voice that ends or is stopped.
constexpr long VoiceFadeFrames = 64;

// Whether `lastSounding` (the last frame heard) fits a sound whose own last frame is
// `lastFrame`, rendered `block` frames a call: no more than `early` frames before it, and no
// later than the end of its block and the fade.
inline testing::AssertionResult endsAt(long lastSounding, long lastFrame, long block,
                                       long early = 2) {
  if (lastSounding >= lastFrame - early && lastSounding <= lastFrame + block + VoiceFadeFrames) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "the sound was last heard at frame " << lastSounding << ", its last frame is "
         << lastFrame << " (from " << lastFrame - early << " to "
         << lastFrame + block + VoiceFadeFrames << " allowed)";
}

}  // namespace testing_support
