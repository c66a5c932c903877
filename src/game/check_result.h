// The one place where an audio error ends the game: the error line, the key wait, and the
// result kept in the game so that every caller returns and the game ends with exit status -1.
#pragma once

#include <string>

namespace game {

struct Game;

constexpr int AudioErrorExitStatus = -1;  // 255 to the shell

// Whether the audio still plays: true for 0 (success) while no error is kept. Any other
// result prints "FMOD error! (code) text", then `note` as a line on stderr when there is one
// (the file a sound came from), waits for a key and keeps the result in game.audioError; the
// caller then returns at once, and so on up to runGame, which shuts the audio layer down and
// returns AudioErrorExitStatus. Only the first error is told: once one is kept, any result
// gives false without a word.
bool audioOk(Game& game, int result, const std::string& note = "");

}  // namespace game
