// The real game with --parole against speech servers that misbehave: whichever way the server
// breaks, the game reaches its level line, echoes its moves, tells it in one line on stderr,
// neither grows nor spins while it plays on, and quits with success.
#include <gtest/gtest.h>

#include <string>

#include "game/game_runner.h"
#include "support/broken_speech_server.h"
#include "support/process_usage.h"

namespace speech {
namespace {

using game_test::ArrowDown;
using testing_support::Misbehaviour;

constexpr double Patience = 10;  // seconds for any expected line
constexpr double WatchedSeconds = 2;
// What the game may cost in the watched seconds: its idle play costs a few hundredths of a
// second a second; a server read a byte at a time without end costs a whole core.
constexpr double CpuSecondsAtMost = 0.5;
constexpr long GrowthKiBAtMost = 4096;

constexpr const char* NotAnsweringLine =
    "Parole : speech-dispatcher ne répond plus ; le jeu continue sans parole.\n";
constexpr const char* LostLine =
    "Parole : speech-dispatcher s'est arrêté ; le jeu continue sans parole.\n";

struct GameCase {
  Misbehaviour misbehaviour;
  const char* line;  // on stderr, alone
};

void PrintTo(const GameCase& c, std::ostream* os) {
  *os << testing_support::nameOf(c.misbehaviour);
}

class BrokenServerGame : public ::testing::TestWithParam<GameCase> {};

// Moves down once and waits for the echo: where it was found, or npos.
size_t moveDown(game_test::GameRun& run, size_t from) {
  run.send(ArrowDown);
  return run.waitFor("BAS1\n", Patience, from);
}

TEST_P(BrokenServerGame, PlaysOnWithOneLine) {
  testing_support::BrokenSpeechServer server(GetParam().misbehaviour);
  ASSERT_TRUE(server.start());
  game_test::GameRun run;
  game_test::SoundPack pack;
  pack.timerSeconds = 60;
  run.writeSounds(pack);
  run.writeMap(0, game_test::MapText().set(3, 3, '1').set(20, 20, '2').set(25, 25, '@').text());
  for (const auto& [name, value] : server.clientEnvironment()) run.setEnvironment(name, value);
  run.setArguments({"--parole", "--sans-intro"});
  run.separateErrorOutput();
  ASSERT_TRUE(run.start());
  size_t at = run.waitFor("\nNiveau : 0\n", Patience);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  at = moveDown(run, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  for (int i = 0; i < Patience * 10 && run.errorOutput().empty(); ++i) run.drain(0.1);
  ASSERT_EQ(run.errorOutput(), GetParam().line);

  const long residentBefore = testing_support::residentKiB(run.pid());
  const double cpuBefore = testing_support::cpuSeconds(run.pid());
  run.drain(WatchedSeconds);
  at = moveDown(run, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  EXPECT_LT(testing_support::cpuSeconds(run.pid()) - cpuBefore, CpuSecondsAtMost);
  EXPECT_LT(testing_support::residentKiB(run.pid()) - residentBefore, GrowthKiBAtMost);

  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
  EXPECT_EQ(run.errorOutput(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenServerGame,
                         ::testing::Values(GameCase{Misbehaviour::NoCode, NotAnsweringLine},
                                           GameCase{Misbehaviour::EndlessLine, NotAnsweringLine},
                                           GameCase{Misbehaviour::EndlessReply, NotAnsweringLine},
                                           GameCase{Misbehaviour::Silent, NotAnsweringLine},
                                           GameCase{Misbehaviour::ClosesMidReply, LostLine}),
                         [](const auto& info) {
                           return std::string(testing_support::nameOf(info.param.misbehaviour));
                         });

}  // namespace
}  // namespace speech
