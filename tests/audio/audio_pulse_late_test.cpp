// A game started before any sound server plays in silence, then picks the server up when it
// starts, without being told.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"

namespace {

using testing_support::PulseServer;
using testing_support::Recording;

constexpr double ToneHz = 550;
constexpr double HeardPower = 0.01;

TEST(PulseLate, AServerThatStartsAfterTheGameIsTakenUp) {
  std::string why;
  if (!PulseServer::installed(why)) GTEST_SKIP() << why;
  PulseServer server;
  server.exportEnvironment();  // where the server will be, before it is there
  unsetenv("ALSOFT_CONF");
  unsetenv("ALSOFT_DRIVERS");
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  testing::internal::CaptureStderr();
  ASSERT_EQ(system.init(8), audio::Ok);
  int rate = 0;
  ASSERT_EQ(system.outputRate(rate), audio::Ok);
  const std::vector<float> tone = testing_support::sineTone(ToneHz, rate, rate);
  audio::Sound loop;
  ASSERT_EQ(system.createSoundFromSamples(tone, rate, audio::ModeLoopNormal, loop), audio::Ok);
  audio::Channel looping;
  ASSERT_EQ(system.playSound(loop, looping), audio::Ok);
  bool lost = true;
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_FALSE(lost) << "a start without a device counts as a lost output";

  ASSERT_TRUE(server.start()) << server.log();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.startRecording());
  while (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(2500)) {
    ASSERT_EQ(system.update(), audio::Ok);
  }
  const std::string lines = testing::internal::GetCapturedStderr();
  // The drivers' complaints at each look for a device stay off the screen.
  EXPECT_EQ(lines,
            "Attention : aucune sortie audio disponible, le jeu continue sans son.\n"
            "La sortie audio est revenue ; le son reprend.\n");
  const Recording heard = server.recording();
  const size_t onset = testing_support::toneOnset(heard, ToneHz, 0, HeardPower);
  ASSERT_LT(onset, heard.frames()) << "the loop was not heard once the server started";
  // Looked for once a second, and heard once the new server takes its clients' sound.
  EXPECT_LT(std::chrono::duration<double>(heard.timeOf(onset) - started).count(), 2.5);
}

}  // namespace
