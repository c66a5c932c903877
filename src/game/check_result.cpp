#include "game/check_result.h"

#include <cstdio>
#include <cstdlib>

#include "audio/audio.h"
#include "console/console.h"

namespace game {

void checkResult(int result, const std::string& note) {
  if (result == audio::Ok) return;
  console::print("FMOD error! (%d) %s\n", result, audio::describe(result));
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  console::pauseForKey();
  // Nothing is released first; the console restores the terminal on the way out.
  std::exit(-1);
}

}  // namespace game
