// A level author's 1-hour timer: the game starts as fast as with a 1-minute one, its resident
// memory stays flat while the timer plays, and the timer is heard.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "game/desktop_long_sound.h"
#include "game/game_runner.h"

namespace game_test {
namespace {

constexpr int TimerRate = 44100;
constexpr double TimerHz = 440;
constexpr double StartPatience = 20;  // seconds; more than any stream needs, less than a decode
// An hour of 44.1 kHz sound held decoded would take hundreds of MiB: a few MiB tell it apart.
constexpr long MemoryMarginKiB = 8 * 1024;
constexpr double StartMarginSeconds = 0.3;  // a start may take this much longer, and twice as long

struct Launch {
  double startSeconds = -1;
  long levelKiB = -1;
  long laterKiB = -1;
  double timerPower = 0;
};

void launch(double timerSeconds, Launch& out) {
  GameRun run;
  SoundPack pack;
  pack.timerSeconds = 0.1;  // replaced by the long file
  run.writeSounds(pack);
  ASSERT_TRUE(
      writeLongTone(run.folder().file("Niveau/level0/son0.wav"), timerSeconds, TimerHz, TimerRate));
  run.writeMap(0, MapText().set(14, 4, '1').set(25, 25, '2').set(2, 2, '@').text());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", StartPatience), std::string::npos) << run.transcript();
  out.startSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  out.levelKiB = processStatusKiB(run.pid(), "VmRSS");
  run.drain(2);
  out.laterKiB = processStatusKiB(run.pid(), "VmHWM");
  run.send(Escape);
  run.drain(0.15);
  run.send(Escape);
  ASSERT_EQ(run.waitExit(5), 0);
  Mix mix;
  ASSERT_TRUE(run.readMix(mix));
  out.timerPower = tonePower(mix.left, mix.sampleRate, TimerHz);
}

TEST(DesktopScenario, AnHourLongTimerStartsAsFastAsAMinuteOneAndKeepsMemoryFlat) {
  Launch minute, hour;
  ASSERT_NO_FATAL_FAILURE(launch(60, minute));
  ASSERT_NO_FATAL_FAILURE(launch(3600, hour));
  EXPECT_LE(hour.startSeconds, 2 * minute.startSeconds + StartMarginSeconds)
      << "a 1-minute timer started in " << minute.startSeconds << " s";
  EXPECT_LE(hour.levelKiB, minute.levelKiB + MemoryMarginKiB);
  EXPECT_LE(hour.laterKiB, minute.laterKiB + MemoryMarginKiB) << "memory grew as the timer played";
  EXPECT_GT(hour.timerPower, minute.timerPower / 4) << "the long timer was not heard";
}

}  // namespace
}  // namespace game_test
