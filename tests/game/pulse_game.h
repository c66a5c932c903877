// The real game played on a sound server of a test's own (PulseAudio or PipeWire): a pack of tones
// told apart on the server's monitor, the game started on that server, and footsteps timed from key
// to ear.
#pragma once

#include <string>

#include "game/game_runner.h"
#include "support/pulse_server.h"

namespace game_test {

constexpr double TimerHz = 440;           // the level's timer
constexpr double StepHz = 1320;           // player 1's footstep
constexpr double HeardPower = 1e-3;       // a tone this strong on the monitor was played
constexpr double StepSeconds = 0.15;      // length of a footstep
constexpr double StepHeardWithin = 0.45;  // seconds from a key to its footstep on the monitor

// Silence but for the timer's and player 1's footstep's tones.
SoundPack tonePack(double timerSeconds);

// Starts the game on `server`, without the wave writer, on a level where player 1 walks left
// and right along the centre row. The server need not run yet.
bool launchGameOn(GameRun& run, const testing_support::PulseServer& server, const SoundPack& pack);
// The same, then waits for the level line; false (with the transcript in `why`) when none came.
bool startGameOn(GameRun& run, const testing_support::PulseServer& server, const SoundPack& pack,
                 std::string& why);

// Sends one step of player 1 and tells how long its footstep took to reach the monitor, or a
// negative number when it was not heard within `seconds` (the output is read meanwhile).
double stepHeardAfter(GameRun& run, const testing_support::PulseServer& server, bool right,
                      double seconds);
// The same, heard on the monitor of `sink`, a sink added to the server and recorded.
double stepHeardAfter(GameRun& run, const testing_support::PulseServer& server,
                      const std::string& sink, bool right, double seconds);

}  // namespace game_test
