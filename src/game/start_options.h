// The game's options in one table: each option declared, checked and read by one function, so
// that its value is parsed once, into what the start of the game asks for.
#pragma once

#include <array>
#include <string>

#include "cli/command_line.h"
#include "game/game_options.h"
#include "game/volume_levels.h"

namespace game {

// The rows of the option table, in the order the help lists them.
enum class StartOption {
  LevelsFolder,
  Level,
  NoIntro,
  NoClock,
  NoBoard,
  Speech,
  Verbose,
  Endless,
  Continue,
  Volume,
  TimerVolume,
  Mono,
  Gallery,
};
constexpr int StartOptionCount = static_cast<int>(StartOption::Gallery) + 1;

// What the command line and the settings file ask of the start, before the level tree, the
// progress and the kept volumes have their say.
struct StartChoices {
  GameOptions options;
  VolumeLevels volumes;      // as given; a level not given is the kept one, else 0 dB
  bool levelGiven = false;   // --niveau
  bool volumeGiven = false;  // --volume
  bool timerVolumeGiven = false;
  bool seedGiven = false;   // --aleatoire with its GRAINE
  bool continuing = false;  // --continuer
  bool levelsFolderGiven = false;
  std::string levelsFolder;  // --niveaux, as given
};

// The game's command line with the id of each row of the table.
struct StartCommandLine {
  cli::CommandLine line;
  std::array<int, StartOptionCount> ids{};

  int id(StartOption option) const { return ids[static_cast<size_t>(option)]; }
};

// Declares every option of the table, --langue last.
StartCommandLine declareStartOptions();

// Reads every option `args` gives into `choices`, each parsed once; returns the first problem
// ("--niveau attend ..."), or "" when there is none.
std::string readStartOptions(const StartCommandLine& start, const cli::ParseResult& args,
                             StartChoices& choices);

}  // namespace game
