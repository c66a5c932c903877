// The real game when its PulseAudio server goes away and comes back: the level goes on to its
// timer's own end on a silent clock, keys are answered, one error line says so, and the game's
// cues are heard again once a server answers, even one that was not there at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

#include "game/pulse_game.h"
#include "sound/slot_plan.h"

namespace game_test {
namespace {

using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::SteadyTime;
using testing_support::toneOnset;

constexpr double Patience = 5;           // seconds for any expected line
constexpr double KeyPatience = 1;        // seconds for a move's echo
constexpr double TimerSeconds = 4;       // the level's time limit
constexpr double EarlyTolerance = 0.25;  // a level may end this much before its timer's end
constexpr double LateTolerance = 1;      // ... and this much after
// Seconds from a server's start to the cues on it: the game looks once a second, then needs
// a moment to connect, so 2 s on a quiet machine; a busy test machine gets half a second more.
constexpr double BackWithin = 2.5;

// The recorder is in before the game can connect, so the time to the first cue is the game's.
const PulseServer::Options RecorderFirst = [] {
  PulseServer::Options options;
  options.clientsLater = true;
  return options;
}();

SteadyTime now() { return std::chrono::steady_clock::now(); }
double secondsSince(SteadyTime start) {
  return std::chrono::duration<double>(now() - start).count();
}

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

int occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// Moves player 1 right then left; both echoes must come.
void expectMovesAnswered(GameRun& run) {
  const size_t from = run.transcript().size();
  run.send(ArrowRight);
  const size_t right = run.waitFor("DROITE1\n", KeyPatience, from);
  ASSERT_NE(right, std::string::npos) << "no answer to a key:\n" << run.transcript().substr(from);
  run.send(ArrowLeft);
  ASSERT_NE(run.waitFor("GAUCHE1\n", KeyPatience, right), std::string::npos)
      << "no answer to a key:\n"
      << run.transcript().substr(from);
}

// Starts `server` (again) with the game running, and expects its timer, still playing, on
// the monitor within BackWithin, then a key's footstep, and no level lost meanwhile.
void expectHeardOnceStarted(GameRun& run, PulseServer& server) {
  ASSERT_TRUE(server.start(RecorderFirst)) << server.log();
  ASSERT_TRUE(server.startRecording());
  const SteadyTime started = now();
  ASSERT_TRUE(server.openToClients());
  run.drain(BackWithin + 0.2 - secondsSince(started));
  const Recording heard = server.recording();
  const size_t onset = toneOnset(heard, TimerHz, 0, HeardPower);
  ASSERT_LT(onset, heard.frames()) << "the timer was not heard on the server";
  EXPECT_LE(std::chrono::duration<double>(heard.timeOf(onset) - started).count(), BackWithin);
  EXPECT_GE(stepHeardAfter(run, server, true, KeyPatience), 0) << "no footstep heard";
  EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos);
}

#define SKIP_WITHOUT_SERVER()                              \
  do {                                                     \
    std::string why;                                       \
    if (!PulseServer::installed(why)) GTEST_SKIP() << why; \
  } while (0)

// A moment of the game when the server dies, and what the player does around it.
struct LossCase {
  const char* name;
  bool duringIntro;    // killed while the intro plays, before the level line
  const char* before;  // keys sent in the level before the kill
  const char* after;   // keys sent a second after the kill
  bool timerHeld;      // the keys held the timer from before the kill until after it
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class ServerKilled : public ::testing::TestWithParam<LossCase> {};

TEST_P(ServerKilled, TheLevelGoesOnToItsTimersEndWithOneErrorLine) {
  SKIP_WITHOUT_SERVER();
  const LossCase& c = GetParam();
  constexpr double IntroSeconds = 1.5;
  constexpr double IntroKillAt = 0.5;
  PulseServer server;
  ASSERT_TRUE(server.start()) << server.log();
  SoundPack pack = tonePack(TimerSeconds);
  if (c.duringIntro) pack.lengths[slots::IntroSound] = IntroSeconds;
  GameRun run;
  run.separateErrorOutput();
  const SteadyTime launched = now();
  ASSERT_TRUE(launchGameOn(run, server, pack));

  std::string errorsBefore;
  SteadyTime killed;
  if (c.duringIntro) {
    run.drain(IntroKillAt);
    ASSERT_EQ(run.transcript().find("Niveau : 0"), std::string::npos) << "the intro was short";
    errorsBefore = run.errorOutput();
    server.kill();
    killed = now();
  }
  const size_t levelLine = run.waitFor("\nNiveau : 0\n", Patience);
  ASSERT_NE(levelLine, std::string::npos) << run.transcript();
  const SteadyTime levelAt = now();
  if (c.duringIntro) {
    EXPECT_GE(secondsSince(launched), IntroSeconds - EarlyTolerance) << "the intro was cut";
    EXPECT_LE(secondsSince(launched), IntroSeconds + LateTolerance) << "the intro hung";
  } else {
    run.drain(0.5);
    run.send(c.before);
    run.drain(0.3);
    errorsBefore = run.errorOutput();
    server.kill();
    killed = now();
    run.drain(1);
    run.send(c.after);
  }
  const double held = c.timerHeld ? secondsSince(killed) + 0.3 : 0;
  EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos) << "lost at the server's loss";
  ASSERT_NO_FATAL_FAILURE(expectMovesAnswered(run));

  ASSERT_NE(run.waitFor("\nPERDU\n", Patience + TimerSeconds, levelLine), std::string::npos)
      << run.transcript();
  const double lostAfter = secondsSince(levelAt);
  EXPECT_GE(lostAfter, TimerSeconds + held - EarlyTolerance);
  EXPECT_LE(lostAfter, TimerSeconds + held + LateTolerance);
  // Lost once, then the level starts again and is played as before.
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience, levelLine + 1), std::string::npos);
  run.drain(0.5);
  EXPECT_EQ(occurrences(run.transcript(), "PERDU"), 1) << run.transcript();
  ASSERT_NO_FATAL_FAILURE(expectMovesAnswered(run));

  const std::string errors = run.errorOutput().substr(errorsBefore.size());
  EXPECT_EQ(lineCount(errors), 1) << "error output after the loss:\n" << errors;
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

INSTANTIATE_TEST_SUITE_P(
    PulseScenario, ServerKilled,
    ::testing::Values(LossCase{"MidLevel", false, "", "", false},
                      LossCase{"DuringTheIntro", true, "", "", false},
                      LossCase{"WhilePaused", false, " ", " ", true},
                      // The timer runs on while the quit prompt waits for its answer.
                      LossCase{"AtTheQuitPrompt", false, Escape, "x", false}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return info.param.name; });

TEST(PulseScenario, AServerStartedAgainHearsTheGameWithinTwoSeconds) {
  SKIP_WITHOUT_SERVER();
  PulseServer server;
  ASSERT_TRUE(server.start()) << server.log();
  GameRun run;
  run.separateErrorOutput();
  std::string why;
  ASSERT_TRUE(startGameOn(run, server, tonePack(20), why)) << why;
  run.drain(0.5);
  const std::string errorsBefore = run.errorOutput();
  server.kill();
  run.drain(1.5);

  ASSERT_NO_FATAL_FAILURE(expectHeardOnceStarted(run, server));
  const std::string errors = run.errorOutput().substr(errorsBefore.size());
  EXPECT_EQ(lineCount(errors), 2) << "one line for the loss, one for the return:\n" << errors;
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

TEST(PulseScenario, AGameStartedBeforeAnyServerIsHeardOnceOneStarts) {
  SKIP_WITHOUT_SERVER();
  PulseServer server;  // not started yet: the game finds no server
  GameRun run;
  std::string why;
  ASSERT_TRUE(startGameOn(run, server, tonePack(20), why)) << why;
  ASSERT_NO_FATAL_FAILURE(expectMovesAnswered(run));

  ASSERT_NO_FATAL_FAILURE(expectHeardOnceStarted(run, server));
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

}  // namespace
}  // namespace game_test
