#include "game/check_result.h"

#include "audio/audio.h"
#include "console/console.h"
#include "game/game.h"

namespace game {

bool checkResult(Game& game, int result) {
  if (game.audioFailed()) return false;
  if (result == audio::Ok) return true;
  console::print("FMOD error! (%d) %s\n", result, audio::describe(result));
  console::pauseForKey();
  game.audioError = result;
  return false;
}

}  // namespace game
