// A game started before any sound server plays in silence, then picks the server up when it
// starts, without being told: PulseAudio, or PipeWire, reached through ALSA's default device.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"
#include "support/slowness.h"

namespace {

using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::ServerKind;

constexpr double ToneHz = 550;
constexpr double HeardPower = 0.01;
// The layer looks once a second, and is heard once the new server takes its sound.
const double HeardWithin = testing_support::allowed(2.5);

class PulseLate : public ::testing::TestWithParam<ServerKind> {};

TEST_P(PulseLate, AServerThatStartsAfterTheGameIsTakenUp) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  // OpenAL Soft gives up its PulseAudio driver for good when no server answers at its start:
  // what finds the server later is ALSA's default device.
  if (!PulseServer::alsaRouteInstalled(GetParam(), why)) GTEST_SKIP() << why;
  PulseServer server(GetParam());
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
  Recording heard;
  size_t onset = 0;
  do {
    ASSERT_EQ(system.update(), audio::Ok);
    heard = server.recording();
    onset = testing_support::toneOnset(heard, ToneHz, 0, HeardPower);
  } while (onset >= heard.frames() &&
           std::chrono::steady_clock::now() - started < std::chrono::duration<double>(HeardWithin));
  const std::string lines = testing::internal::GetCapturedStderr();
  // The drivers' complaints at each look for a device stay off the screen.
  EXPECT_EQ(lines,
            "Attention : aucune sortie audio disponible, le jeu continue sans son.\n"
            "Une sortie audio est trouvée ; le son commence.\n");
  ASSERT_LT(onset, heard.frames()) << "the loop was not heard once the server started";
  const double after = std::chrono::duration<double>(heard.timeOf(onset) - started).count();
  RecordProperty("picked_up_seconds", std::to_string(after));
  EXPECT_LT(after, HeardWithin);
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PulseLate,
                         ::testing::ValuesIn(testing_support::everyServer()),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                           return std::string(testing_support::serverName(info.param));
                         });

}  // namespace
