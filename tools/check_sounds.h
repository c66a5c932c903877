// The level checker's look at the sounds: the level-0 sound list and every file it names,
// and the files of a level folder that replace them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "tools/check_budget.h"
#include "tools/level_check.h"

namespace check {

constexpr double NoTimer = -1;  // seconds of a timer sound that is missing or does not decode

// Creates each sound as the game would, to learn whether it decodes and how many bytes it
// holds, and lets it go at once. Hard links to one file are decoded once, though the game
// holds one sound per path.
class SoundMeter {
 public:
  SoundMeter();
  // An audio result for the file, and the bytes its sound holds (0 when no mixer could be
  // set up: the file is then only decoded).
  int measure(const std::string& path, std::size_t& bytes);
  // True the first time it is asked for `path`: a sound's rate is told once, however many
  // lists name it.
  bool firstLowRate(const std::string& path) { return lowRates_.insert(path).second; }

 private:
  audio::System system_;
  bool ready_ = false;
  std::map<std::pair<dev_t, ino_t>, std::pair<int, std::size_t>> files_;
  std::set<std::string> lowRates_;
};

// What the level-0 list gives the game.
struct SoundList {
  std::vector<std::string> names;
  double timerSeconds = NoTimer;             // length of the level-0 timer sound, when it decodes
  std::map<std::string, std::size_t> bytes;  // bytes held by each sound that decodes, by path
};

// Reads and checks the list and every file it names; findings go to level 0. Nothing when
// the list itself cannot be read. `listName` is the list in level 0's folder: liste_son.txt,
// or a language's own ("liste_son.en.txt").
std::optional<SoundList> checkSoundList(const std::string& root, SoundMeter& meter,
                                        std::vector<Finding>& findings,
                                        const std::string& listName);

// Checks the files of a level folder that replace level-0 sounds; a new timer length is
// returned when the level replaces the timer sound with a file that decodes, else NoTimer.
double checkOverrides(const std::string& root, int level, SoundList& list, SoundMeter& meter,
                      HeldPaths& held, std::vector<Finding>& findings);

}  // namespace check
