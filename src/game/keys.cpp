#include "game/keys.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "console/console.h"
#include "cues/mix_change.h"
#include "cues/move_cues.h"
#include "game/check_result.h"
#include "game/game.h"
#include "game/level_sounds.h"
#include "game/pass_wait.h"
#include "game/player_lines.h"
#include "i18n/translation.h"
#include "sound/slot_plan.h"

namespace game {

namespace {

constexpr int KeyPlayer2Up = 'h';
constexpr int KeyPlayer2Down = 'b';
constexpr int KeyPlayer2Left = 'v';
constexpr int KeyPlayer2Right = 'n';

// The keys that tell or set something: lower-case letters at the same place on a French and
// an English keyboard, none of them a key of play. No second code of a two-code key is one
// (those are capitals and signs), so an F-key or Home still does nothing. Player 1's sit by
// the arrows' hand, player 2's above h, b, v, n; of each volume pair the softer is on the left.
constexpr int KeyPlayer1Where = 'i';
constexpr int KeyPlayer1Walls = 'o';
constexpr int KeyPlayer2Where = 'r';
constexpr int KeyPlayer2Walls = 't';
constexpr int KeyGameSofter = 's';
constexpr int KeyGameLouder = 'd';
constexpr int KeyGameSofterSign = '-';  // also the keypad's, with no Shift on either layout
constexpr int KeyGameLouderSign = '+';
constexpr int KeyTimerSofter = 'x';
constexpr int KeyTimerLouder = 'c';
// What audio-game players try first; neither is a key of play on a French or an English
// keyboard.
constexpr int KeyHelp = '?';

constexpr const char* KeysHelp = i18n::trLater(
    "Touches :\n"
    "flèches : joueur 1 ; h, b, v, n : joueur 2 (haut, bas, gauche, droite)\n"
    "Entrée ou Espace : pause, puis reprise\n"
    "Échap : quitter ? Échap de nouveau pour quitter, une autre touche pour continuer\n"
    "i : où est le joueur 1 ; r : où est le joueur 2\n"
    "o : murs autour du joueur 1 ; t : murs autour du joueur 2\n"
    "s ou - : jeu moins fort ; d ou + : jeu plus fort\n"
    "x : minuterie moins forte ; c : minuterie plus forte\n"
    "? ou F1 : cette liste des touches\n");

// A keyWaiting() that came back sooner than this without a key did not wait (end of input).
constexpr auto ShortestKeyWait = std::chrono::microseconds(500);
constexpr useconds_t RestMicros = 1000;

// Without keys the game could only lose level after level, so it ends as a quit does.
constexpr const char* InputEndedNote = i18n::trLater(
    "Fin de l'entrée : plus aucune touche ne peut venir, la partie s'arrête comme "
    "après Échap Échap.");

KeyAction moveAction(board::MoveCommand move, const char* echo) {
  KeyAction action;
  action.command = KeyCommand::Move;
  action.move = move;
  action.player = board::moverOf(move);
  action.echo = echo;
  action.direction = cues::directionOf(move);
  return action;
}

KeyAction commandAction(KeyCommand command) {
  KeyAction action;
  action.command = command;
  return action;
}

KeyAction tellAction(KeyCommand command, int player) {
  KeyAction action;
  action.command = command;
  action.player = player;
  return action;
}

KeyAction volumeAction(VolumeKind kind, int steps) {
  KeyAction action;
  action.command = KeyCommand::Volume;
  action.volume = kind;
  action.volumeSteps = steps;
  return action;
}

int& reachedFlagOf(AttemptKeys& attempt, int player) {
  return player == 1 ? attempt.player1Reached : attempt.player2Reached;
}

}  // namespace

KeyAction keyActionFor(int code, int previousCode) {
  const bool secondCode =
      previousCode == console::FunctionKeyPrefix || previousCode == console::ExtendedKeyPrefix;
  if (code == console::KeyF1 && previousCode == console::FunctionKeyPrefix) {
    return commandAction(KeyCommand::Help);
  }
  if (code == KeyHelp) return secondCode ? KeyAction{} : commandAction(KeyCommand::Help);
  switch (code) {
    // The arrows' second codes; the capitals H, P, K and M share them.
    case console::KeyUp:
      return moveAction(board::Player1Up, i18n::tr("HAUT1\n"));
    case console::KeyDown:
      return moveAction(board::Player1Down, i18n::tr("BAS1\n"));
    case console::KeyLeft:
      return moveAction(board::Player1Left, i18n::tr("GAUCHE1\n"));
    case console::KeyRight:
      return moveAction(board::Player1Right, i18n::tr("DROITE1\n"));
    case KeyPlayer2Up:
      return moveAction(board::Player2Up, i18n::tr("HAUT2\n"));
    case KeyPlayer2Down:
      return moveAction(board::Player2Down, i18n::tr("BAS2\n"));
    case KeyPlayer2Left:
      return moveAction(board::Player2Left, i18n::tr("GAUCHE2\n"));
    case KeyPlayer2Right:
      return moveAction(board::Player2Right, i18n::tr("DROITE2\n"));
    case console::KeyEnter:
    case console::KeySpace:
      return commandAction(KeyCommand::PauseToggle);
    case console::KeyEscape:
      return commandAction(KeyCommand::QuitPrompt);
    case KeyPlayer1Where:
      return tellAction(KeyCommand::TellWhere, 1);
    case KeyPlayer2Where:
      return tellAction(KeyCommand::TellWhere, 2);
    case KeyPlayer1Walls:
      return tellAction(KeyCommand::TellWalls, 1);
    case KeyPlayer2Walls:
      return tellAction(KeyCommand::TellWalls, 2);
    case KeyGameSofter:
    case KeyGameSofterSign:
      return volumeAction(VolumeKind::Game, -1);
    case KeyGameLouder:
    case KeyGameLouderSign:
      return volumeAction(VolumeKind::Game, 1);
    case KeyTimerSofter:
      return volumeAction(VolumeKind::Timer, -1);
    case KeyTimerLouder:
      return volumeAction(VolumeKind::Timer, 1);
    default:
      return KeyAction{};
  }
}

int bumpSlotFor(int moveResult) {
  switch (moveResult) {
    case board::Player1Blocked:
      return slots::Player1BumpSound;
    case board::Player2Blocked:
      return slots::Player2BumpSound;
    case board::Player1BlockedByPlayer2:
    case board::Player2BlockedByPlayer1:
      return slots::PlayersCollideSound;
    default:
      return -1;
  }
}

board::MoveResult runMoveCommand(Game& game, board::MoveCommand command) {
  const board::MoveResult result = board::applyMoveCommand(game.board, command);
  if (game.options.printBoard) console::write(game.board.printText());
  (void)game.engineSystem.update();  // fails only on a system never initialised
  return result;
}

bool quitAtEndOfInput(Game& game, AttemptKeys& attempt) {
  if (!game.keyboard.inputEnded()) return false;
  std::fprintf(stderr, "%s\n", i18n::tr(InputEndedNote));
  attempt.lastKey = console::KeyEscape;
  return true;
}

bool keyWaitingOrRest(Game& game, int timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  if (game.keyboard.keyWaiting(timeoutMs)) return true;
  if (std::chrono::steady_clock::now() - start < ShortestKeyWait) usleep(RestMicros);
  return false;
}

void tellPlayer(Game& game, const std::string& line) {
  game.announcer.say(Importance::Answer, line + "\n", line);
}

void changeVolume(Game& game, VolumeKind kind, int steps) {
  const int db = steppedVolume(volumeOf(game.volumes, kind), steps);
  setVolume(game.volumes, kind, db);
  game.mix = mixOf(game.volumes, game.mix.mono);
  cues::CueContext context = game.cueContext();
  if (!audioOk(game, cues::applyMixToChannels(context))) return;
  game.volumeStore.save(game.volumes);
  tellPlayer(game, volumeLine(kind, db));
}

std::string keysHelpText() { return i18n::tr(KeysHelp); }

void tellKeys(Game& game) {
  const std::string printed = keysHelpText();
  // Said as one message, each line a sentence of its own.
  std::string spoken;
  size_t start = 0;
  for (size_t end = printed.find('\n'); end != std::string::npos;
       start = end + 1, end = printed.find('\n', start)) {
    if (!spoken.empty()) spoken += spoken.back() == ':' ? " " : ". ";
    spoken += printed.substr(start, end - start);
  }
  game.announcer.say(Importance::Answer, printed, spoken);
}

namespace {

// The quit prompt: asked by its sound (or by speech when the tree has none), its answer kept in
// attempt.lastKey. Esc ends the attempt in this pass's end test, any other key (even a move or
// the pause key) does nothing more. No sound is followed meanwhile, so the wait needs no
// sound's end, but the prompt's sound waits for speech to end.
void askToQuit(Game& game, AttemptKeys& attempt) {
  attempt.lastKey = -1;
  game.announcer.sayUnlessSoundTells(
      Importance::Answer, "",
      i18n::tr("Quitter ? Échap pour quitter, une autre touche pour continuer."),
      hasSound(game, slots::QuitPromptSound));
  bool promptPlayed = false;
  while (attempt.lastKey == -1) {
    if (!promptPlayed && !game.announcer.talking()) {
      playSlot(game, slots::QuitPromptSound);
      promptPlayed = true;
    }
    if (keyWaitingOrRest(game, MaxPassWaitMs)) {
      attempt.lastKey = game.keyboard.readKey();
    } else {
      quitAtEndOfInput(game, attempt);
    }
  }
  // With speech the answer is said at once: the question, answered, is not said on over it.
  if (game.announcer.speechOn()) (void)game.channels[slots::QuitPromptSound].stop();
}

// The key that ends the quit prompt's wait, told.
void confirmQuit(Game& game, AttemptKeys& attempt) {
  askToQuit(game, attempt);
  game.announcer.say(Importance::Answer, "",
                     attempt.lastKey == console::KeyEscape ? i18n::tr("Fin de la partie")
                                                           : i18n::tr("On continue"));
}

// A move of a player still in play, outside the pause: the board's answer, its bump, its echo.
// False after an audio error.
bool movePlayer(Game& game, AttemptKeys& attempt, const KeyAction& action) {
  if (attempt.paused || reachedFlagOf(attempt, action.player) == 1) return true;
  attempt.lastMoveResult = runMoveCommand(game, action.move);
  const int bumpSlot = bumpSlotFor(attempt.lastMoveResult);
  cues::CueContext context = game.cueContext();
  if (bumpSlot >= 0 && !audioOk(game, cues::playBumpCue(context, bumpSlot, action.direction))) {
    return false;
  }
  console::write(action.echo);
  return true;
}

void togglePause(Game& game, AttemptKeys& attempt) {
  if (!attempt.paused) {
    attempt.paused = true;
    // While speech talks, the pause loop waits for it, as a pass starts it again.
    if (!game.announcer.talking()) playSlot(game, slots::PauseSound);
    game.announcer.sayUnlessSoundTells(Importance::Answer, "", i18n::tr("Pause"),
                                       hasSound(game, slots::PauseSound));
  } else {
    attempt.paused = false;
    (void)game.channels[slots::PauseSound].stop();  // always Ok
    game.announcer.say(Importance::Answer, "", i18n::tr("Fin de la pause"));
  }
  setPausedAllBut(game, attempt.paused, slots::PauseSound);
}

void tellWalls(Game& game, int player) {
  int nearWalls = 0;
  int farWalls = 0;
  sensedWalls(game.board.player(player), nearWalls, farWalls);
  tellPlayer(game, wallsLine(player, nearWalls, farWalls));
}

// Runs the key's command; false after an audio error.
bool runKeyAction(Game& game, AttemptKeys& attempt, const KeyAction& action) {
  switch (action.command) {
    case KeyCommand::Move:
      return movePlayer(game, attempt, action);
    case KeyCommand::PauseToggle:
      togglePause(game, attempt);
      return true;
    case KeyCommand::QuitPrompt:
      confirmQuit(game, attempt);
      return true;
    case KeyCommand::TellWhere:
      tellPlayer(game, whereLineOf(game.board, action.player, game.mix.mono));
      return true;
    case KeyCommand::TellWalls:
      tellWalls(game, action.player);
      return true;
    case KeyCommand::Volume:
      changeVolume(game, action.volume, action.volumeSteps);
      return true;
    case KeyCommand::Help:
      tellKeys(game);
      return true;
    case KeyCommand::None:
      return true;
  }
  return true;
}

// Prints "J1 OK" or "J2 OK", takes the player out of play and plays its goal sound on `slot`.
void markPlayerAtGoal(Game& game, int slot, int player) {
  game.board.player(player).setInPlay(0);
  // Alone at the goal, the level's end says it all; the other player still at play hears it.
  const bool otherPlays = game.board.player(player == 1 ? 2 : 1).inPlay() == 1;
  // The goal's own sound, when the tree has one, tells it too.
  const bool soundTells = hasSound(game, slot);
  if (player == 1) {
    // TRANSLATORS: player 1 has reached the goal.
    game.announcer.sayUnlessSoundTells(Importance::Answer, i18n::tr("J1 OK\n"),
                                       otherPlays ? i18n::tr("Joueur 1 à l'arrivée") : "",
                                       soundTells);
  } else {
    game.announcer.sayUnlessSoundTells(Importance::Answer, i18n::tr("J2 OK\n"),
                                       otherPlays ? i18n::tr("Joueur 2 à l'arrivée") : "",
                                       soundTells);
  }
  if (audioOk(game, playSlot(game, slot))) (void)game.engineSystem.update();
}

// What the last move leaves: a step heard (not in the pause), a player at the goal. False after
// an audio error.
bool finishMove(Game& game, AttemptKeys& attempt) {
  const int stepper = attempt.lastMoveResult == board::Player1Moved   ? 1
                      : attempt.lastMoveResult == board::Player2Moved ? 2
                                                                      : 0;
  if (!attempt.paused && stepper != 0) {
    cues::CueContext context = game.cueContext();
    const int stepSlot = stepper == 1 ? slots::Player1StepSound : slots::Player2StepSound;
    if (!audioOk(game, cues::playStepCue(context, stepSlot, stepper))) return false;
    game.trace.stepStarted();
  }
  if (attempt.lastMoveResult < 0) return true;
  if (attempt.lastMoveResult == board::Player1AtGoal && attempt.player1Reached == 0) {
    attempt.player1Reached = 1;
    markPlayerAtGoal(game, slots::Player1GoalSound, 1);
  }
  if (attempt.lastMoveResult == board::Player2AtGoal && attempt.player2Reached == 0) {
    attempt.player2Reached = 1;
    markPlayerAtGoal(game, slots::Player2GoalSound, 2);
  }
  attempt.lastMoveResult = board::NoMoveResult;
  return true;
}

}  // namespace

void handleKey(Game& game, AttemptKeys& attempt) {
  bool playing = false;
  (void)game.channels[slots::IdleReminderSound].isPlaying(playing);   // always Ok
  if (playing) (void)game.channels[slots::IdleReminderSound].stop();  // always Ok
  attempt.idleSince = game.clock.now();
  const int previousKey = attempt.lastKey;
  attempt.lastKey = game.keyboard.readKey();
  if (!runKeyAction(game, attempt, keyActionFor(attempt.lastKey, previousKey))) return;
  finishMove(game, attempt);
}

}  // namespace game
