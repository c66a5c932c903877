// The one way the game tells the player something. Every status line goes through
// Announcer::say, which prints it exactly as given and, with --parole, has speech-dispatcher
// say it: a new line of the game belongs there too, with its importance and its spoken text:
//   game.announcer.say(Importance::Answer, formatted("Joueur %d : ligne %d\n", player, row),
//                      formatted("Joueur %d : ligne %d", player, row));
#pragma once

#include <chrono>
#include <string>

#include "audio/audio.h"
#include "speech/speaker.h"

namespace game {

// A new message cuts an older one of lower importance; a lower one waits for the higher.
enum class Importance {
  Answer,  // the answer to a key (the pause, the quit prompt and its answer, a player at the
           // goal, where-am-I, a volume): a newer answer replaces an older one
  Notice,  // heard whole, after each other: the sound output lost and back, a load error, the
           // end of the pack
  Level,   // a level's start and its end (won, lost): outranks everything, never cut
};

class Announcer {
 public:
  // Turns speech on: loads speech-dispatcher's library and connects in the background. When
  // the library is missing, says so in one line on stderr; the game plays on without speech.
  void startSpeech();
  bool speechOn() const { return speaker_.started(); }

  // Prints every status said, also those that have no printed line (--bavard): a status with
  // only a spoken text is printed as it is said, on a line of its own.
  void printEverySpoken(bool on) { printSpoken_ = on; }

  // Prints `printed` on standard output exactly as given, line breaks included (nothing when
  // empty), and with speech on says `spoken` (nothing when empty). Each text is whole, never
  // put together from pieces, so that it can be translated as one.
  void say(Importance importance, const std::string& printed, const std::string& spoken);
  // A status that a recorded sentence of the level tree may tell too (the pause, the quit
  // prompt, a goal, a lost level): said only when `soundTells` is false, so that two voices
  // never tell one event; printed as say() prints.
  void sayUnlessSoundTells(Importance importance, const std::string& printed,
                           const std::string& spoken, bool soundTells);

  // Whether speech is still saying what it was given, by the estimate of its texts' length:
  // the game's own recorded sentences wait until then.
  bool talking() const;
  // Seconds until talking() ends; 0 when it has.
  double secondsToQuiet() const;

  // Prints and says when the sound output is lost and when it is back, one line each; call
  // once a pass, outside a level, whose hold for the lost sound has lines of its own.
  void followOutput(const audio::System& system);
  // Tells on stderr, in one line, a speech failure that came since the last call: no server,
  // a server that stopped answering or went away. Called by say and by each pass of play; a
  // game tells at most one.
  void checkSpeech();
  // Lets the last messages reach the server (a moment at most) and ends speech.
  void finish();

 private:
  using SteadyTime = std::chrono::steady_clock::time_point;

  speech::Speaker speaker_;
  bool outputLost_ = false;
  bool printSpoken_ = false;
  bool speechFailed_ = false;  // a problem was told: the speaker says nothing more
  // When what speech was given ends: the messages heard whole one after another, and the
  // answer, which a newer answer replaces.
  SteadyTime queuedEnd_{};
  SteadyTime answerEnd_{};

  void speak(Importance importance, const std::string& spoken);
};

// printf-style formatting into a string, for the texts that hold a number.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace game
