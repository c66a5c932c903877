// A level author's 1-hour timer: the game starts as fast as with a 1-minute one, its resident
// memory stays flat while the timer plays, and the timer is heard.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/desktop_long_sound.h"
#include "game/game_runner.h"

namespace game_test {
namespace {

// A low rate, such as a level author may well use for a long timer: the hour's file is made
// four times faster than at 44.1 kHz, and held decoded it would still take 150 MiB.
constexpr int TimerRate = 11025;
constexpr double TimerHz = 440;
constexpr double StartPatience = 20;  // seconds; more than any stream needs, less than a decode
// An hour of sound held decoded would take over a hundred MiB: a few MiB tell it apart.
constexpr long MemoryMarginKiB = 8 * 1024;
constexpr double StartMarginSeconds = 0.3;  // a start may take this much longer, and twice as long

struct Launch {
  double startSeconds = -1;
  long levelKiB = -1;
  long laterKiB = -1;
  double timerPower = 0;
};

// A level whose timer lasts `timerSeconds`, from a file of its own.
void writeLevel(const GameRun& run, double timerSeconds) {
  SoundPack pack;
  pack.timerSeconds = 0.1;  // replaced by the long file
  run.writeSounds(pack);
  ASSERT_TRUE(
      writeLongTone(run.folder().file("Niveau/level0/son0.wav"), timerSeconds, TimerHz, TimerRate));
  run.writeMap(0, MapText().set(14, 4, '1').set(25, 25, '2').set(2, 2, '@').text());
}

void launch(GameRun& run, Launch& out) {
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
  // Both at once, once both files are written, on the same busy or quiet machine: the wait
  // while each timer plays is most of either's time, and each start meets the other's.
  GameRun minuteRun, hourRun;
  ASSERT_NO_FATAL_FAILURE(writeLevel(minuteRun, 60));
  ASSERT_NO_FATAL_FAILURE(writeLevel(hourRun, 3600));
  Launch minute, hour;
  std::thread minuteLaunch([&] { launch(minuteRun, minute); });
  launch(hourRun, hour);
  minuteLaunch.join();
  if (HasFatalFailure()) return;
  EXPECT_LE(hour.startSeconds, 2 * minute.startSeconds + StartMarginSeconds)
      << "a 1-minute timer started in " << minute.startSeconds << " s";
  EXPECT_LE(hour.levelKiB, minute.levelKiB + MemoryMarginKiB);
  EXPECT_LE(hour.laterKiB, minute.laterKiB + MemoryMarginKiB) << "memory grew as the timer played";
  EXPECT_GT(hour.timerPower, minute.timerPower / 4) << "the long timer was not heard";
}

}  // namespace
}  // namespace game_test
