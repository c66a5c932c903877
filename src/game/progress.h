// The player's progress between runs: the highest level reached in the pack and in each endless
// run, in a small file of the user's state folder that every save replaces whole.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace game {

constexpr const char* ProgressFileName = "progression.txt";
constexpr int NoLevel = -1;

struct Progress {
  int packLevel = NoLevel;                  // highest level reached in the level pack
  std::map<std::uint64_t, int> seedLevels;  // endless run seed -> highest level reached

  // Keeps, for the pack and every seed, the higher level of the two.
  void merge(const Progress& other);
};

enum ProgressStatus : int {
  ProgressOk = 0,
  ProgressMissing = 1,     // no file yet
  ProgressUnreadable = 2,  // the file or its folder cannot be read
  ProgressCorrupt = 3,     // the file is not one this program wrote
  ProgressUnwritable = 4,  // the folder or the file cannot be written
};

// "$XDG_STATE_HOME/dedale" when that is an absolute path, else "$HOME/.local/state/dedale";
// "" when neither is usable. Either pointer may be null.
std::string progressFolder(const char* xdgStateHome, const char* home);

std::string progressText(const Progress& progress);
// False, leaving `progress` alone, for any text progressText cannot have written.
bool parseProgress(const std::string& text, Progress& progress);

// Reads folder + "/" + ProgressFileName.
ProgressStatus readProgress(const std::string& folder, Progress& progress);
// Creates the folder if needed, then, under a lock on the folder, merges `progress` into what
// the file holds and replaces the file by a complete new one (a temporary file, renamed).
// `found` tells what reading the file before gave (a corrupt one is replaced).
ProgressStatus saveProgress(const std::string& folder, const Progress& progress,
                            ProgressStatus& found);

// The game's side of it: reads what --continuer needs and records each level as it is
// reached. A file that gives nothing costs one line on stderr; a save that fails, one line
// for the whole run.
class ProgressStore {
 public:
  // Records nothing and says nothing (a game run by tests of its parts).
  ProgressStore() = default;
  // "" (no state folder found) records nothing and says so at the first level.
  explicit ProgressStore(std::string folder) : folder_(std::move(folder)), enabled_(true) {}

  // The level to continue from: the highest reached, or 0 when nothing can be read.
  int continuePackLevel();
  int continueSeedLevel(std::uint64_t seed);
  void recordPackLevel(int level);
  void recordSeedLevel(std::uint64_t seed, int level);

 private:
  // Reads the file for --continuer; tells why when it gives nothing.
  Progress readForContinue();
  void save(const Progress& reached);
  // One line on stderr; `format` holds one %s, the folder.
  void warn(const char* format) const;
  // The line for a file that gives nothing, once.
  void tellUnread(ProgressStatus status);

  std::string folder_;
  Progress saved_;  // what this run has saved, so that a level already saved is not saved again
  bool enabled_ = false;
  bool readToldOf_ = false;  // a file that gives nothing has had its line
  bool saveFailed_ = false;
};

}  // namespace game
