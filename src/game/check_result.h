// The one place where an audio error ends the program: the error line, the key wait, and
// exit status -1.
#pragma once

#include <string>

namespace game {

// Returns at once for 0 (success). Any other result prints "FMOD error! (code) text", then
// `note` as a line on stderr when there is one (the file a sound came from), waits for a key
// and ends the program with exit status -1 (255 to the shell).
void checkResult(int result, const std::string& note = "");

}  // namespace game
