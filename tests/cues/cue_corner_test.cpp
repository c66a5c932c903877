// The corner combination of each state of the diagonal senses, and the direction of each move.
#include <gtest/gtest.h>

#include <vector>

#include "cues/wall_cues.h"

namespace {

constexpr int Patterns = 16;  // every state of the four diagonal senses

cues::CornerCombination combinationOf(int walls) {
  return cues::cornerCombination(
      walls & cues::CornerDownLeft ? 1 : 0, walls & cues::CornerUpLeft ? 1 : 0,
      walls & cues::CornerDownRight ? 1 : 0, walls & cues::CornerUpRight ? 1 : 0);
}

// The walls a combination names must be the walls that give it: a chord that names the wrong
// walls breaks the round trip.
TEST(CornerCombination, WallsOfEachPatternGiveBackItsCombination) {
  for (int walls = 0; walls < Patterns; ++walls) {
    const int combination = combinationOf(walls).combination;
    ASSERT_GE(combination, 0) << walls;
    ASSERT_LT(combination, cues::CornerCombinations) << walls;
    EXPECT_EQ(cues::cornerWalls(combination), walls) << "pattern " << walls;
  }
  EXPECT_EQ(cues::cornerWalls(-1), 0);
  EXPECT_EQ(cues::cornerWalls(cues::CornerCombinations), 0);
}

// The numbering in words: none; the singles in sense order 8, 9, 10, 11; the pairs in sense
// order; the triples that lack sense 10, 11, 8 and 9; all four. Pan only for one-sided sets.
TEST(CornerCombination, SinglesPairsAndTriplesAreNumberedInTheirOrder) {
  const int bySense[] = {cues::CornerDownLeft, cues::CornerUpLeft, cues::CornerDownRight,
                         cues::CornerUpRight};
  const int all = Patterns - 1;
  std::vector<int> expected = {0};
  for (int a = 0; a < 4; ++a) expected.push_back(bySense[a]);
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) expected.push_back(bySense[a] | bySense[b]);
  }
  for (int lacking : {2, 3, 0, 1}) expected.push_back(all & ~bySense[lacking]);
  expected.push_back(all);
  ASSERT_EQ(expected.size(), static_cast<size_t>(cues::CornerCombinations));

  for (int combination = 0; combination < cues::CornerCombinations; ++combination) {
    EXPECT_EQ(combinationOf(expected[combination]).combination, combination)
        << "walls " << expected[combination];
  }
}

TEST(CornerCombination, PannedOnlyWhenEveryWallStandsOnOneSide) {
  struct Case {
    int walls;
    float pan;
  };
  const Case cases[] = {
      {0, 0.0f},
      {cues::CornerUpLeft, -1.0f},
      {cues::CornerDownLeft | cues::CornerUpLeft, -1.0f},
      {cues::CornerDownRight, 1.0f},
      {cues::CornerDownRight | cues::CornerUpRight, 1.0f},
      {cues::CornerDownLeft | cues::CornerDownRight, 0.0f},
      {cues::CornerUpLeft | cues::CornerUpRight | cues::CornerDownRight, 0.0f},
      {Patterns - 1, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(combinationOf(c.walls).pan, c.pan) << c.walls;
}

TEST(CornerCombination, OnlyAFlagOfOneCounts) {
  EXPECT_EQ(cues::cornerCombination(2, -1, 0, 0).combination, 0);
  EXPECT_EQ(cues::cornerCombination(1, 2, 0, 1).combination, 7);
}

}  // namespace
