// The player's progress between runs: the highest level reached in each level tree and in each
// endless run, in a small file of the user's state folder that every save replaces whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "game/state_folder.h"

namespace game {

constexpr const char* ProgressFileName = "progression.txt";
// Beside the progress file: the last file found damaged, as it was, before it was rewritten.
constexpr const char* DamagedCopyName = "progression.txt.illisible";
constexpr int NoLevel = -1;

struct Progress {
  int packLevel = NoLevel;  // highest level reached in the default levels (no --niveaux)
  std::map<std::string, int> treeLevels;    // a --niveaux folder's real path -> highest level
  std::map<std::uint64_t, int> seedLevels;  // endless run seed -> highest level reached
  // The seed of the endless run played last; none in a file of an older game.
  std::optional<std::uint64_t> lastSeed;

  // Keeps, for the default levels, every tree and every seed, the higher level of the two;
  // the last seed is the other's when it has one.
  void merge(const Progress& other);
};

enum ProgressStatus : int {
  ProgressOk = 0,
  ProgressMissing = 1,     // no file yet
  ProgressUnreadable = 2,  // the file or its folder cannot be read
  ProgressCorrupt = 3,     // some lines, or the whole file, are not ones this program wrote
  ProgressUnwritable = 4,  // the folder or the file cannot be written
  ProgressBusy = 5,        // another process kept the folder locked past the patience given
};

std::string progressText(const Progress& progress);
// Reads into `progress` (emptied first) every line that reads as progressText writes it; a
// line that does not costs only itself. False when some line did not read, or the text is
// not a progress file at all (then `progress` stays empty). A last line without its line
// feed was cut short and does not read.
bool parseProgress(const std::string& text, Progress& progress);

// Reads folder + "/" + ProgressFileName; with ProgressCorrupt, `progress` holds the lines
// that read well.
ProgressStatus readProgress(const std::string& folder, Progress& progress);
// Creates the folder if needed, but never `home` nor a folder above it; then, under a lock on
// the folder, merges `progress` into what the file holds and replaces the file by a complete
// new one (a temporary file, renamed), removing temporary files that a killed save left.
// A damaged file is first kept as DamagedCopyName; when that fails, nothing is written.
// `found` tells what reading the file before gave. A lock held elsewhere for longer than
// `patience` leaves the file as it is: ProgressBusy.
ProgressStatus saveProgress(const std::string& folder, const Progress& progress,
                            ProgressStatus& found, const std::string& home = "",
                            std::chrono::milliseconds patience = std::chrono::seconds(1));

// The level --continuer starts at: the highest level at or below `saved` for which `hasMap`
// is true; 0 when there is none.
int continueLevel(int saved, const std::function<bool(int)>& hasMap);

// The game's side of it: reads what --continuer needs and records each level as it is
// reached. A file that gives nothing, or gives only part, costs one line on stderr; a save
// that fails, one line for the whole run. A folder locked by another process costs one line,
// and the save is tried again at the next one and when the game ends.
class ProgressStore {
 public:
  // Records nothing and says nothing (a game run by tests of its parts).
  ProgressStore() = default;
  // "" (no state folder found) records nothing and says so at the first level. `home` is
  // never created, nor any folder above it.
  explicit ProgressStore(std::string folder, std::string home = "")
      : folder_(std::move(folder)), home_(std::move(home)), enabled_(true) {}
  explicit ProgressStore(const StateFolder& folder) : ProgressStore(folder.path, folder.home) {}

  // The level tree played: "" for the default levels, else the real path of the --niveaux
  // folder. The levels read and recorded below are that tree's.
  void playTree(std::string realPath) { tree_ = std::move(realPath); }

  // The level to continue from: the highest reached, or 0 when nothing can be read.
  int continuePackLevel();
  int continueSeedLevel(std::uint64_t seed);
  // The endless run to go on with when no seed is given: the last seed played and the highest
  // level reached with it. False when the file names no last seed; `saved` then holds every
  // seed it keeps, with its highest level.
  bool continueLastSeed(std::uint64_t& seed, int& level, std::map<std::uint64_t, int>& saved);
  void recordPackLevel(int level);
  void recordSeedLevel(std::uint64_t seed, int level);
  // The save left for later, tried once more for a while: the game ends. A line tells that it
  // could not be made.
  void finish();

 private:
  // Reads the file for --continuer; tells why when it gives nothing, or only part.
  Progress readForContinue();
  void tellRead(ProgressStatus status);
  void save(const Progress& reached, std::chrono::milliseconds patience);
  // One line on stderr; `format` holds one %s, the folder.
  void warn(const char* format) const;
  // The line for a file that gives nothing, or only part, once.
  void tellUnread(ProgressStatus status);
  int treeLevel(const Progress& progress) const;

  std::string folder_;
  std::string home_;
  std::string tree_;
  Progress saved_;    // what this run has saved, so that a level already saved is not saved again
  Progress waiting_;  // what a locked folder kept from being saved yet
  bool enabled_ = false;
  bool busyToldOf_ = false;  // a locked folder has had its line
  bool readToldOf_ = false;  // a file that gives nothing has had its line
  bool saveFailed_ = false;
};

}  // namespace game
