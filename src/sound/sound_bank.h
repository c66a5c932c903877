// The sound bank: one row per sound slot with its file name, the path its sound came from,
// the sound and its default frequency; level folders may replace the first 50 rows.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "levels/load_status.h"
#include "sound/slot_plan.h"
#include "sound/sound_budget.h"

namespace sound {

// Where the file of a row lives for a level: "./Niveau/levelN/" + the row's list line, with
// `root` in front ("" for the working directory).
std::string rowPath(int level, const std::string& fileName, const std::string& root = "");
// Whether a level's own folder may replace the sound of this row (rows 0..49 only).
bool levelMayReplace(int row);

struct SoundEntry {
  std::string fileName;        // the list line of this row
  std::string path;            // where the row's current sound was created from; "" if none
  audio::Sound sound;          // empty while the row has no sound
  float defaultFrequency = 0;  // Hz, as the audio system reported it at creation
};

class SoundBank {
 public:
  // `budgetBytes`: most bytes of samples the sounds of one level may hold.
  explicit SoundBank(std::size_t budgetBytes = SoundMemoryBudgetBytes) : budget_(budgetBytes) {}

  // Reads the level-0 sound list under `root` (at most 65 lines) and creates a sound for
  // every listed file that is an ordinary file in the folder of `level`. Sets `status` to
  // LoadOk, or SoundListMissing (printing "ERROR") when the list is no ordinary file that
  // reads; prints "Fichier de son initialise\n" on success. Each listed name that gets no
  // sound has one line on stderr saying why. Returns the first failing audio result of
  // creating a found file or of its setMode, or ErrNoMemory when the sounds would hold more
  // than the budget (the caller ends the game with it and failureNote(); `status`
  // is then left as it was), else 0.
  // `listPath` is the sound list read, "" for the tree's own liste_son.txt under `root`.
  int loadSoundList(int level, audio::System& system, levels::LoadStatus& status,
                    const std::string& root = "", const std::string& listPath = "");

  // Replaces rows 0..49 by same-named ordinary files of the level's folder, where they
  // exist; a file that is there but not ordinary or not readable gets a line on stderr and
  // leaves its row alone. A file already held is reused, not decoded again. Before anything is
  // decoded, the sounds that only the replaced rows used are let go, but for the rows in
  // `sparedRows`, whose sounds may still be playing (releaseUnusedSounds takes them later).
  // Returns as loadSoundList does; the budget counts level 0's sounds and the sounds of the
  // rows as this level leaves them, not those that only the previous level used.
  int applyLevelOverrides(int level, audio::System& system, const std::string& root = "",
                          const std::vector<int>& sparedRows = {});
  // Gives rows that a level replaced their level-0 sounds back (no file is read again).
  void restoreLevelZeroSounds();
  // Releases every sound that no row uses now and that is not one of level 0's, such as the
  // sounds of the level before; call it once their last plays have ended. Returns the first
  // failing result of a release.
  int releaseUnusedSounds();

  const audio::Sound& sound(int slot) const { return entries_[slot].sound; }
  float defaultFrequency(int slot) const { return entries_[slot].defaultFrequency; }
  const SoundEntry& entry(int slot) const { return entries_[slot]; }
  int count() const { return count_; }

  // Releases the sounds of rows 0..31 in slot order; returns the first failing result.
  // Rows sharing one sound (the same file) release it once; rows without a sound are skipped.
  // Every row holding a released sound is left without one, also rows 32..64.
  int releaseSounds();

  // Number of sounds held, one per distinct path, and the bytes of samples they hold.
  int decodedSoundCount() const { return static_cast<int>(held_.size()); }
  std::size_t heldBytes() const;

  // One line naming the file behind the last failing result of loadSoundList or
  // applyLevelOverrides, and why when it is the budget; "" when the last call succeeded.
  const std::string& failureNote() const { return failureNote_; }

 private:
  struct HeldSound {
    std::string path;
    audio::Sound sound;
    float defaultFrequency = 0;
    std::size_t bytes = 0;
  };
  std::array<SoundEntry, slots::SoundBankCapacity> entries_;
  std::array<SoundEntry, slots::LevelOverrideRows> levelZero_;  // as loadSoundList set them
  int count_ = 0;
  // Every sound held, by path, so that a file is decoded once while some row may use it.
  std::vector<HeldSound> held_;
  std::string failureNote_;
  std::size_t budget_;

  // Gives `entry` the sound of `path`, decoding the file only if no sound of it is held.
  // `kept` lists the paths whose sounds count against the budget besides the new one.
  int soundFor(const std::string& path, audio::System& system, SoundEntry& entry,
               const std::vector<std::string>& kept);
  // Releases every held sound whose path is not in `kept`; rows still naming one are emptied.
  int releaseSoundsBut(const std::vector<std::string>& kept);
  // Drops every handle of a released sound.
  void forget(const std::string& path);
};

}  // namespace sound
