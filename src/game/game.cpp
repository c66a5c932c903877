#include "game/game.h"

#include <cstdio>

#include "game/check_result.h"
#include "game/gallery.h"
#include "i18n/translation.h"
#include "levels/map_file.h"
#include "sound/slot_plan.h"

namespace game {

namespace {

constexpr const char* LineModeWarning = i18n::trLater(
    "Attention : le terminal ne peut pas passer en mode touche par touche ; les "
    "touches seront lues ligne par ligne.");

}  // namespace

bool engineVersionAccepted(std::uint32_t version) { return version >= RequiredEngineVersion; }

void reportLoadError(Announcer& announcer, levels::LoadStatus status) {
  switch (status) {
    case levels::SoundListMissing:
      announcer.say(Importance::Notice,
                    i18n::tr("ERREUR DE CHARGEMENT : fichier liste_son.txt manquant"),
                    i18n::tr("Erreur de chargement : fichier liste_son.txt manquant."));
      break;
    case levels::MapMissing:
      announcer.say(Importance::Notice,
                    i18n::tr("ERREUR DE CHARGEMENT : fichier carte.txt manquant"),
                    i18n::tr("Erreur de chargement : fichier carte.txt manquant."));
      break;
    case levels::MapInvalid:
      announcer.say(Importance::Notice,
                    i18n::tr("ERREUR DE CHARGEMENT : fichier de carte incorrect"),
                    i18n::tr("Erreur de chargement : fichier de carte incorrect."));
      break;
    default:
      announcer.say(Importance::Notice, i18n::tr("ERREUR DE CHARGEMENT : nombre de son incorrect"),
                    i18n::tr("Erreur de chargement : nombre de sons incorrect."));
      break;
  }
}

namespace {

void runLevelLoop(Game& game) {
  while (!game.finished) {
    if (game.loadStatus == levels::LoadOk) {
      if (game.options.endless) {
        if (!checkResult(game, loadEndlessLevel(game.engineSystem, game.options.runSeed, game.board,
                                                game.endless, game.loadStatus))) {
          return;
        }
      } else {
        game.loadStatus = levels::loadMap(game.board, game.options.levelRoot);
      }
      if (game.loadStatus == levels::LoadOk) {
        game.announcer.say(Importance::Notice, i18n::tr("Initialisation plateau terminee\n"), "");
      }
      // A map error comes first: the sounds are counted only for a complete map.
      if (game.loadStatus == levels::LoadOk && game.soundBank.count() < slots::MinimumSoundCount) {
        game.loadStatus = levels::TooFewSounds;
      }
    }
    if (game.loadStatus != levels::LoadOk) {
      reportLoadError(game.announcer, game.loadStatus);
      if (game.loadStatus == levels::SoundListMissing && !game.options.levelsNotFound.empty()) {
        std::fprintf(stderr, "\n%s\n", game.options.levelsNotFound.c_str());
      }
      game.finished = true;
      console::readChar(game.keyboard);
      return;
    }
    runLevelAttempt(game);
    if (game.audioFailed()) return;
  }
}

// The run from the audio system's start to its shut-down; returns early after an audio error
// or on an engine too old.
void playGame(Game& game) {
  audio::System& system = game.engineSystem;
  if (!checkResult(game, system.create())) return;
  std::uint32_t version = 0;
  if (!checkResult(game, system.getVersion(version))) return;
  if (!engineVersionAccepted(version)) {
    game.announcer.say(
        Importance::Notice,
        formatted(
            "Error!  You are using an old version of FMOD %08x.  This program requires %08x\n",
            version, RequiredEngineVersion),
        "");
    return;
  }
  if (!checkResult(game, system.init(EngineChannelCount))) return;
  const int loaded = game.soundBank.loadSoundList(
      0, system, game.loadStatus, game.options.levelRoot, game.options.soundListPath);
  if (!checkResult(game, loaded, game.soundBank.failureNote())) return;
  game.announcer.say(Importance::Notice, i18n::tr("Initialisation terminee\n"), "");
  game.finished = false;
  game.introPlayed = !game.options.playIntro;
  game.board.setLevel(game.options.firstLevel);

  if (game.options.gallery) {
    runGallery(game);
  } else {
    runLevelLoop(game);
  }
  if (game.audioFailed()) return;

  // A loop that ended with the status still LoadOk ended by a quit.
  if (game.loadStatus == levels::LoadOk && !checkResult(game, game.soundBank.releaseSounds())) {
    return;
  }
  if (!game.endless.timer.empty() && !checkResult(game, game.endless.timer.release())) return;
  if (!checkResult(game, system.close())) return;
  checkResult(game, system.release());
}

}  // namespace

int runGame(Game& game) {
  // Without a terminal the keys are read as they come; the game runs all the same. A terminal
  // that stays in line mode is worth a word, since keys then wait for Enter.
  if (game.keyboard.open() != 0) std::fprintf(stderr, "%s\n", i18n::tr(LineModeWarning));
  if (game.options.speech) game.announcer.startSpeech();
  playGame(game);
  game.announcer.finish();
  if (!game.audioFailed()) return 0;
  // The audio layer, its output thread included, stops before the program ends.
  (void)game.engineSystem.release();  // the run ends with the audio error already told
  return AudioErrorExitStatus;
}

}  // namespace game
