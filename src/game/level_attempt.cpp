#include "game/level_attempt.h"

#include <unistd.h>

#include <algorithm>
#include <initializer_list>

#include "board/sensing.h"
#include "console/console.h"
#include "cues/move_cues.h"
#include "cues/wall_cues.h"
#include "game/check_result.h"
#include "game/game.h"
#include "game/keys.h"
#include "game/pass_wait.h"
#include "i18n/translation.h"
#include "sound/slot_plan.h"

namespace game {

namespace {

constexpr int WallSensesPerPlayer = 8;
constexpr useconds_t MicrosPerMs = 1000;

// The end sounds: lost and each player's goal. They play on into the next level, which waits
// for them before its timer starts; its stop sweep and its sound replacements leave them be.
constexpr std::initializer_list<int> EndSounds = {slots::LostSound, slots::Player1GoalSound,
                                                  slots::Player2GoalSound};

bool isEndSound(int slot) {
  return std::find(EndSounds.begin(), EndSounds.end(), slot) != EndSounds.end();
}

// Taking the voice of the level's timer would lose the level, and taking the one of a sound
// the game waits on would cut the wait short.
bool keepsItsVoice(int slot) {
  return slot == slots::TimerSound || slot == slots::IntroSound || isEndSound(slot);
}

// `result` is that of a sound just started on the channel slot `slot`; a started sound whose
// voice must be kept is protected. Returns `result`.
int keepVoiceOf(Game& game, int slot, int result) {
  if (result == audio::Ok && keepsItsVoice(slot)) {
    (void)game.channels[slot].setProtected(true);  // always Ok on the play just made
  }
  return result;
}

bool isPlaying(Game& game, int slot) {
  bool playing = false;
  (void)game.channels[slot].isPlaying(playing);  // always Ok
  return playing;
}

// Sleeps until none of the slots plays, waking when the earliest of them is due to end.
void sleepWhilePlaying(Game& game, std::initializer_list<int> waited) {
  const auto anyPlaying = [&game, waited] {
    return std::any_of(waited.begin(), waited.end(),
                       [&game](int slot) { return isPlaying(game, slot); });
  };
  while (anyPlaying()) {
    const int waitMs = passWaitMs(game.engineSystem, game.channels, waited);
    usleep(static_cast<useconds_t>(waitMs) * MicrosPerMs);
  }
}

void recordLevelReached(Game& game) {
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
      if (!checkResult(game, replaced, game.soundBank.failureNote())) return;
    }
  }
  const std::int64_t idleSince = attempt.idleSince;
  attempt = LevelAttempt{};
  attempt.idleSince = idleSince;
  stopAllButEndSounds(game);
  board::senseWalls(board, 1);
  board::senseWalls(board, 2);
  board.player1().setInPlay(0);
  board.player2().setInPlay(0);
  if (!game.introPlayed) {
    game.introPlayed = true;
    playSlot(game, slots::IntroSound);
    sleepWhilePlaying(game, {slots::IntroSound});
  }
  waitForEndSounds(game);
  // The sounds of the level before are let go only now, so their last plays end as they were.
  if (!checkResult(game, game.soundBank.releaseUnusedSounds())) return;
  attempt.idleSince = game.clock.now();
  // Its length is the level's time limit. A generated level's is its own, protected as the
  // pack's is.
  if (game.options.endless) {
    const int played =
        game.engineSystem.playSound(game.endless.timer, game.channels[slots::TimerSound]);
    if (!checkResult(game, keepVoiceOf(game, slots::TimerSound, played))) return;
    cues::setCueVolume(game.cueContext(), slots::TimerSound, 1.0f);
  } else {
    playSlot(game, slots::TimerSound);
  }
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
    if (!checkResult(game, cues::updateWallCue(context, firstWallSlot + s, s, player))) {
      return false;
    }
  }
  return true;
}

void updateCues(Game& game, LevelAttempt& attempt) {
  cues::CueContext context = game.cueContext();
  if (!checkResult(game, cues::updateGoalBeacon(context, slots::GoalBeaconSound,
                                                attempt.player1Reached, attempt.player2Reached))) {
    return;
  }
  if (!updatePlayerCues(game, context, 1, attempt.player1LastCorner)) return;
  updatePlayerCues(game, context, 2, attempt.player2LastCorner);
}

}  // namespace

void runLevelPass(Game& game, LevelAttempt& attempt) {
  game.announcer.followOutput(game.engineSystem);
  game.announcer.checkSpeech();
  if (!attempt.paused) {
    const std::int64_t idle = Clock::secondsBetween(game.clock.now(), attempt.idleSince);
    if (idle >= IdleReminderSeconds && !isPlaying(game, slots::IdleReminderSound)) {
      if (!checkResult(game, playSlot(game, slots::IdleReminderSound))) return;
    }
    updateCues(game, attempt);
    if (game.audioFailed()) return;
  }
  // Until a sound ends nothing but a key can change the game, so the key test waits as long.
  if (keyWaitingOrRest(game, passWaitMs(game.engineSystem, game.channels))) {
    handleKey(game, attempt);
    if (game.audioFailed()) return;
  } else {
    quitAtEndOfInput(game, attempt);
  }
  if (attempt.paused) {
    if (!isPlaying(game, slots::PauseSound)) playSlot(game, slots::PauseSound);
    attempt.idleSince = game.clock.now();
  }
  attempt.levelOver = isLevelOver(game.board, attempt.player1Reached, attempt.player2Reached);
  // After a key handling the last key is Esc only when Esc confirmed a quit.
  if (attempt.lastKey == console::KeyEscape) attempt.levelOver = true;
  if (!attempt.paused && !isPlaying(game, slots::TimerSound)) attempt.levelOver = true;
  (void)game.engineSystem.update();  // fails only on a system never initialised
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
  do {
    runLevelPass(game, attempt);
    if (game.audioFailed()) return;
  } while (!attempt.levelOver);

  stopAllButEndSounds(game);
  if (attempt.lastKey == console::KeyEscape) {
    game.finished = true;
  } else if (attempt.player1Reached == 1 || attempt.player2Reached == 1) {
    game.announcer.say(Importance::Level, "", i18n::tr("Gagné"));
    advanceLevel(game.board, level);
  } else {
    loseGame(game, slots::LostSound);
  }
  (void)game.engineSystem.update();  // fails only on a system never initialised
}

int playSlot(Game& game, int slot) {
  return keepVoiceOf(game, slot, cues::startSound(game.cueContext(), slot, slot));
}

void waitForEndSounds(Game& game) { sleepWhilePlaying(game, EndSounds); }

int markPlayerAtGoal(Game& game, int slot, int player) {
  game.board.player(player).setInPlay(0);
  // Alone at the goal, the level's end says it all; the other player still at play hears it.
  const bool otherPlays = game.board.player(player == 1 ? 2 : 1).inPlay() == 1;
  if (player == 1) {
    // TRANSLATORS: player 1 has reached the goal.
    game.announcer.say(Importance::Answer, i18n::tr("J1 OK\n"),
                       otherPlays ? i18n::tr("Joueur 1 à l'arrivée") : "");
  } else {
    game.announcer.say(Importance::Answer, i18n::tr("J2 OK\n"),
                       otherPlays ? i18n::tr("Joueur 2 à l'arrivée") : "");
  }
  if (checkResult(game, playSlot(game, slot))) (void)game.engineSystem.update();
  return 1;
}

void advanceLevel(board::Board& board, int level) { board.setLevel(level + 1); }

void loseGame(Game& game, int slot) {
  game.board.setLevel(game.options.firstLevel);
  if (!checkResult(game, playSlot(game, slot))) return;
  game.announcer.say(Importance::Level, i18n::tr("\nPERDU\n"), i18n::tr("Perdu"));
  (void)game.engineSystem.update();  // fails only on a system never initialised
}

void stopAllButEndSounds(Game& game) {
  for (int slot = 0; slot < slots::SweptChannels; ++slot) {
    if (!isEndSound(slot)) (void)game.channels[slot].stop();  // always Ok
  }
  (void)game.engineSystem.update();  // fails only on a system never initialised
}

void setPausedAllBut(Game& game, bool paused, int keptSlot) {
  for (int slot = 0; slot < slots::SweptChannels; ++slot) {
    if (slot != keptSlot) (void)game.channels[slot].setPaused(paused);  // always Ok
  }
  (void)game.engineSystem.update();  // fails only on a system never initialised
}

}  // namespace game
