// One level attempt: the play of a loaded level against its timer sound, from the start
// sequence through the polling passes to one of three outcomes (quit, won, lost), held while
// the sound output is lost.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/moves.h"
#include "game/keys.h"

namespace game {

struct Game;

constexpr int IdleReminderSeconds = 20;  // whole seconds without a key before the reminder

// What the attempt does about a lost sound output: a player who hears nothing cannot play, so
// the level waits for the sound unless the player chooses to go on without it.
enum class SoundHold {
  None,         // the output plays, or there was none from the start (the level plays silently)
  Held,         // the output is lost: the level is held as by the pause key until it is back
  HeldInPause,  // lost during the player's own pause, which goes on after the sound's return
  Silent,       // the player went on without sound through the pause key, until it is back
};

// The keys' part of the attempt (its last key, its pause, the last move and the arrivals) is
// what a key reads and changes; the rest is the attempt's own.
struct LevelAttempt : AttemptKeys {
  int player1LastCorner = 0;  // corner combination of the last corner cue, 0..15
  int player2LastCorner = 0;
  SoundHold soundHold = SoundHold::None;
  bool levelOver = false;
};

// True when neither player is in play and at least one has reached the goal.
bool isLevelOver(const board::Board& board, int player1Reached, int player2Reached);

// Plays the level of game.board.level() to its end, applying the outcome: finished set (quit),
// the level advanced (won), or the level set back to the first level (lost).
void runLevelAttempt(Game& game);

// The start of an attempt: the level's sounds, the intro the first time (until its end or a
// key; Esc there asks to quit as in play, and a quit ends the attempt at once with
// attempt.levelOver), the wait for the end sounds of the last attempt, the idle count started
// and the timer sound played (none without the clock).
void startLevel(Game& game, LevelAttempt& attempt);
// One pass of the attempt: the idle reminder once IdleReminderSeconds of the game's clock have
// passed without a key (never while paused), the cues, at most one key handled after waiting
// up to the next sound's end, and the end-of-level test into attempt.levelOver. Last, the
// level is held when the sound output is lost, and goes on when the output is back or when
// the pause key resumes it; the loss, the return and the resume each have their line.
void runLevelPass(Game& game, LevelAttempt& attempt);

// Waits until speech has said what it was given, or a key comes (left to be read), or the
// input has ended.
void waitForQuiet(Game& game);
void advanceLevel(board::Board& board, int level);
// Back to the first level (0 unless the command line chose one) with the lost sound of `slot` and
// "PERDU".
void loseLevel(Game& game, int slot);

}  // namespace game
