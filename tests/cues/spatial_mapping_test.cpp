/*
 * Checks the arithmetic that turns columns, rows, directions and distances into pan, pitch and
 * volume, using tables of inputs and expected results. Comparisons are exact, and expected pitches
 * are worked out in double and rounded once to float, so a change in rounding fails. The band of
 * the frequency passed in sets the step of both pitch functions, so each is also tried just under
 * 15000 and 25000.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cues/spatial.h"

namespace {

using cues::FrequencyBand;

// The float just below or above `f`.
float below(float f) { return std::nextafter(f, 0.0f); }

// The pan is 0.08 per column away from 14, so columns 0, 1, 27 and 28 go past the range of -1 to
// 1.
TEST(Pan, FollowsTheColumnWithoutClamping) {
  struct Case {
    int column;
    float pan;
  };
  // Exact floats: a product taken in single precision misses several of these.
  const std::vector<Case> cases = {
      {0, -1.12f}, {1, -1.04f},  {2, -0.96f}, {4, -0.8f},  {5, -0.72f}, {7, -0.56f},
      {9, -0.4f},  {13, -0.08f}, {14, 0.0f},  {15, 0.08f}, {19, 0.4f},  {21, 0.56f},
      {23, 0.72f}, {24, 0.8f},   {26, 0.96f}, {27, 1.04f}, {28, 1.12f},
  };
  for (const Case& c : cases) EXPECT_EQ(cues::panForColumn(c.column), c.pan) << c.column;
}

TEST(Band, ThresholdsBelongToTheUpperBand) {
  EXPECT_EQ(cues::bandOf(below(15000)), FrequencyBand::Low);
  EXPECT_EQ(cues::bandOf(15000), FrequencyBand::Middle);
  EXPECT_EQ(cues::bandOf(below(25000)), FrequencyBand::Middle);
  EXPECT_EQ(cues::bandOf(25000), FrequencyBand::High);
  EXPECT_EQ(cues::bandOf(0), FrequencyBand::Low);
  EXPECT_EQ(cues::bandOf(44100), FrequencyBand::High);
}

// The pitch moves by (14 - row) steps of 100, 500 or 1000 Hz. The band comes from the starting
// frequency alone: 15000 at row 28 ends at 8000, in the low band, yet still moves by 500 a row.
TEST(PitchForRow, StepsByTheBandOfTheDefaultFrequency) {
  struct Case {
    float defaultFrequency;
    int row;
    double expected;
  };
  const float justLow = below(15000);
  const float justMiddle = below(25000);
  const std::vector<Case> cases = {
      {11025, 14, 11025},
      {11025, 0, 11025 + 14 * 100},
      {11025, 28, 11025 - 14 * 100},
      {justLow, 0, double(justLow) + 1400},  // ends in the middle band; still low steps
      {15000, 28, 15000 - 14 * 500},
      {15000, 0, 15000 + 14 * 500},
      {justMiddle, 13, double(justMiddle) + 500},
      {25000, 14, 25000},
      {25000, 0, 25000 + 14 * 1000},
      {44100, 28, 44100 - 14 * 1000},
      {500, 28, 500 - 1400},  // not limited: falls below zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cues::pitchForRow(c.defaultFrequency, c.row), static_cast<float>(c.expected))
        << c.defaultFrequency << " row " << c.row;
  }
}

// The nudge is 1000, 5500 or 14000 Hz by band. Only direction 1 adds it; 0, 2 and 3 subtract it
// just as -1 does, so 44100 with direction 0 gives 30100.
TEST(NudgePitch, OneRaisesEveryOtherDirectionLowers) {
  struct Case {
    float frequency;
    int direction;
    double expected;
  };
  const float justLow = below(15000);
  const float justMiddle = below(25000);
  const std::vector<Case> cases = {
      {11025, 1, 12025},  {11025, -1, 10025}, {justLow, 1, double(justLow) + 1000},
      {15000, 1, 20500},  {15000, -1, 9500},  {justMiddle, -1, double(justMiddle) - 5500},
      {25000, -1, 11000}, {44100, 1, 58100},  {44100, 0, 30100},
      {44100, 2, 30100},  {11025, 3, 10025},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cues::nudgePitch(c.frequency, c.direction), static_cast<float>(c.expected))
        << c.frequency << " direction " << c.direction;
  }
}

// Distance 10 gives exactly 0, while every greater distance tried gives the same -0.01, just below
// zero.
TEST(BeaconVolume, FallsByATenthPerCellThenSilence) {
  struct Case {
    int distance;
    float volume;
  };
  const std::vector<Case> cases = {
      {0, 1.0f},  {1, 0.9f},    {3, 0.7f},    {5, 0.5f},    {6, 0.4f},    {8, 0.2f},     {9, 0.1f},
      {10, 0.0f}, {11, -0.01f}, {12, -0.01f}, {20, -0.01f}, {39, -0.01f}, {100, -0.01f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cues::beaconVolume(c.distance), c.volume) << c.distance;
  }
}

}  // namespace
