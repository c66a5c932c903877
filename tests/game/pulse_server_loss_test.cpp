// The real game when its sound server goes away and comes back, on PulseAudio and on PipeWire:
// the level waits for the sound, with one line on
// the console and none on stderr, and goes on when the sound is back or when the pause key says
// to play without it, so that the timer gives the level its whole length of heard play; the
// game's cues are heard again once a server answers, even one that was not there at the start,
// which plays on silently meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/pulse_game.h"
#include "sound/slot_plan.h"
#include "support/at_once.h"
#include "support/slowness.h"

namespace game_test {
namespace {

using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::ServerKind;
using testing_support::SteadyTime;
using testing_support::toneOnset;

const double Patience = testing_support::allowed(5);     // seconds for any expected line
const double KeyPatience = testing_support::allowed(1);  // seconds for a move's echo
constexpr double KeyAfterReturn = 0.5;  // seconds from the sound heard back to a key
constexpr double TimerSeconds = 3;      // the level's time limit
// A level ends this close to its timer's length plus the time it was held.
constexpr double EndTolerance = 0.5;
// Seconds from a server's start to the cues on it: the game looks once a second, then needs
// a moment to connect, so 2 s on a quiet machine; a busy test machine gets half a second more.
const double BackWithin = testing_support::allowed(2.5);

// The game's lines for the sound's loss and return, and for going on without it.
constexpr const char* LostLine = "\nPlus de son : le niveau est en pause";
constexpr const char* BackLine = "\nLe son est revenu : le niveau reprend.\n";
constexpr const char* SilentLine = "\nLe niveau reprend sans le son.\n";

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

std::string kindName(const ::testing::TestParamInfo<ServerKind>& info) {
  return testing_support::serverName(info.param);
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
// the monitor within BackWithin, then a key's footstep, and no level lost meanwhile. Returns
// the seconds from the server's start to the timer heard, or a negative number; `heardAt`,
// when given, is when it was heard.
double expectHeardOnceStarted(GameRun& run, PulseServer& server, SteadyTime* heardAt = nullptr) {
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
    if (heardAt != nullptr) *heardAt = heard.timeOf(onset);
    EXPECT_LE(heardAfter, BackWithin);
    // A key a moment after the sound is back, as a player's would come (on a machine loaded
    // far past its processors, a key in the very moment of the return was seen unheard).
    run.drain(KeyAfterReturn);
    EXPECT_GE(stepHeardAfter(run, server, true, KeyPatience), 0) << "no footstep heard";
    EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos);
  }();
  return heardAfter;
}

// From when the level is held, in the test's time.
enum class HeldFrom { Kill, LevelLine, KeysBefore, KeysAfter };

// A moment of the game when the server dies, and what the player does around it.
struct LossCase {
  const char* name;
  ServerKind kind;     // the server killed
  bool duringIntro;    // killed while the intro plays, before the level line
  const char* before;  // keys sent in the level before the kill
  const char* after;   // keys sent a second after the kill (or the level line)
  HeldFrom heldFrom;   // the timer stops there, until the pause key plays on without sound
  bool pausesAgain;    // then pauses and resumes, in silence, as usual
};

void levelWaitsForTheSound(const LossCase& c) {
  constexpr double IntroSeconds = 1.5;
  constexpr double IntroKillAt = 0.5;
  // The game's start and connection, on a busy machine.
  const double StartAllowance = testing_support::allowed(1);
  PulseServer server(c.kind);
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
  // Keys after the kill come a second later, once the game has surely seen the loss; without
  // them the line for the loss is all there is to wait for.
  if (*c.after != '\0') {
    run.drain(1);
    run.send(c.after);
  }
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
  EXPECT_EQ(lineCount(errors), 0) << "the loss is told on the console alone:\n" << errors;
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

// The level whose server comes back: heard again within BackWithin of the server's start,
// with the outage given back to the level.
void soundComesBack(ServerKind kind) {
  // Longer than the play before the cut and the checks once the sound is back (a key half a
  // second after it, its footstep within KeyPatience), so that the level is lost only after.
  constexpr double LevelSeconds = 3;
  PulseServer server(kind);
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
  const SteadyTime cut = now();
  ASSERT_NE(run.waitFor(LostLine, KeyPatience, levelLine), std::string::npos) << run.transcript();
  // An outage longer than the game's look for a device, once a second: a look finds none.
  run.drain(1.2);

  SteadyTime heardAt;
  const double back = expectHeardOnceStarted(run, server, &heardAt);
  ::testing::Test::RecordProperty(
      std::string("sound_back_seconds_") + testing_support::serverName(kind), std::to_string(back));
  EXPECT_EQ(occurrences(run.transcript(), BackLine), 1) << run.transcript();
  const std::string errors = run.errorOutput().substr(errorsBefore.size());
  EXPECT_EQ(lineCount(errors), 0) << "the loss and the return are told on the console alone:\n"
                                  << errors;
  // The outage as the player lived it: from the cut to the first cue heard again.
  ASSERT_NO_FATAL_FAILURE(
      expectLostAfter(run, levelLine, levelAt, LevelSeconds + secondsBetween(heardAt, cut)));
  EXPECT_EQ(occurrences(run.transcript(), LostLine), 1) << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

// A game started before any server: silent, then heard once one starts. Found through ALSA's
// default device, as OpenAL Soft gives up its PulseAudio driver for good when no server
// answers at the game's start; without that route the case is skipped.
void heardOnceAServerStarts(ServerKind kind) {
  std::string why;
  if (!PulseServer::alsaRouteInstalled(kind, why)) GTEST_SKIP() << why;
  PulseServer server(kind);  // not started yet: the game finds no server
  GameRun run;
  ASSERT_TRUE(startGameOn(run, server, tonePack(20), why)) << why;
  ASSERT_NO_FATAL_FAILURE(expectMovesAnswered(run));

  const double pickedUp = expectHeardOnceStarted(run, server);
  ::testing::Test::RecordProperty("picked_up_seconds", std::to_string(pickedUp));
  // Without a device from the start there was no sound to wait for.
  EXPECT_EQ(run.transcript().find(LostLine), std::string::npos) << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

// One case of a server's loss, named by what happens.
struct ServerCase {
  std::string name;
  std::function<void()> run;
};

class ServerLost : public ::testing::TestWithParam<ServerKind> {};

// When the server is killed, the level waits until the pause key plays on without sound,
// and again until the server is back; on PulseAudio, the moments of the game that the loss can
// meet, once, as they do not depend on which server it was; and a game started before its
// server. All at once: each case's time is the level's timer, the outage and the game's looks
// for a device.
TEST_P(ServerLost, TheLevelWaitsForTheSoundUntilThePauseKeyOrTheServerAndALateServerIsHeard) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  std::vector<ServerCase> cases;
  const ServerKind kind = GetParam();
  const LossCase killed{"Killed", kind, false, "", "", HeldFrom::Kill, true};
  cases.push_back({"PauseKey/Killed", [killed] { levelWaitsForTheSound(killed); }});
  cases.push_back({"ServerBack/Killed", [kind] { soundComesBack(kind); }});
  if (kind == ServerKind::PulseAudio) {
    const std::vector<LossCase> moments{
        // The level starts held: the intro is no play time and ran out meanwhile.
        {"DuringTheIntro", kind, true, "", "", HeldFrom::LevelLine, false},
        // The player's own pause, from before the kill, ends with one key.
        {"WhilePaused", kind, false, " ", "", HeldFrom::KeysBefore, false},
        // The timer runs on while the quit prompt waits for its answer; the loss is seen once
        // the prompt is answered.
        {"AtTheQuitPrompt", kind, false, Escape, "x", HeldFrom::KeysAfter, false}};
    for (const LossCase& moment : moments) {
      cases.push_back(
          {std::string("PauseKey/") + moment.name, [moment] { levelWaitsForTheSound(moment); }});
    }
  }
  cases.push_back({"ServerLate", [kind] { heardOnceAServerStarts(kind); }});
  testing_support::runAtOnce(
      cases, [](const ServerCase& c) { c.run(); }, testing_support::casesAtOnce());
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ServerLost,
                         ::testing::ValuesIn(testing_support::everyServer()), kindName);

}  // namespace
}  // namespace game_test
