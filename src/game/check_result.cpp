/*
 * Filters audio results: the first failure is printed, said and held on screen until a key comes,
 * then kept in the game, after which each call gives false at once, even for a success.
 */
#include "game/check_result.h"

#include <cstdio>

#include "audio/audio.h"
#include "console/console.h"
#include "game/game.h"
#include "i18n/translation.h"

namespace game {

bool audioOk(Game& game, int result, const std::string& note) {
  if (game.audioFailed()) return false;
  if (result == audio::Ok) return true;
  game.announcer.say(Importance::Notice,
                     formatted("FMOD error! (%d) %s\n", result, audio::describe(result)),
                     i18n::tr("Erreur du système audio ; appuyez sur une touche pour quitter."));
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  console::pauseForKey();
  game.audioError = result;
  return false;
}

}  // namespace game
