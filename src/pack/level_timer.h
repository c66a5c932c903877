// The level pack's rule for a level's time limit, from the shortest path of the farther
// player.
#pragma once

namespace pack {

// Seconds of timer for a level whose farther player needs `steps` steps to reach the goal.
int timerSecondsFor(int level, int steps);

}  // namespace pack
