// The real game on a real PulseAudio server of the test's own, heard on the server's monitor
// as a player's desktop would play it.
#include <gtest/gtest.h>

#include <string>

#include "game/pulse_game.h"

namespace game_test {
namespace {

using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::toneOnset;

constexpr double Patience = 5;  // seconds for any expected line

// A server of the test's own, recorded; skips the test where the machine cannot run one.
#define START_SERVER(server)                                                          \
  do {                                                                                \
    std::string why;                                                                  \
    if (!PulseServer::installed(why)) GTEST_SKIP() << why;                            \
    ASSERT_TRUE((server).start()) << "the server did not start:\n" << (server).log(); \
    ASSERT_TRUE((server).startRecording()) << "the monitor cannot be recorded";       \
  } while (0)

#define START_GAME(run, server, pack)                              \
  do {                                                             \
    std::string why;                                               \
    ASSERT_TRUE(startGameOn((run), (server), (pack), why)) << why; \
  } while (0)

TEST(PulseScenario, TheGameConnectsAndItsCuesAreHeardOnTheMonitor) {
  PulseServer server;
  START_SERVER(server);
  GameRun run;
  START_GAME(run, server, tonePack(20));
  run.drain(0.3);
  const Recording start = server.recording();
  EXPECT_LT(toneOnset(start, TimerHz, 0, HeardPower), start.frames()) << "no timer heard";
  EXPECT_EQ(toneOnset(start, StepHz, 0, HeardPower), start.frames()) << "a step before any key";

  for (int step = 0; step < 3; ++step) {
    EXPECT_GE(stepHeardAfter(run, server, step % 2 == 0, StepHeardWithin), 0) << "step " << step;
  }
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

}  // namespace
}  // namespace game_test
