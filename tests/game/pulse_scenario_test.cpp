// The real game on a real sound server of the test's own, PulseAudio or PipeWire, heard on the
// server's monitor as a player's desktop would play it; and moved to other speakers mid-level,
// as the desktop's sound settings do when a player picks headphones; and played by an ordinary
// user whose system bus takes the connection and never answers.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "game/pulse_game.h"
#include "support/program_copy.h"
#include "support/slowness.h"
#include "support/system_bus.h"

namespace game_test {
namespace {

using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::ServerKind;
using testing_support::SystemBus;
using testing_support::toneOnset;

const double Patience = testing_support::allowed(5);  // seconds for any expected line
constexpr const char* Headphones = "dedale_headphones";
// Seconds from the level's start to its timer heard.
const double FirstHeardWithin = testing_support::allowed(2);
// Seconds from the move to the timer heard on the new sink: PipeWire's session manager, which
// links the stream anew, takes a few tens of milliseconds, and more on a busy machine.
const double MovedWithin = testing_support::allowed(1);
// Seconds from the start to the level line with a system bus that never answers: the sound
// server's answers alone, which take milliseconds; the bus must cost none of its own.
const double StuckBusStartWithin = testing_support::allowed(6);
constexpr const char* Setpriv = "/usr/bin/setpriv";

testing_support::SteadyTime now() { return std::chrono::steady_clock::now(); }

double secondsBetween(testing_support::SteadyTime from, testing_support::SteadyTime to) {
  return std::chrono::duration<double>(to - from).count();
}

class PulseScenario : public ::testing::TestWithParam<ServerKind> {};

TEST_P(PulseScenario, TheGamesCuesAreHeardAndFollowItsStreamToOtherSpeakers) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  PulseServer server(GetParam());
  ASSERT_TRUE(server.start()) << "the server did not start:\n" << server.log();
  ASSERT_TRUE(server.addSink(Headphones)) << server.log();
  ASSERT_TRUE(server.startRecording()) << "the monitor cannot be recorded";
  ASSERT_TRUE(server.startRecording(Headphones)) << "the second monitor cannot be recorded";
  GameRun run;
  ASSERT_TRUE(startGameOn(run, server, tonePack(20), why)) << why;
  // Heard once the server has linked the game's stream to its sink: soon, but not at once on
  // a busy machine.
  const auto levelAt = now();
  Recording start;
  do {
    run.drain(0.02);
    start = server.recording();
  } while (toneOnset(start, TimerHz, 0, HeardPower) >= start.frames() &&
           secondsBetween(levelAt, now()) < FirstHeardWithin);
  EXPECT_LT(toneOnset(start, TimerHz, 0, HeardPower), start.frames()) << "no timer heard";
  EXPECT_EQ(toneOnset(start, StepHz, 0, HeardPower), start.frames()) << "a step before any key";
  const double stepWithin = testing_support::allowed(StepHeardWithin);
  for (int step = 0; step < 2; ++step) {
    EXPECT_GE(stepHeardAfter(run, server, step % 2 == 0, stepWithin), 0) << "step " << step;
  }
  const Recording before = server.recording(Headphones);
  EXPECT_EQ(toneOnset(before, TimerHz, 0, HeardPower), before.frames())
      << "the second sink heard the game before the move";

  // The desktop's sound settings answer at once; the server moves the stream on its own time
  // (PipeWire's session manager links it anew): the move is done when the timer is heard there.
  // Now and then, on a busy machine, WirePlumber 0.4.13 takes the move and leaves the stream
  // where it was, and the same move asked again changes nothing: a player would pick the
  // speakers, then the headphones again, and so does the test, once.
  auto moving = now();
  Recording there;
  size_t timerThere = 0;
  for (int ask = 0; ask < 2 && (ask == 0 || timerThere >= there.frames()); ++ask) {
    if (ask > 0) {
      RecordProperty("move_asked_again", "1");
      std::printf("The server left the stream on its sink; the move is asked again.\n");
      ASSERT_TRUE(server.moveStreamsTo(PulseServer::FirstSink, why)) << why;
      run.drain(MovedWithin);
    }
    moving = now();
    ASSERT_TRUE(server.moveStreamsTo(Headphones, why)) << why;
    do {
      run.drain(0.02);
      there = server.recording(Headphones);
      timerThere = toneOnset(there, TimerHz, there.frameAt(moving), HeardPower);
    } while (timerThere >= there.frames() && secondsBetween(moving, now()) < 2 * MovedWithin);
  }
  // What the game controls is that its stream may move: a stream that may not is refused by
  // the server at once, above. Where the server took both moves and did neither, the fault
  // is its own, and the rest cannot be tried.
  if (GetParam() == ServerKind::PipeWire && timerThere >= there.frames()) {
    GTEST_SKIP() << "PipeWire took the moves and left the stream where it was:\n"
                 << server.streamsReport();
  }
  ASSERT_LT(timerThere, there.frames()) << "the timer was not heard on the new sink:\n"
                                        << server.streamsReport();
  const double moveSeconds = secondsBetween(moving, there.timeOf(timerThere));
  RecordProperty("move_seconds", std::to_string(moveSeconds));
  EXPECT_LT(moveSeconds, MovedWithin);
  const auto stepSent = now();
  EXPECT_GE(stepHeardAfter(run, server, Headphones, true, stepWithin), 0)
      << "the next footstep was not heard on the new sink";
  const Recording left = server.recording();
  EXPECT_EQ(toneOnset(left, StepHz, left.frameAt(stepSent), HeardPower), left.frames())
      << "the footstep was still heard on the first sink";
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

// A frozen dbus-daemon or polkit: the thread priority the game asks of RealtimeKit is asked
// where a bus that never answers holds up neither the level's start nor the play, on either
// server, for a user who may not take real time itself.
TEST_P(PulseScenario, AStuckSystemBusHoldsUpNeitherTheStartNorThePlay) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  const passwd* user = getpwnam("nobody");
  if (geteuid() != 0 || user == nullptr || access(Setpriv, X_OK) != 0) {
    GTEST_SKIP() << "the test runs as root, with a user nobody and setpriv (util-linux)";
  }
  PulseServer server(GetParam());
  ASSERT_TRUE(server.start()) << "the server did not start:\n" << server.log();
  ASSERT_TRUE(server.startRecording()) << "the monitor cannot be recorded";
  SystemBus bus;
  ASSERT_TRUE(bus.start(SystemBus::Kit::Stuck));
  // The server's sockets, and the game's own folder, open to the ordinary user.
  for (const std::string& folder : {server.folder(), server.folder() + "/pulse"}) {
    chmod(folder.c_str(), 0755);
  }
  GameRun run;
  chmod(run.folder().path().c_str(), 0777);
  // The game as the ordinary user runs it: a copy of its own, wherever the checkout lies.
  const testing_support::ProgramCopy game(run.folder(), DEDALE_BINARY, user->pw_uid, user->pw_gid);
  ASSERT_NE(game.program(), "") << "the game could not be copied into " << run.folder().path();
  run.setProgram(Setpriv);
  run.setArguments({"--reuid=" + std::to_string(user->pw_uid),
                    "--regid=" + std::to_string(user->pw_gid), "--clear-groups", game.program()});
  run.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
  if (!game.sanitizerOptions().empty()) run.setEnvironment("TSAN_OPTIONS", game.sanitizerOptions());
  const auto started = now();
  ASSERT_TRUE(launchGameOn(run, server, tonePack(20)));
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", StuckBusStartWithin), std::string::npos)
      << "no level line within " << StuckBusStartWithin << " s:\n"
      << run.transcript();
  RecordProperty("start_seconds", std::to_string(secondsBetween(started, now())));
  EXPECT_GE(stepHeardAfter(run, server, true, testing_support::allowed(StepHeardWithin)), 0)
      << "the step was not heard:\n"
      << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(testing_support::allowed(1)), 0) << run.transcript();
  game.reportsBack();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PulseScenario,
                         ::testing::ValuesIn(testing_support::everyServer()),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                           return std::string(testing_support::serverName(info.param));
                         });

}  // namespace
}  // namespace game_test
