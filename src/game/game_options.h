// What the command line changes in a run of the game. The defaults are the game as it plays
// from a folder that holds Niveau/.
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct GameOptions {
  std::string levelRoot;  // put in front of "./Niveau/...": "" is the working folder
  // The sound list read in place of the tree's own liste_son.txt, "" for that one: the
  // installed pack's English list for a game that speaks English.
  std::string soundListPath;
  // The line that names the places looked at for a level tree, when none was found; printed
  // on stderr after the missing sound list's message. Empty when a tree was found.
  std::string levelsNotFound;
  int firstLevel = 0;  // 0..levels::HighestLevel; a lost level goes back to it
  bool playIntro = true;
  bool printBoard = true;    // the board after every move
  bool speech = false;       // the status said through speech-dispatcher too
  bool printSpoken = false;  // every status said with speech printed too, speech or not
  // False without the clock: the timer is not played and never ends a level, and no level
  // reached is recorded as progress.
  bool timed = true;
  bool endless = false;       // generated mazes in place of the level tree's maps
  std::uint64_t runSeed = 0;  // the endless run's seed
  bool mono = false;          // both ears hear the same mix
  bool gallery = false;       // every cue, one after another, in place of the levels
};

}  // namespace game
