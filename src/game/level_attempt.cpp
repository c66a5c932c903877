#include "game/level_attempt.h"

#include <algorithm>

#include "board/sensing.h"
#include "console/console.h"
#include "cues/move_cues.h"
#include "cues/wall_cues.h"
#include "game/check_result.h"
#include "game/game.h"
#include "game/keys.h"
#include "game/level_sounds.h"
#include "game/pass_wait.h"
#include "i18n/translation.h"
#include "sound/slot_plan.h"

namespace game {

namespace {

constexpr int WallSensesPerPlayer = 8;

// A line of the sound output's hold, as printed and as said.
struct HoldLine {
  const char* printed;
  const char* spoken;
};
constexpr HoldLine SoundLost = {
    i18n::trLater("\nPlus de son : le niveau est en pause jusqu'au retour du son ; Entrée ou "
                  "Espace pour jouer sans le son.\n"),
    i18n::trLater("Plus de son : le niveau est en pause jusqu'au retour du son ; Entrée ou "
                  "Espace pour jouer sans le son.")};
constexpr HoldLine SoundBackLevelGoesOn = {
    i18n::trLater("\nLe son est revenu : le niveau reprend.\n"),
    i18n::trLater("Le son est revenu : le niveau reprend.")};
constexpr HoldLine SoundBack = {i18n::trLater("\nLe son est revenu.\n"),
                                i18n::trLater("Le son est revenu.")};
constexpr HoldLine SilentPlay = {i18n::trLater("\nLe niveau reprend sans le son.\n"),
                                 i18n::trLater("Le niveau reprend sans le son.")};

void sayHold(Game& game, Importance importance, const HoldLine& line) {
  game.announcer.say(importance, i18n::tr(line.printed), i18n::tr(line.spoken));
}

// Plays the intro until it ends or a key comes; the key is read whole, so that nothing of it
// is played afterwards. Returns the key's first code, or -1 when the intro ended on its own.
int playIntroUntilKey(Game& game) {
  waitForQuiet(game);
  playSlot(game, slots::IntroSound);
  while (isPlaying(game, slots::IntroSound)) {
    if (keyWaitingOrRest(game, passWaitMs(game.engineSystem, game.channels, {slots::IntroSound}))) {
      (void)game.channels[slots::IntroSound].stop();  // always Ok
      return console::readChar(game.keyboard);
    }
  }
  return -1;
}

// The quit prompt of an Esc that ended the intro, answered as in play: Esc (or an input that
// has ended) quits, any other key goes on. True for a quit, with attempt.lastKey at Esc.
bool quitConfirmedAtIntro(Game& game, LevelAttempt& attempt) {
  playSlot(game, slots::QuitPromptSound);
  attempt.lastKey = -1;
  while (attempt.lastKey == -1) {
    if (keyWaitingOrRest(game, MaxPassWaitMs)) {
      attempt.lastKey = game.keyboard.readKey();
    } else {
      quitAtEndOfInput(game, attempt);
    }
  }
  if (attempt.lastKey == console::KeyEscape) return true;
  attempt.lastKey = -1;
  return false;
}

// Plays the level's timer; false after an audio error.
bool startTimer(Game& game) {
  // Its length is the level's time limit. A generated level's is its own, protected as the
  // pack's is.
  if (!game.options.endless) {
    playSlot(game, slots::TimerSound);
    return true;
  }
  const int played =
      game.engineSystem.playSound(game.endless.timer, game.channels[slots::TimerSound]);
  if (!audioOk(game, keepVoiceOf(game, slots::TimerSound, played))) return false;
  cues::setCueVolume(game.cueContext(), slots::TimerSound, 1.0f);
  return true;
}

void recordLevelReached(Game& game) {
  // A level reached without the clock was not won against it.
  if (!game.options.timed) return;
  if (game.options.endless) {
    game.progress.recordSeedLevel(game.options.runSeed, game.board.level());
  } else {
    game.progress.recordPackLevel(game.board.level());
  }
}

}  // namespace

void startLevel(Game& game, LevelAttempt& attempt) {
  board::Board& board = game.board;
  // The first level, again after a loss, sounds as play through the levels before it would
  // leave it, not as the last level left it: level 0's sounds, then the replacements of every
  // level up to it, in order. A start past level 0 thus hears what a player reaching it hears.
  const bool first = board.level() == game.options.firstLevel;
  if (first) game.soundBank.restoreLevelZeroSounds();
  // Generated levels play level 0's sounds throughout.
  if (board.level() > 0 && !game.options.endless) {
    for (int level = first ? 1 : board.level(); level <= board.level(); ++level) {
      // The end sounds of the level before may still play until the wait below.
      const int replaced = game.soundBank.applyLevelOverrides(level, game.engineSystem,
                                                              game.options.levelRoot, EndSounds);
      if (!audioOk(game, replaced, game.soundBank.failureNote())) return;
    }
  }
  const std::int64_t idleSince = attempt.idleSince;
  // A player who chose to play without sound keeps that choice from level to level until the
  // sound is back; a hold is looked at again in the first pass.
  const bool silent = attempt.soundHold == SoundHold::Silent;
  attempt = LevelAttempt{};
  attempt.idleSince = idleSince;
  if (silent) attempt.soundHold = SoundHold::Silent;
  stopAllButEndSounds(game);
  board::senseWalls(board, 1);
  board::senseWalls(board, 2);
  board.player1().setInPlay(0);
  board.player2().setInPlay(0);
  if (!game.introPlayed) {
    game.introPlayed = true;
    // Esc is the first of the quit pair, so that Esc Esc quits during the intro as in play.
    if (playIntroUntilKey(game) == console::KeyEscape && quitConfirmedAtIntro(game, attempt)) {
      attempt.levelOver = true;
      return;
    }
  }
  waitForEndSounds(game);
  // The sounds of the level before are let go only now, so their last plays end as they were.
  if (!audioOk(game, game.soundBank.releaseUnusedSounds())) return;
  attempt.idleSince = game.clock.now();
  // Without the clock the level has no time limit, and its timer is not heard.
  if (game.options.timed && !startTimer(game)) return;
  game.announcer.say(Importance::Level, formatted(i18n::tr("\nNiveau : %d\n"), board.level()),
                     formatted(i18n::tr("Niveau %d"), board.level()));
  recordLevelReached(game);
}

namespace {

// The corner and wall cues of a player in play; false after an audio error.
bool updatePlayerCues(Game& game, cues::CueContext& context, int player, int& lastCorner) {
  if (game.board.player(player).inPlay() != 1) return true;
  const int cornerChannel = player == 1 ? slots::Player1CornerChannel : slots::Player2CornerChannel;
  const int firstWallSlot = player == 1 ? slots::Player1WallSounds : slots::Player2WallSounds;
  lastCorner = cues::updateCornerCue(context, cornerChannel, player, lastCorner);
  for (int s = 0; s < WallSensesPerPlayer; ++s) {
    if (!audioOk(game, cues::updateWallCue(context, firstWallSlot + s, s, player))) {
      return false;
    }
  }
  return true;
}

void updateCues(Game& game, LevelAttempt& attempt) {
  cues::CueContext context = game.cueContext();
  if (!audioOk(game, cues::updateGoalBeacon(context, slots::GoalBeaconSound, attempt.player1Reached,
                                            attempt.player2Reached))) {
    return;
  }
  if (!updatePlayerCues(game, context, 1, attempt.player1LastCorner)) return;
  updatePlayerCues(game, context, 2, attempt.player2LastCorner);
}

// Holds the level while the output is lost, as the pause key would but for the pause loop, and
// follows what ends the hold: the output's return or the pause key. Each change has its line.
void followSoundOutput(Game& game, LevelAttempt& attempt) {
  bool lost = false;
  // Fails only on a system never created, which has no output to lose.
  (void)game.engineSystem.outputLost(lost);
  switch (attempt.soundHold) {
    case SoundHold::None:
      if (!lost) return;
      sayHold(game, Importance::Notice, SoundLost);
      if (attempt.paused) {
        attempt.soundHold = SoundHold::HeldInPause;
        return;
      }
      attempt.paused = true;
      attempt.soundHold = SoundHold::Held;
      setPausedAllBut(game, true, slots::PauseSound);
      return;
    case SoundHold::Held:
    case SoundHold::HeldInPause:
      if (!attempt.paused) {
        // The pause key resumed the level, as it resumes a pause of the player's own.
        attempt.soundHold = lost ? SoundHold::Silent : SoundHold::None;
        sayHold(game, lost ? Importance::Answer : Importance::Notice,
                lost ? SilentPlay : SoundBack);
        return;
      }
      if (lost) return;
      if (attempt.soundHold == SoundHold::Held) {
        attempt.paused = false;
        setPausedAllBut(game, false, slots::PauseSound);
        sayHold(game, Importance::Notice, SoundBackLevelGoesOn);
      } else {
        sayHold(game, Importance::Notice, SoundBack);  // the player's own pause goes on
      }
      attempt.soundHold = SoundHold::None;
      return;
    case SoundHold::Silent:
      if (lost) return;
      attempt.soundHold = SoundHold::None;
      sayHold(game, Importance::Notice, SoundBack);
      return;
  }
}

}  // namespace

void runLevelPass(Game& game, LevelAttempt& attempt) {
  game.announcer.checkSpeech();
  if (!attempt.paused) {
    const std::int64_t idle = Clock::secondsBetween(game.clock.now(), attempt.idleSince);
    if (idle >= IdleReminderSeconds && !isPlaying(game, slots::IdleReminderSound) &&
        !game.announcer.talking()) {
      if (!audioOk(game, playSlot(game, slots::IdleReminderSound))) return;
    }
    updateCues(game, attempt);
    if (game.audioFailed()) return;
  }
  // Until a sound ends nothing but a key can change the game, so the key test waits as long.
  if (keyWaitingOrRest(game, passWaitMs(game.engineSystem, game.channels))) {
    handleKey(game, attempt);
    if (game.audioFailed()) return;
    quietSpokenSounds(game);
  } else {
    quitAtEndOfInput(game, attempt);
  }
  if (attempt.paused) {
    // A hold for the lost output has no pause loop: nobody would hear it, and the level goes
    // on by itself once the sound is back.
    if (attempt.soundHold != SoundHold::Held && !isPlaying(game, slots::PauseSound) &&
        !game.announcer.talking()) {
      playSlot(game, slots::PauseSound);
    }
    attempt.idleSince = game.clock.now();
  }
  attempt.levelOver = isLevelOver(game.board, attempt.player1Reached, attempt.player2Reached);
  // After a key handling the last key is Esc only when Esc confirmed a quit.
  if (attempt.lastKey == console::KeyEscape) attempt.levelOver = true;
  if (game.options.timed && !attempt.paused && !isPlaying(game, slots::TimerSound)) {
    attempt.levelOver = true;
  }
  (void)game.engineSystem.update();  // fails only on a system never initialised
  // The update is where the layer notices a lost device and takes one back. A level that has
  // just ended is held by the next one's first pass, if still need be.
  if (!attempt.levelOver) {
    followSoundOutput(game, attempt);
    quietSpokenSounds(game);
  }
}

bool isLevelOver(const board::Board& board, int player1Reached, int player2Reached) {
  return board.player1().inPlay() != 1 && board.player2().inPlay() != 1 &&
         (player1Reached == 1 || player2Reached == 1);
}

void runLevelAttempt(Game& game) {
  LevelAttempt& attempt = game.attempt;
  startLevel(game, attempt);
  if (game.audioFailed()) return;
  const int level = game.board.level();
  while (!attempt.levelOver) {
    runLevelPass(game, attempt);
    if (game.audioFailed()) return;
  }

  stopAllButEndSounds(game);
  if (attempt.lastKey == console::KeyEscape) {
    game.finished = true;
  } else if (attempt.player1Reached == 1 || attempt.player2Reached == 1) {
    // The goal's sound that ended the level, still playing, tells it.
    game.announcer.sayUnlessSoundTells(
        Importance::Level, "", i18n::tr("Gagné"),
        isPlaying(game, slots::Player1GoalSound) || isPlaying(game, slots::Player2GoalSound));
    advanceLevel(game.board, level);
    ++game.levelsWonInARow;
  } else {
    loseLevel(game, slots::LostSound);
    game.levelsWonInARow = 0;
  }
  (void)game.engineSystem.update();  // fails only on a system never initialised
}

void waitForQuiet(Game& game) {
  while (game.announcer.talking() && !game.keyboard.inputEnded()) {
    const int quietMs = static_cast<int>(game.announcer.secondsToQuiet() * 1000) + 1;
    if (keyWaitingOrRest(game, std::min(quietMs, MaxPassWaitMs))) return;
  }
}

void advanceLevel(board::Board& board, int level) { board.setLevel(level + 1); }

void loseLevel(Game& game, int slot) {
  game.board.setLevel(game.options.firstLevel);
  if (!audioOk(game, playSlot(game, slot))) return;
  game.announcer.sayUnlessSoundTells(Importance::Level, i18n::tr("\nPERDU\n"), i18n::tr("Perdu"),
                                     hasSound(game, slot));
  (void)game.engineSystem.update();  // fails only on a system never initialised
}

}  // namespace game
