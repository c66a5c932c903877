#include "game/game.h"

#include <cstdio>

#include "game/check_result.h"
#include "game/gallery.h"
#include "game/level_sounds.h"
#include "i18n/translation.h"
#include "levels/map_file.h"
#include "sound/slot_plan.h"

namespace game {

namespace {

// The end of the pack: its missing map is no error to the player, who is told what ends the game.
constexpr const char* EndOfPackKey = i18n::trLater("Appuyez sur une touche pour finir la partie.");

// TRANSLATORS: %+d: the volume in dB, with its sign.
constexpr const char* KeptGameVolume =
    i18n::trLater("Volume du jeu gardé de la partie précédente : %+d dB");
constexpr const char* KeptTimerVolume =
    i18n::trLater("Volume de la minuterie gardé de la partie précédente : %+d dB");
constexpr const char* SeedLine = i18n::trLater("Graine : %llu");

unsigned long long seedOf(const Game& game) {
  return static_cast<unsigned long long>(game.options.runSeed);
}

constexpr const char* LineModeWarning = i18n::trLater(
    "Attention : le terminal ne peut pas passer en mode touche par touche ; les "
    "touches seront lues ligne par ligne.");

}  // namespace

bool engineVersionAccepted(std::uint32_t version) { return version >= RequiredEngineVersion; }

LoadErrorLine loadErrorLine(levels::LoadStatus status) {
  switch (status) {
    case levels::SoundListMissing:
      return {i18n::tr("ERREUR DE CHARGEMENT : fichier liste_son.txt manquant"),
              i18n::tr("Erreur de chargement : fichier liste_son.txt manquant.")};
    case levels::MapMissing:
      return {i18n::tr("ERREUR DE CHARGEMENT : fichier carte.txt manquant"),
              i18n::tr("Erreur de chargement : fichier carte.txt manquant.")};
    case levels::MapInvalid:
      return {i18n::tr("ERREUR DE CHARGEMENT : fichier de carte incorrect"),
              i18n::tr("Erreur de chargement : fichier de carte incorrect.")};
    default:
      return {i18n::tr("ERREUR DE CHARGEMENT : nombre de son incorrect"),
              i18n::tr("Erreur de chargement : nombre de sons incorrect.")};
  }
}

void reportLoadError(Announcer& announcer, levels::LoadStatus status) {
  const LoadErrorLine line = loadErrorLine(status);
  announcer.say(Importance::Notice, line.printed, line.spoken);
}

void sayEnding(Announcer& announcer, int levelsWon) {
  const auto won = static_cast<unsigned long long>(levelsWon);
  announcer.say(
      Importance::Notice,
      formatted(i18n::trn("\nBRAVO ! Vous avez gagné %d niveau, le dernier.\n",
                          "\nBRAVO ! Vous avez gagné %d niveaux, jusqu'au dernier.\n", won),
                levelsWon),
      formatted(i18n::trn("Bravo ! Vous avez gagné %d niveau, le dernier.",
                          "Bravo ! Vous avez gagné %d niveaux, jusqu'au dernier.", won),
                levelsWon));
}

namespace {

// Whether the load that failed ends the pack: the level after a won one has no map. Generated
// levels never end.
bool packEnded(const Game& game) {
  return !game.options.endless && game.loadStatus == levels::MapMissing && game.levelsWonInARow > 0;
}

// The congratulation, then the missing map's line as a level author's tree expects it, printed
// whole but not said, and the key that ends the game.
void endPack(Game& game) {
  // The goal's sound, a recorded sentence, is not talked over.
  if (game.announcer.speechOn()) waitForEndSounds(game);
  sayEnding(game.announcer, game.levelsWonInARow);
  game.announcer.say(Importance::Notice, loadErrorLine(game.loadStatus).printed + "\n", "");
  game.announcer.say(Importance::Notice, std::string(i18n::tr(EndOfPackKey)) + "\n",
                     i18n::tr(EndOfPackKey));
}

void runLevelLoop(Game& game) {
  while (!game.finished) {
    if (game.loadStatus == levels::LoadOk) {
      if (game.options.endless) {
        if (!audioOk(game, loadEndlessLevel(game.engineSystem, game.options.runSeed, game.board,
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
      if (packEnded(game)) {
        endPack(game);
      } else {
        reportLoadError(game.announcer, game.loadStatus);
      }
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

// What the player may not know at the start: a volume the last game left other than 0 dB
// (printed and said), and the seed drawn for an endless run (printed on stderr before the
// start, said here).
void tellStartSettings(Game& game) {
  if (game.gameVolumeKept && game.volumes.gameDb != 0) {
    const std::string line = formatted(i18n::tr(KeptGameVolume), game.volumes.gameDb);
    game.announcer.say(Importance::Notice, line + "\n", line);
  }
  if (game.timerVolumeKept && game.volumes.timerDb != 0) {
    const std::string line = formatted(i18n::tr(KeptTimerVolume), game.volumes.timerDb);
    game.announcer.say(Importance::Notice, line + "\n", line);
  }
  if (game.seedToTell) {
    game.announcer.say(Importance::Notice, "", formatted(i18n::tr(SeedLine), seedOf(game)));
  }
}

// The run from the audio system's start to its shut-down; returns early after an audio error
// or on an engine too old.
void playGame(Game& game) {
  audio::System& system = game.engineSystem;
  if (!audioOk(game, system.create())) return;
  std::uint32_t version = 0;
  if (!audioOk(game, system.getVersion(version))) return;
  if (!engineVersionAccepted(version)) {
    game.announcer.say(
        Importance::Notice,
        formatted(
            "Error!  You are using an old version of FMOD %08x.  This program requires %08x\n",
            version, RequiredEngineVersion),
        "");
    return;
  }
  // The game tells the output's loss and return itself, in the level's words.
  (void)system.setLossNotices(false);  // Ok on the system just created
  if (!audioOk(game, system.init(EngineChannelCount))) return;
  const int loaded = game.soundBank.loadSoundList(
      0, system, game.loadStatus, game.options.levelRoot, game.options.soundListPath);
  if (!audioOk(game, loaded, game.soundBank.failureNote())) return;
  game.announcer.say(Importance::Notice, i18n::tr("Initialisation terminee\n"), "");
  tellStartSettings(game);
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
  if (game.loadStatus == levels::LoadOk && !audioOk(game, game.soundBank.releaseSounds())) {
    return;
  }
  if (!game.endless.timer.empty() && !audioOk(game, game.endless.timer.release())) return;
  if (!audioOk(game, system.close())) return;
  audioOk(game, system.release());
}

}  // namespace

int runGame(Game& game) {
  // Without a terminal the keys are read as they come; the game runs all the same. A terminal
  // that stays in line mode is worth a word, since keys then wait for Enter.
  if (game.keyboard.open() != 0) std::fprintf(stderr, "%s\n", i18n::tr(LineModeWarning));
  game.announcer.printEverySpoken(game.options.printSpoken);
  if (game.options.speech) game.announcer.startSpeech();
  playGame(game);
  // Once more at the end, where the player looks for it to play the same levels again.
  if (game.seedToTell)
    std::fprintf(stderr, "%s\n", formatted(i18n::tr(SeedLine), seedOf(game)).c_str());
  game.announcer.finish();
  if (!game.audioFailed()) return 0;
  // The audio layer, its output thread included, stops before the program ends.
  (void)game.engineSystem.release();  // the run ends with the audio error already told
  return AudioErrorExitStatus;
}

}  // namespace game
