// Streamed sounds on a real PulseAudio server of the test's own, killed while they play and
// started again: the long timer neither ends with the server nor loses its place, and the
// long loop, read from its file again, is heard once the server is back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "support/channel_wait.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"
#include "support/slowness.h"

namespace {

using testing_support::gamePasses;
using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::secondsSince;

constexpr double ToneHz = 660;
// A tone counts as heard from the frame where toneOnset finds this power; a result at or past the
// recording's frame count means it was not found.
constexpr double HeardPower = 0.01;
const double BackWithin =
    testing_support::allowed(2.5);  // seconds from the server's return to the loop heard
// One second past the streaming threshold, so that both sounds are streamed; the heldBytes check
// below confirms it.
constexpr double LongSeconds = audio::StreamedSoundSeconds + 1.0;
// 512 KiB is 131072 float samples, about 2.7 s of mono sound at 48 kHz.
constexpr std::size_t StreamedBytesBound = std::size_t{512} << 10;

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A failed call is recorded without stopping the test, and the -1 it starts from stays if the call
// writes nothing.
double timeToEnd(const audio::Channel& channel) {
  double seconds = -1;
  EXPECT_EQ(channel.timeToEnd(seconds), audio::Ok);
  return seconds;
}

bool playing(const audio::Channel& channel) {
  bool value = false;
  EXPECT_EQ(channel.isPlaying(value), audio::Ok);
  return value;
}

TEST(PulseStream, StreamsGoOnThroughTheServersLossAndReturn) {
  std::string why;
  if (!PulseServer::installed(why)) GTEST_SKIP() << why;
  testing_support::TempDir dir;
  PulseServer server;
  audio::System system;
  int rate = 0;
  ASSERT_NO_FATAL_FAILURE(testing_support::startLayerOnRecordedServer(server, system, 8, rate));
  const std::vector<float> tone =
      testing_support::sineTone(ToneHz, static_cast<size_t>(LongSeconds * rate), rate);
  const std::string loopPath = dir.file("loop.wav");
  const std::string timerPath = dir.file("timer.flac");
  ASSERT_EQ(audio::writeSoundFile(loopPath, tone, rate, audio::SoundFileFormat::Wav16), audio::Ok);
  // The timer is silent, so the only tone in the recording is the loop's.
  ASSERT_EQ(audio::writeSoundFile(timerPath, std::vector<float>(tone.size(), 0.0f), rate,
                                  audio::SoundFileFormat::Flac16),
            audio::Ok);
  audio::Sound loop, timer;
  ASSERT_EQ(system.createSound(loopPath, audio::ModeLoopNormal, loop), audio::Ok);
  ASSERT_EQ(system.createSound(timerPath, audio::ModeLoopOff, timer), audio::Ok);
  for (const audio::Sound* sound : {&loop, &timer}) {
    std::size_t held = 0;
    ASSERT_EQ(sound->heldBytes(held), audio::Ok);
    ASSERT_LT(held, StreamedBytesBound) << "not streamed";
  }
  audio::Channel looping, timing;
  // Capture spans both the loss and the return, so that each message can be counted exactly once
  // below.
  testing::internal::CaptureStderr();
  ASSERT_EQ(system.playSound(loop, looping), audio::Ok);
  ASSERT_EQ(system.playSound(timer, timing), audio::Ok);
  // The clock and the timer start together: after 3 s of play, LongSeconds - 3 must remain,
  // whatever the server did meanwhile.
  const auto timerStarted = std::chrono::steady_clock::now();
  gamePasses(system, timing, 2.0);  // well past the head kept in memory
  Recording heard = server.recording();
  ASSERT_LT(testing_support::toneOnset(heard, ToneHz, 0, HeardPower), heard.frames())
      << "the loop was never heard";

  server.kill();
  gamePasses(system, timing, 1.0);
  EXPECT_TRUE(playing(timing)) << "the timer ended with the server";
  EXPECT_NEAR(timeToEnd(timing), LongSeconds - secondsSince(timerStarted), 0.1);
  EXPECT_TRUE(playing(looping));

  ASSERT_TRUE(server.start()) << server.log();
  const auto back = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.startRecording());
  size_t onset = 0;
  // Polls every 50 ms and gives up half a second after the limit, so that a tone slightly late
  // fails on its measured delay rather than as never heard.
  do {
    gamePasses(system, looping, 0.05);
    heard = server.recording();
    onset = testing_support::toneOnset(heard, ToneHz, 0, HeardPower);
  } while (onset >= heard.frames() && secondsSince(back) < BackWithin + 0.5);
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(lines, "la sortie audio est perdue"), 1) << lines;
  EXPECT_EQ(count(lines, "La sortie audio est revenue"), 1) << lines;
  EXPECT_EQ(count(lines, "fichier son"), 0) << lines;
  ASSERT_LT(onset, heard.frames()) << "the loop was not heard after the server came back";
  // The delay runs to the moment the onset was recorded, not to the poll that noticed it, so the
  // 50 ms step adds nothing.
  EXPECT_LT(std::chrono::duration<double>(heard.timeOf(onset) - back).count(), BackWithin);
  EXPECT_TRUE(playing(looping));
  // The timer went on from its place on the new device, not from its start.
  EXPECT_TRUE(playing(timing));
  // A timer restarted from its beginning would show at least the 3 s played before the server's
  // return as extra time left, far outside this tolerance.
  EXPECT_NEAR(timeToEnd(timing), LongSeconds - secondsSince(timerStarted), 0.25);
}

}  // namespace
