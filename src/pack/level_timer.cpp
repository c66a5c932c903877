#include "pack/level_timer.h"

#include <algorithm>
#include <cmath>

namespace pack {

namespace {

// Early levels give a slow, bumping player plenty of time per step; later ones tighten it.
constexpr double FirstSecondsPerStep = 3.0;  // level 0
constexpr double LastSecondsPerStep = 1.5;   // from level 10 on
constexpr double SecondsPerStepDropPerLevel = 0.15;
constexpr int AllowanceSeconds = 20;        // getting one's bearings, on every level
constexpr int FirstLevelExtraSeconds = 40;  // level 0: time to try out what the intro told
constexpr int MinimumSeconds = 30;

}  // namespace

int timerSecondsFor(int level, int steps) {
  const int safeLevel = std::max(level, 0);
  const int safeSteps = std::max(steps, 0);
  const double perStep =
      std::max(LastSecondsPerStep, FirstSecondsPerStep - SecondsPerStepDropPerLevel * safeLevel);
  int seconds = static_cast<int>(std::ceil(safeSteps * perStep)) + AllowanceSeconds;
  if (safeLevel == 0) seconds += FirstLevelExtraSeconds;
  return std::max(seconds, MinimumSeconds);
}

}  // namespace pack
