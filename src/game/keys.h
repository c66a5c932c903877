// The keyboard commands: what each key code does (moves of both players, pause, the quit
// prompt, the keys that tell a player where they are and the walls around, the volumes), and
// the handling of one key in a pass of the level attempt.
#pragma once

#include <cstdint>
#include <string>

#include "board/moves.h"
#include "cues/spatial.h"
#include "game/volume_levels.h"

namespace game {

struct Game;

// What a key reads and changes of the level attempt it comes in.
struct AttemptKeys {
  int lastKey = -1;  // code of the last key read; -1 none; Esc after a key only for a quit
  int lastMoveResult = board::NoMoveResult;
  int player1Reached = 0;  // 1 once player 1 has reached the goal in this attempt
  int player2Reached = 0;
  bool paused = false;         // held: by the pause key, or by the game while the output is lost
  std::int64_t idleSince = 0;  // game clock's seconds at the last key or the last paused pass
};

enum class KeyCommand { None, Move, PauseToggle, QuitPrompt, TellWhere, TellWalls, Volume, Help };

struct KeyAction {
  KeyCommand command = KeyCommand::None;
  board::MoveCommand move = board::Player1Up;  // for Move
  int player = 0;         // the mover, whose reached flag guards the key; the player told of
  const char* echo = "";  // printed after the move attempt
  cues::CueDirection direction = cues::CueUp;  // of a bump after a refused move
  VolumeKind volume = VolumeKind::Game;        // for Volume
  int volumeSteps = 0;                         // for Volume: +1 louder, -1 softer
};

// What the key code does, read after `previousCode` (-1 none); KeyCommand::None for codes
// without a command, the first code of a two-code key included. A second code counts as the
// key its pair names where it differs from the character of the same code: F1 (0, 59) is the
// help key and ';' is not; '?' is the help key and F5 (0, 63) is not.
KeyAction keyActionFor(int code, int previousCode = -1);

// Every key of play with what it does, one key or pair a line, ending with a line break.
std::string keysHelpText();

// The channel and sound slot of the bump a move result calls for, or -1 for none.
int bumpSlotFor(int moveResult);

// Puts the mover in play, tries the move, renews the mover's senses, prints the board (unless
// the command line turned the print off) and updates the audio system.
board::MoveResult runMoveCommand(Game& game, board::MoveCommand command);

// Prints, and with --parole says, a line that answers a key (where, walls, a volume, a sound
// of the gallery).
void tellPlayer(Game& game, const std::string& line);

// Moves a volume by `steps` steps, makes it heard at once, keeps it for the next game and
// tells its new value.
void changeVolume(Game& game, VolumeKind kind, int steps);

// Prints and says every key (the help key's answer).
void tellKeys(Game& game);

// Reads and handles one key (two for Esc and its answer).
void handleKey(Game& game, AttemptKeys& attempt);

// When no key can come any more (the input has ended), makes the attempt end as a confirmed
// quit does, with one line on stderr, and returns true.
bool quitAtEndOfInput(Game& game, AttemptKeys& attempt);

// Whether a key is waiting; waits up to `timeoutMs` (at least 1) for one, and about a
// millisecond even when the input cannot wait (its end), so that a loop around it never spins
// hot.
bool keyWaitingOrRest(Game& game, int timeoutMs);

}  // namespace game
