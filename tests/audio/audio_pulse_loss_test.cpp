// The layer on a real sound server of the test's own, PulseAudio or PipeWire: the server
// killed while sounds play, then started again. The sounds play on in silence and end on
// time, one line says so, and the loop is heard on the monitor again once the server is back.
// On PipeWire, the layer speaks PipeWire's own protocol: pipewire-pulse killed alone costs
// its stream nothing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "support/channel_wait.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"
#include "support/slowness.h"

namespace {

using testing_support::gamePasses;
using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::secondsSince;
using testing_support::ServerKind;

constexpr double ToneHz = 660;
constexpr double HeardPower = 0.01;
constexpr double TimerSeconds =
    2.5;  // still playing when the server is back, a second after its loss
// Seconds a sound may lag the clock through a loss; from the first sound played to it heard;
// from the server's return to the loop heard.
const double PlaceTolerance = testing_support::allowed(0.35);
const double FirstHeardWithin = testing_support::allowed(2);
const double BackWithin = testing_support::allowed(2.5);

// Plays game passes until the loop on `looping` is heard on the server's monitor: once the
// server has linked the new stream to its sink, soon but not at once on a busy machine.
void hearTheLoop(PulseServer& server, audio::System& system, audio::Channel& looping) {
  const auto played = std::chrono::steady_clock::now();
  Recording heard;
  size_t onset = 0;
  do {
    gamePasses(system, looping, 0.05);
    heard = server.recording();
    onset = testing_support::toneOnset(heard, ToneHz, 0, HeardPower);
  } while (onset >= heard.frames() && secondsSince(played) < FirstHeardWithin);
  ASSERT_LT(onset, heard.frames()) << "the loop was never heard:\n" << server.streamsReport();
}

class PulseLoss : public ::testing::TestWithParam<ServerKind> {};

TEST_P(PulseLoss, SoundsPlayOnSilentlyWhileTheServerIsGoneAndAreHeardWhenItIsBack) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  PulseServer server(GetParam());
  audio::System system;
  int rate = 0;
  ASSERT_NO_FATAL_FAILURE(testing_support::startLayerOnRecordedServer(server, system, 8, rate));
  const std::vector<float> tone = testing_support::sineTone(ToneHz, rate, rate);
  audio::Sound loop, timer;
  ASSERT_EQ(system.createSoundFromSamples(tone, rate, audio::ModeLoopNormal, loop), audio::Ok);
  ASSERT_EQ(system.createSoundFromSamples(
                std::vector<float>(static_cast<size_t>(rate * TimerSeconds), 0.0f), rate,
                audio::ModeLoopOff, timer),
            audio::Ok);
  audio::Channel looping, timing;
  ASSERT_EQ(system.playSound(loop, looping), audio::Ok);
  // The timer starts once the loop is heard.
  ASSERT_NO_FATAL_FAILURE(hearTheLoop(server, system, looping));
  Recording heard;
  size_t onset = 0;
  ASSERT_EQ(system.playSound(timer, timing), audio::Ok);
  const auto timerStarted = std::chrono::steady_clock::now();
  gamePasses(system, timing, 0.5);

  testing::internal::CaptureStderr();
  server.kill();
  gamePasses(system, timing, 1.0);
  bool playing = false;
  ASSERT_EQ(timing.isPlaying(playing), audio::Ok);
  EXPECT_TRUE(playing) << "the timer ended with the server";
  double left = 0;
  ASSERT_EQ(timing.timeToEnd(left), audio::Ok);
  // The sounds stand still from the kill until the layer is told of the loss: at once on a
  // quiet machine, up to a third of a second on a busy one.
  EXPECT_NEAR(left, TimerSeconds - secondsSince(timerStarted), PlaceTolerance);
  ASSERT_EQ(looping.isPlaying(playing), audio::Ok);
  EXPECT_TRUE(playing);
  bool lost = false;
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_TRUE(lost) << "the layer does not say that its output is lost";

  ASSERT_TRUE(server.start()) << server.log();
  const auto back = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.startRecording());
  // The timer never ends early. A server that has just started may take its clients' sound
  // late for a while; a stream of ours taken up then waits with it, and so does the timer.
  while (timing.isPlaying(playing) == audio::Ok && playing && secondsSince(timerStarted) < 6) {
    ASSERT_EQ(system.update(), audio::Ok);
  }
  EXPECT_GT(secondsSince(timerStarted), TimerSeconds - 0.05);
  EXPECT_LT(secondsSince(timerStarted), TimerSeconds + testing_support::allowed(1));
  do {
    gamePasses(system, looping, 0.05);
    heard = server.recording();
    onset = testing_support::toneOnset(heard, ToneHz, 0, HeardPower);
  } while (onset >= heard.frames() && secondsSince(back) < BackWithin + 0.5);
  const std::string lines = testing::internal::GetCapturedStderr();
  // Exactly one line each way, and none of the drivers' own complaints.
  EXPECT_EQ(lines,
            "Attention : la sortie audio est perdue ; le jeu continue sans son et essaie de la "
            "retrouver.\nLa sortie audio est revenue ; le son reprend.\n");
  ASSERT_LT(onset, heard.frames()) << "the loop was not heard after the server came back";
  const double backAfter = std::chrono::duration<double>(heard.timeOf(onset) - back).count();
  RecordProperty("sound_back_seconds", std::to_string(backAfter));
  EXPECT_LT(backAfter, BackWithin);
  ASSERT_EQ(looping.isPlaying(playing), audio::Ok);
  EXPECT_TRUE(playing);
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_FALSE(lost) << "the output is back, yet the layer says it is lost";
}

// The threads of this process named `name`.
int threadsNamed(const std::string& name) {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  int found = 0;
  while (const dirent* entry = readdir(tasks)) {
    std::string comm;
    std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm") >> comm;
    if (comm == name) ++found;
  }
  closedir(tasks);
  return found;
}

TEST(PipeWireFront, KilledAloneItCostsTheLayersStreamNothing) {
  std::string why;
  if (!PulseServer::installed(ServerKind::PipeWire, why)) GTEST_SKIP() << why;
  PulseServer server(ServerKind::PipeWire);
  audio::System system;
  int rate = 0;
  ASSERT_NO_FATAL_FAILURE(testing_support::startLayerOnRecordedServer(server, system, 8, rate));
  EXPECT_EQ(threadsNamed("dedale-pipewire"), 1) << "the layer does not speak PipeWire's protocol";
  EXPECT_EQ(threadsNamed("dedale-pulse"), 0);
  audio::Sound loop;
  ASSERT_EQ(system.createSoundFromSamples(testing_support::sineTone(ToneHz, rate, rate), rate,
                                          audio::ModeLoopNormal, loop),
            audio::Ok);
  audio::Channel looping;
  ASSERT_EQ(system.playSound(loop, looping), audio::Ok);
  ASSERT_NO_FATAL_FAILURE(hearTheLoop(server, system, looping));

  testing::internal::CaptureStderr();
  server.killPulseFront();
  const auto killed = std::chrono::steady_clock::now();
  gamePasses(system, looping, 1.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  bool lost = true;
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_FALSE(lost);
  // Heard all along, from the kill to now: sounding at each tenth of a second.
  const Recording heard = server.recording();
  const size_t from = heard.frameAt(killed);
  ASSERT_LT(from + rate / 2, heard.frames()) << "the recording stopped";
  for (size_t at = from; at + rate / 10 < heard.frames(); at += rate / 10) {
    EXPECT_LT(testing_support::toneOnset(heard, ToneHz, at, HeardPower), at + rate / 50)
        << "silent " << static_cast<double>(at - from) / rate << " s after the kill";
  }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PulseLoss,
                         ::testing::ValuesIn(testing_support::everyServer()),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                           return std::string(testing_support::serverName(info.param));
                         });

}  // namespace
