// The real game when its PulseAudio server goes away and comes back: the level waits for the
// sound, with one line on the console and one on stderr, and goes on when the sound is back
// or when the pause key says to play without it; the timer thus gives the level its whole
// length of heard play. A game started before any server plays on silently and is heard
// once one starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

constexpr double Patience = 5;      // seconds for any expected line
constexpr double KeyPatience = 1;   // seconds for a move's echo
constexpr double TimerSeconds = 4;  // the level's time limit
// A level ends this close to its timer's length plus the time it was held.
constexpr double EndTolerance = 0.5;
// Seconds from a server's start to the cues on it: the game looks once a second, then needs
// a moment to connect, so 2 s on a quiet machine; a busy test machine gets half a second more.
constexpr double BackWithin = 2.5;

// The game's lines for the sound's loss and return, and for going on without it.
constexpr const char* LostLine = "\nPlus de son : le niveau est en pause";
constexpr const char* BackLine = "\nLe son est revenu : le niveau reprend.\n";
constexpr const char* SilentLine = "\nLe niveau reprend sans le son.\n";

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
double secondsBetween(SteadyTime later, SteadyTime earlier) {
  return std::chrono::duration<double>(later - earlier).count();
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

// Expects the level lost once, `expected` seconds after `levelAt`, then played again.
void expectLostAfter(GameRun& run, size_t levelLine, SteadyTime levelAt, double expected) {
  ASSERT_NE(run.waitFor("\nPERDU\n", Patience + expected, levelLine), std::string::npos)
      << run.transcript();
  const double ended = secondsSince(levelAt);
  EXPECT_NEAR(ended, expected, EndTolerance) << "the timer's length plus the time held";
  std::printf("[ figures  ] level lost %.2f s after its line; timer plus time held %.2f s\n", ended,
              expected);
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience, levelLine + 1), std::string::npos);
  run.drain(0.5);
  EXPECT_EQ(occurrences(run.transcript(), "PERDU"), 1) << run.transcript();
  ASSERT_NO_FATAL_FAILURE(expectMovesAnswered(run));
}

// Starts `server` (again) with the game running, and expects its timer, still playing, on
// the monitor within BackWithin, then a key's footstep, and no level lost meanwhile. `heardAt`
// is when the timer was heard again.
void expectHeardOnceStarted(GameRun& run, PulseServer& server, SteadyTime& heardAt) {
  ASSERT_TRUE(server.start(RecorderFirst)) << server.log();
  ASSERT_TRUE(server.startRecording());
  const SteadyTime started = now();
  ASSERT_TRUE(server.openToClients());
  run.drain(BackWithin + 0.2 - secondsSince(started));
  const Recording heard = server.recording();
  const size_t onset = toneOnset(heard, TimerHz, 0, HeardPower);
  ASSERT_LT(onset, heard.frames()) << "the timer was not heard on the server";
  heardAt = heard.timeOf(onset);
  EXPECT_LE(secondsBetween(heardAt, started), BackWithin);
  EXPECT_GE(stepHeardAfter(run, server, true, KeyPatience), 0) << "no footstep heard";
  EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos);
}

#define SKIP_WITHOUT_SERVER()                              \
  do {                                                     \
    std::string why;                                       \
    if (!PulseServer::installed(why)) GTEST_SKIP() << why; \
  } while (0)

// From when the level is held, in the test's time.
enum class HeldFrom { Kill, LevelLine, KeysBefore, KeysAfter };

// A moment of the game when the server dies, and what the player does around it.
struct LossCase {
  const char* name;
  bool duringIntro;    // killed while the intro plays, before the level line
  const char* before;  // keys sent in the level before the kill
  const char* after;   // keys sent a second after the kill (or the level line)
  HeldFrom heldFrom;   // the timer stops there, until the pause key plays on without sound
  bool pausesAgain;    // then pauses and resumes, in silence, as usual
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class ServerKilled : public ::testing::TestWithParam<LossCase> {};

TEST_P(ServerKilled, TheLevelWaitsForTheSoundUntilThePauseKeyPlaysOnWithoutIt) {
  SKIP_WITHOUT_SERVER();
  const LossCase& c = GetParam();
  constexpr double IntroSeconds = 1.5;
  constexpr double IntroKillAt = 0.5;
  constexpr double StartAllowance = 1;  // the game's start and connection, on a busy machine
  PulseServer server;
  ASSERT_TRUE(server.start()) << server.log();
  SoundPack pack = tonePack(TimerSeconds);
  if (c.duringIntro) pack.lengths[slots::IntroSound] = IntroSeconds;
  GameRun run;
  run.separateErrorOutput();
  const SteadyTime launched = now();
  ASSERT_TRUE(launchGameOn(run, server, pack));

  std::string errorsBefore;
  SteadyTime killed, keysBefore;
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
    // The intro is no play time: it goes on silently to its end.
    EXPECT_GE(secondsSince(launched), IntroSeconds - EndTolerance) << "the intro was cut";
    EXPECT_LE(secondsSince(launched), IntroSeconds + StartAllowance) << "the intro hung";
  } else {
    run.drain(0.5);
    run.send(c.before);
    keysBefore = now();
    run.drain(0.3);
    errorsBefore = run.errorOutput();
    server.kill();
    killed = now();
  }
  run.drain(1);
  run.send(c.after);
  const SteadyTime keysAfter = now();
  const size_t lostLine = run.waitFor(LostLine, Patience, levelLine);
  ASSERT_NE(lostLine, std::string::npos) << "no line for the lost sound:\n" << run.transcript();
  run.send(ArrowRight);
  run.drain(0.5);
  EXPECT_EQ(run.transcript().find("DROITE1", lostLine), std::string::npos) << "moved while held";
  EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos) << "lost while held";

  run.send(" ");
  const SteadyTime goneOn = now();
  ASSERT_NE(run.waitFor(SilentLine, KeyPatience, lostLine), std::string::npos)
      << run.transcript().substr(lostLine);
  ASSERT_NO_FATAL_FAILURE(expectMovesAnswered(run));
  double pausedAgain = 0;
  if (c.pausesAgain) {
    const size_t from = run.transcript().size();
    run.send(" ");
    const SteadyTime pausedAt = now();
    run.send(ArrowRight);
    run.drain(0.5);
    EXPECT_EQ(run.transcript().find("DROITE1", from), std::string::npos) << "moved while paused";
    run.send(" ");
    pausedAgain = secondsSince(pausedAt);
    ASSERT_NO_FATAL_FAILURE(expectMovesAnswered(run));
  }
  const SteadyTime heldFrom = c.heldFrom == HeldFrom::Kill         ? killed
                              : c.heldFrom == HeldFrom::LevelLine  ? levelAt
                              : c.heldFrom == HeldFrom::KeysBefore ? keysBefore
                                                                   : keysAfter;
  ASSERT_NO_FATAL_FAILURE(expectLostAfter(
      run, levelLine, levelAt, TimerSeconds + secondsBetween(goneOn, heldFrom) + pausedAgain));
  // The choice to play without sound holds for the next level too.
  EXPECT_EQ(occurrences(run.transcript(), LostLine), 1) << run.transcript();

  const std::string errors = run.errorOutput().substr(errorsBefore.size());
  EXPECT_EQ(lineCount(errors), 1) << "error output after the loss:\n" << errors;
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

INSTANTIATE_TEST_SUITE_P(
    PulseScenario, ServerKilled,
    ::testing::Values(LossCase{"MidLevel", false, "", "", HeldFrom::Kill, true},
                      // The level starts held: the intro is no play time and ran out meanwhile.
                      LossCase{"DuringTheIntro", true, "", "", HeldFrom::LevelLine, false},
                      // The player's own pause, from before the kill, ends with one key.
                      LossCase{"WhilePaused", false, " ", "", HeldFrom::KeysBefore, false},
                      // The timer runs on while the quit prompt waits for its answer; the
                      // loss is seen once the prompt is answered.
                      LossCase{"AtTheQuitPrompt", false, Escape, "x", HeldFrom::KeysAfter, false}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return info.param.name; });

TEST(PulseScenario, AServerStartedAgainIsHeardWithinTwoSecondsAndTheLevelMakesUpTheOutage) {
  SKIP_WITHOUT_SERVER();
  constexpr double LevelSeconds = 6;  // longer than the outage and the checks after it
  PulseServer server;
  ASSERT_TRUE(server.start()) << server.log();
  GameRun run;
  run.separateErrorOutput();
  std::string why;
  ASSERT_TRUE(startGameOn(run, server, tonePack(LevelSeconds), why)) << why;
  const size_t levelLine = run.transcript().size();
  const SteadyTime levelAt = now();
  run.drain(0.5);
  const std::string errorsBefore = run.errorOutput();
  server.kill();
  const SteadyTime killed = now();
  ASSERT_NE(run.waitFor(LostLine, KeyPatience, levelLine), std::string::npos) << run.transcript();
  run.drain(1.5);

  SteadyTime heardAt;
  ASSERT_NO_FATAL_FAILURE(expectHeardOnceStarted(run, server, heardAt));
  EXPECT_EQ(occurrences(run.transcript(), BackLine), 1) << run.transcript();
  const std::string errors = run.errorOutput().substr(errorsBefore.size());
  EXPECT_EQ(lineCount(errors), 2) << "one line for the loss, one for the return:\n" << errors;
  // The outage as the player lived it: from the last cue heard to the first one heard again.
  ASSERT_NO_FATAL_FAILURE(
      expectLostAfter(run, levelLine, levelAt, LevelSeconds + secondsBetween(heardAt, killed)));
  EXPECT_EQ(occurrences(run.transcript(), LostLine), 1) << run.transcript();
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

  SteadyTime heardAt;
  ASSERT_NO_FATAL_FAILURE(expectHeardOnceStarted(run, server, heardAt));
  // Without a device from the start there was no sound to wait for.
  EXPECT_EQ(run.transcript().find(LostLine), std::string::npos) << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

}  // namespace
}  // namespace game_test
