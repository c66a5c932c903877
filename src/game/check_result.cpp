#include "game/check_result.h"

#include <cstdlib>

#include "audio/audio.h"
#include "console/console.h"

namespace game {

void checkResult(int result) {
  if (result == audio::Ok) return;
  console::print("FMOD error! (%d) %s\n", result, audio::describe(result));
  console::pauseForKey();
  // Nothing is released first; the console restores the terminal on the way out.
  std::exit(-1);
}

}  // namespace game
