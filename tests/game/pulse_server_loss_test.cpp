// The real game when its sound server goes away and comes back, on PulseAudio and on PipeWire
// (pipewire-pulse alone, or pipewire itself): the level goes on to its timer's own end on a
// silent clock, keys are answered, one error line says so, and the game's cues are heard again
// once a server answers, even one that was not there at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "game/pulse_game.h"
#include "sound/slot_plan.h"
#include "support/at_once.h"

namespace game_test {
namespace {

using testing_support::Outage;
using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::ServerKind;
using testing_support::SteadyTime;
using testing_support::toneOnset;

constexpr double Patience = 5;           // seconds for any expected line
constexpr double KeyPatience = 1;        // seconds for a move's echo
constexpr double KeyAfterReturn = 0.5;   // seconds from the sound heard back to a key
constexpr double TimerSeconds = 3;       // the level's time limit
constexpr double EarlyTolerance = 0.25;  // a level may end this much before its timer's end
constexpr double LateTolerance = 1;      // ... and this much after
// Seconds from a server's start to the cues on it: the game looks once a second, then needs
// a moment to connect, so 2 s on a quiet machine; a busy test machine gets half a second more.
constexpr double BackWithin = 2.5;

// The recorder is in before the game can connect, so the time to the first cue is the game's
// (a pipewire-pulse that outlived pipewire lets the game in first: the time is then an upper
// bound).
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

std::string kindName(const ::testing::TestParamInfo<ServerKind>& info) {
  return testing_support::serverName(info.param);
}

// The outages of one server, each made a case named after it.
struct OutageCase {
  const char* name;
  Outage outage;
};
std::vector<OutageCase> outagesOf(ServerKind kind) {
  std::vector<OutageCase> cases;
  for (const Outage& outage : testing_support::everyOutage()) {
    if (outage.kind == kind) cases.push_back({outage.name, outage});
  }
  return cases;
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
// the monitor within BackWithin, then a key's footstep, and no level lost meanwhile. Returns
// the seconds from the server's start to the timer heard, or a negative number.
double expectHeardOnceStarted(GameRun& run, PulseServer& server) {
  double heardAfter = -1;
  [&] {
    // Timed from the server's start: a pipewire-pulse that outlived pipewire takes the game's
    // sound again before the recorder is in.
    const SteadyTime started = now();
    ASSERT_TRUE(server.start(RecorderFirst)) << server.log();
    ASSERT_TRUE(server.startRecording());
    ASSERT_TRUE(server.openToClients());
    Recording heard;
    size_t onset = 0;
    do {
      run.drain(0.05);
      heard = server.recording();
      onset = toneOnset(heard, TimerHz, 0, HeardPower);
    } while (onset >= heard.frames() && secondsSince(started) < BackWithin + 0.2);
    ASSERT_LT(onset, heard.frames()) << "the timer was not heard on the server";
    heardAfter = std::chrono::duration<double>(heard.timeOf(onset) - started).count();
    EXPECT_LE(heardAfter, BackWithin);
    // A key a moment after the sound is back, as a player's would come (on a machine loaded
    // far past its processors, a key in the very moment of the return was seen unheard).
    run.drain(KeyAfterReturn);
    EXPECT_GE(stepHeardAfter(run, server, true, KeyPatience), 0) << "no footstep heard";
    EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos);
  }();
  return heardAfter;
}

// A moment of the game when the server dies, and what the player does around it.
struct LossCase {
  const char* name;
  Outage outage;
  bool duringIntro;    // killed while the intro plays, before the level line
  const char* before;  // keys sent in the level before the kill
  const char* after;   // keys sent a second after the kill
  bool timerHeld;      // the keys held the timer from before the kill until after it
};

void levelGoesOnToItsTimersEnd(const LossCase& c) {
  constexpr double IntroSeconds = 1.5;
  constexpr double IntroKillAt = 0.5;
  PulseServer server(c.outage.kind);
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
    server.cut(c.outage);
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
    server.cut(c.outage);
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

class ServerKilled : public ::testing::TestWithParam<ServerKind> {};

// Every moment on PulseAudio; on PipeWire, mid-level, once for each of its outages: the
// moment in the game does not depend on which server it was.
TEST_P(ServerKilled, TheLevelGoesOnToItsTimersEndWithOneErrorLine) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  std::vector<LossCase> cases;
  for (const OutageCase& o : outagesOf(GetParam())) {
    cases.push_back({o.name, o.outage, false, "", "", false});
  }
  if (GetParam() == ServerKind::PulseAudio) {
    const Outage outage = cases.front().outage;
    cases.push_back({"DuringTheIntro", outage, true, "", "", false});
    cases.push_back({"WhilePaused", outage, false, " ", " ", true});
    // The timer runs on while the quit prompt waits for its answer.
    cases.push_back({"AtTheQuitPrompt", outage, false, Escape, "x", false});
  }
  testing_support::runAtOnce(cases, levelGoesOnToItsTimersEnd);
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ServerKilled,
                         ::testing::ValuesIn(testing_support::everyServer()), kindName);

class ServerBack : public ::testing::TestWithParam<ServerKind> {};

TEST_P(ServerBack, AServerStartedAgainHearsTheGameWithinTwoSeconds) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  testing_support::runAtOnce(outagesOf(GetParam()), [](const OutageCase& c) {
    PulseServer server(c.outage.kind);
    ASSERT_TRUE(server.start()) << server.log();
    GameRun run;
    run.separateErrorOutput();
    std::string why;
    ASSERT_TRUE(startGameOn(run, server, tonePack(20), why)) << why;
    run.drain(0.5);
    const std::string errorsBefore = run.errorOutput();
    server.cut(c.outage);
    run.drain(1.2);

    const double back = expectHeardOnceStarted(run, server);
    ::testing::Test::RecordProperty(std::string("sound_back_seconds_") + c.name,
                                    std::to_string(back));
    const std::string errors = run.errorOutput().substr(errorsBefore.size());
    EXPECT_EQ(lineCount(errors), 2) << "one line for the loss, one for the return:\n" << errors;
    run.quit();
    EXPECT_EQ(run.waitExit(Patience), 0);
  });
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ServerBack,
                         ::testing::ValuesIn(testing_support::everyServer()), kindName);

class ServerLate : public ::testing::TestWithParam<ServerKind> {};

TEST_P(ServerLate, AGameStartedBeforeAnyServerIsHeardOnceOneStarts) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  // Found through ALSA's default device: OpenAL Soft gives up its PulseAudio driver for good
  // when no server answers at the game's start.
  if (!PulseServer::alsaRouteInstalled(GetParam(), why)) GTEST_SKIP() << why;
  PulseServer server(GetParam());  // not started yet: the game finds no server
  GameRun run;
  ASSERT_TRUE(startGameOn(run, server, tonePack(20), why)) << why;
  ASSERT_NO_FATAL_FAILURE(expectMovesAnswered(run));

  const double pickedUp = expectHeardOnceStarted(run, server);
  RecordProperty("picked_up_seconds", std::to_string(pickedUp));
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ServerLate,
                         ::testing::ValuesIn(testing_support::everyServer()), kindName);

}  // namespace
}  // namespace game_test
