// The timer rule: enough time for a slow player everywhere, more on early levels.
#include "pack/level_timer.h"

#include <gtest/gtest.h>

namespace {

constexpr int LastLevel = 30;
constexpr int LongestPath = 420;  // every open cell of a 29 x 29 board, and then some

TEST(LevelTimer, GrowsWithThePathAndNeverDropsBelowASlowPace) {
  for (int level = 0; level <= LastLevel; ++level) {
    int previous = 0;
    for (int steps = 0; steps <= LongestPath; ++steps) {
      const int seconds = pack::timerSecondsFor(level, steps);
      ASSERT_GE(seconds, previous) << "level " << level << " steps " << steps;
      // A blind player needs at least a second and a half a step, plus time to start.
      ASSERT_GE(seconds, 1.5 * steps + 20) << "level " << level << " steps " << steps;
      previous = seconds;
    }
  }
}

TEST(LevelTimer, EarlyLevelsAreMoreRelaxedThanLaterOnes) {
  for (int steps : {0, 10, 40, 100}) {
    // Level 0 also leaves time to try out what the intro said.
    EXPECT_GE(pack::timerSecondsFor(0, steps), pack::timerSecondsFor(1, steps) + 30);
    for (int level = 1; level < LastLevel; ++level) {
      EXPECT_GE(pack::timerSecondsFor(level, steps), pack::timerSecondsFor(level + 1, steps))
          << "level " << level << " steps " << steps;
    }
  }
  EXPECT_GT(pack::timerSecondsFor(1, 100), pack::timerSecondsFor(11, 100) + 100);
}

TEST(LevelTimer, OutOfRangeInputsStillGiveAUsableTimer) {
  // An unreachable goal (-1) or a negative level must not give a zero or negative timer.
  EXPECT_EQ(pack::timerSecondsFor(3, -1), pack::timerSecondsFor(3, 0));
  EXPECT_EQ(pack::timerSecondsFor(-2, 10), pack::timerSecondsFor(0, 10));
  EXPECT_GE(pack::timerSecondsFor(LastLevel, 0), 30);
}

}  // namespace
