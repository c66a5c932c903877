// The player's two volumes, the whole game and the timer against the cues, in decibels: the
// steps the keys move them by, their lines, and the small file of the state folder that keeps
// them for the next game.
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "cues/mix_settings.h"
#include "game/state_folder.h"

namespace game {

constexpr int VolumeStepDb = 3;
constexpr int LowestVolumeDb = -30;
constexpr int HighestVolumeDb = 6;
constexpr const char* VolumeFileName = "volumes.txt";

enum class VolumeKind { Game, Timer };

struct VolumeLevels {
  int gameDb = 0;   // LowestVolumeDb .. HighestVolumeDb; 0 plays the sounds as they are
  int timerDb = 0;  // the timer's, on top of the game's
};

// `db` moved by `steps` steps of VolumeStepDb (negative: softer), kept within the range.
int steppedVolume(int db, int steps);
// The level of `kind`, and the same level set.
int volumeOf(const VolumeLevels& levels, VolumeKind kind);
void setVolume(VolumeLevels& levels, VolumeKind kind, int db);

// The mix settings of these levels.
cues::MixSettings mixOf(const VolumeLevels& levels, bool mono);

// The line that tells a level: "Volume du jeu : -3 dB", "Volume de la minuterie : +6 dB
// (au plus fort)".
std::string volumeLine(VolumeKind kind, int db);

// A level as the command line or the file gives it: a whole number of decibels, signed or not,
// within the range. False, leaving `db` alone, otherwise.
bool parseVolumeDb(const std::string& text, int& db);

std::string volumeFileText(const VolumeLevels& levels);
// Sets each level of `levels` whose line reads as volumeFileText writes it; a line that does
// not costs only itself, and a file that does not start as volumeFileText's gives nothing.
// False when some line did not read.
bool parseVolumeFile(const std::string& text, VolumeLevels& levels);

// Reads folder + "/" + VolumeFileName into `levels`, as parseVolumeFile does; false (levels
// left alone) when it is missing, not ordinary, unreadable or not one this program wrote.
bool readVolumeFile(const std::string& folder, VolumeLevels& levels);

enum class VolumeSave { Saved, Busy, Failed };
// Makes the state folder as makeStateFolder does, then, under its lock, replaces the file by a
// complete new one (a temporary file, renamed), removing temporary files that a killed save left.
// Busy when another process keeps the folder locked past `patience`.
VolumeSave saveVolumeFile(const StateFolder& folder, const VolumeLevels& levels,
                          std::chrono::milliseconds patience = std::chrono::seconds(1));

// The game's side of it: the levels kept from the last game, and each change kept at once. A
// save that fails costs one line on stderr for the whole run; a folder locked by another
// process, one line, and the levels are saved at a later change or when the game ends.
class VolumeStore {
 public:
  // Keeps nothing and says nothing (a game run by tests of its parts).
  VolumeStore() = default;
  // An empty folder's path keeps nothing.
  explicit VolumeStore(StateFolder folder) : folder_(std::move(folder)), enabled_(true) {}

  // The kept levels into `levels`; false, leaving them alone, when none can be read.
  bool load(VolumeLevels& levels) const;
  void save(const VolumeLevels& levels);
  // The levels left for later, tried once more for a while: the game ends. A line tells that
  // they could not be saved.
  void finish();

 private:
  VolumeSave trySave(std::chrono::milliseconds patience);
  void warn(const char* format) const;

  StateFolder folder_;
  VolumeLevels waiting_;
  bool enabled_ = false;
  bool saveFailed_ = false;
  bool busy_ = false;  // the folder was found locked, and waiting_ is not saved yet
};

}  // namespace game
