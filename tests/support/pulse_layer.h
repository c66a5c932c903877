// The audio layer of a test on its own PulseAudio server: the server started and recorded
// before the layer opens its output there, and the tones the tests listen for on its monitor.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "support/pulse_server.h"

namespace testing_support {

// `frames` samples of a sine at `hz`, half of full scale, at `rate` Hz.
inline std::vector<float> sineTone(double hz, std::size_t frames, int rate) {
  std::vector<float> tone(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
  }
  return tone;
}

// Opens the layer with `voices` voices on the output OpenAL Soft finds. A fatal test failure
// when a step fails: call it in ASSERT_NO_FATAL_FAILURE.
inline void openLayer(audio::System& system, int voices) {
  ASSERT_EQ(system.create(), audio::Ok);
  ASSERT_EQ(system.init(voices), audio::Ok);
}

// Starts `server` and its recorder, then the layer with `voices` voices on it; `rate` is the
// output's. A fatal test failure when a step fails: call it in ASSERT_NO_FATAL_FAILURE.
inline void startLayerOnRecordedServer(PulseServer& server, audio::System& system, int voices,
                                       int& rate) {
  // The recorder is in once the new server answers its clients, a second or two after its
  // socket does; every test waits for that before it plays.
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_TRUE(server.startRecording());
  server.exportForOpenAl();
  ASSERT_NO_FATAL_FAILURE(openLayer(system, voices));
  ASSERT_EQ(system.outputRate(rate), audio::Ok);
}

// A test on its own recorded PulseAudio server with the layer open there, `Voices` voices;
// skipped where the server is not installed. A suite takes it by name: `using Suite = ...`.
template <int Voices>
class LayerOnRecordedServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!PulseServer::installed(why)) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(startLayerOnRecordedServer(server, system, Voices, rate));
  }

  PulseServer server;
  audio::System system;  // closed before the server ends
  int rate = 0;          // the output's, in Hz
};

// Makes a sound of `samples` at `rate` Hz with `mode`'s loop bits and plays it on `channel`.
// A fatal test failure when a step fails: call it in ASSERT_NO_FATAL_FAILURE.
inline void playSamples(audio::System& system, const std::vector<float>& samples, int rate,
                        int mode, audio::Sound& sound, audio::Channel& channel) {
  ASSERT_EQ(system.createSoundFromSamples(samples, rate, mode, sound), audio::Ok);
  ASSERT_EQ(system.playSound(sound, channel), audio::Ok);
}

}  // namespace testing_support
