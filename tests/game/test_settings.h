// The two variables that only the game's test build reads, for the tests and benchmarks that
// start it: the installed program has neither.
#pragma once

namespace game_test {

// 1 .. 600: every generated level's timer lasts that many seconds, so that a test of the whole
// game need not wait minutes for a level to be lost.
constexpr const char* TimerSecondsVariable = "DEDALE_TIMER_SECONDS";
// An open descriptor: every footstep started writes the monotonic clock to it, in nanoseconds.
constexpr const char* TraceFdVariable = "DEDALE_TRACE_FD";

}  // namespace game_test
