// The start of the game from its command line, shared by the installed program and the game's
// test build, whose own main() sets what only the tests and benchmarks need.
#pragma once

namespace game {

// Left as they are by the installed program.
struct TestSettings {
  int timerSeconds = 0;  // 1 .. MaxTimerSecondsOverride: every generated level's timer; 0 none
  int traceFd = -1;      // the step trace's descriptor; -1 no trace
};

// Reads the command line and plays; returns the program's exit status.
int playFromCommandLine(int argc, char** argv, const TestSettings& settings = {});

}  // namespace game
