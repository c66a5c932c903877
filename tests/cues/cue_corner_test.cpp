// The corner combination of each state of the diagonal senses, and the direction of each move.
#include <gtest/gtest.h>

#include "cues/move_cues.h"
#include "cues/wall_cues.h"

namespace {

TEST(CornerCombination, EverySenseStateHasItsNumberAndSide) {
  struct Case {
    int downLeft, upLeft, downRight, upRight;
    int combination;
    float pan;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0.0f},  {1, 0, 0, 0, 1, -1.0f}, {0, 1, 0, 0, 2, -1.0f},
      {0, 0, 1, 0, 3, 1.0f},  {0, 0, 0, 1, 4, 1.0f},  {1, 1, 0, 0, 5, -1.0f},
      {1, 0, 1, 0, 6, 0.0f},  {1, 0, 0, 1, 7, 0.0f},  {0, 1, 1, 0, 8, 0.0f},
      {0, 1, 0, 1, 9, 0.0f},  {0, 0, 1, 1, 10, 1.0f}, {1, 1, 0, 1, 11, 0.0f},
      {1, 1, 1, 0, 12, 0.0f}, {0, 1, 1, 1, 13, 0.0f}, {1, 0, 1, 1, 14, 0.0f},
      {1, 1, 1, 1, 15, 0.0f},
  };
  for (const Case& c : cases) {
    const cues::CornerCombination corner =
        cues::cornerCombination(c.downLeft, c.upLeft, c.downRight, c.upRight);
    EXPECT_EQ(corner.combination, c.combination)
        << c.downLeft << c.upLeft << c.downRight << c.upRight;
    EXPECT_EQ(corner.pan, c.pan) << c.combination;
  }
}

TEST(CornerCombination, OnlyAFlagOfOneCounts) {
  EXPECT_EQ(cues::cornerCombination(2, -1, 0, 0).combination, 0);
  EXPECT_EQ(cues::cornerCombination(1, 2, 0, 1).combination, 7);
}

TEST(MoveDirection, EachCommandGoesItsWay) {
  const cues::CueDirection expected[] = {cues::CueUp, cues::CueDown, cues::CueLeft, cues::CueRight,
                                         cues::CueUp, cues::CueDown, cues::CueLeft, cues::CueRight};
  for (int command = 0; command < 8; ++command) {
    EXPECT_EQ(cues::directionOf(static_cast<board::MoveCommand>(command)), expected[command])
        << command;
  }
}

}  // namespace
