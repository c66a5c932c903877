// The real game on a real PulseAudio server of the test's own, heard on the server's monitor
// as a player's desktop would play it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/game_runner.h"
#include "sound/slot_plan.h"
#include "support/pulse_server.h"

namespace game_test {
namespace {

using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::toneOnset;

constexpr double Patience = 5;            // seconds for any expected line
constexpr double TimerHz = 440;           // the level's timer
constexpr double StepHz = 1320;           // player 1's footstep
constexpr double HeardPower = 1e-3;       // a tone this strong on the monitor was played
constexpr double StepHeardWithin = 0.45;  // seconds from a key to its footstep on the monitor

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double secondsBetween(testing_support::SteadyTime from, testing_support::SteadyTime to) {
  return std::chrono::duration<double>(to - from).count();
}

// The lone Esc needs the console's escape wait to pass before the next byte.
void quit(GameRun& run) {
  run.send(Escape);
  pause(0.15);
  run.send(Escape);
}

SoundPack tonePack(double timerSeconds) {
  SoundPack pack;
  pack.timerSeconds = timerSeconds;
  pack.tones[slots::TimerSound] = TimerHz;
  pack.tones[slots::Player1StepSound] = StepHz;
  pack.lengths[slots::Player1StepSound] = 0.15;
  return pack;
}

// A server of the test's own, recorded; skips the test where the machine cannot run one.
#define START_SERVER(server)                                                          \
  do {                                                                                \
    std::string why;                                                                  \
    if (!PulseServer::installed(why)) GTEST_SKIP() << why;                            \
    ASSERT_TRUE((server).start()) << "the server did not start:\n" << (server).log(); \
    ASSERT_TRUE((server).startRecording()) << "the monitor cannot be recorded";       \
  } while (0)

// The game on `server`, without the wave writer, on a level where player 1 can walk right.
void startGame(GameRun& run, const PulseServer& server, const SoundPack& pack) {
  run.writeSounds(pack);
  run.writeMap(0, MapText().set(14, 4, '1').set(25, 25, '2').set(2, 2, '@').text());
  for (const auto& [name, value] : server.clientEnvironment()) run.setEnvironment(name, value);
  ASSERT_TRUE(run.start(-1, false));
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience), std::string::npos) << run.transcript();
}

// Sends one step of player 1 and tells how long its footstep took to reach the monitor, or a
// negative number when it was not heard within `seconds`.
double stepHeardAfter(GameRun& run, const PulseServer& server, bool right, double seconds) {
  const auto sent = std::chrono::steady_clock::now();
  run.send(right ? ArrowRight : ArrowLeft);
  run.drain(seconds + 0.05);
  const Recording heard = server.recording();
  const size_t onset = toneOnset(heard, StepHz, heard.frameAt(sent), HeardPower);
  if (onset >= heard.frames()) return -1;
  const double after = secondsBetween(sent, heard.timeOf(onset));
  return after <= seconds ? after : -1;
}

TEST(PulseScenario, TheGameConnectsAndItsCuesAreHeardOnTheMonitor) {
  PulseServer server;
  START_SERVER(server);
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(startGame(run, server, tonePack(20)));
  run.drain(0.3);
  const Recording start = server.recording();
  EXPECT_LT(toneOnset(start, TimerHz, 0, HeardPower), start.frames()) << "no timer heard";
  EXPECT_EQ(toneOnset(start, StepHz, 0, HeardPower), start.frames()) << "a step before any key";

  for (int step = 0; step < 3; ++step) {
    EXPECT_GE(stepHeardAfter(run, server, step % 2 == 0, StepHeardWithin), 0) << "step " << step;
  }
  quit(run);
  EXPECT_EQ(run.waitExit(Patience), 0);
}

}  // namespace
}  // namespace game_test
