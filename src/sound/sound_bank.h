// The sound bank: one row per sound slot with its file name, the path its sound came from,
// the sound and its default frequency; level folders may replace the first 50 rows.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "board/map_file.h"
#include "sound/slot_plan.h"

namespace sound {

struct SoundEntry {
  std::string fileName;        // the list line of this row
  std::string path;            // where the row's current sound was created from; "" if none
  audio::Sound sound;          // empty while the row has no sound
  float defaultFrequency = 0;  // Hz, as the audio system reported it at creation
};

class SoundBank {
 public:
  // Reads the level-0 sound list under `root` (at most 65 lines) and creates a sound for
  // every listed file that exists in the folder of `level`. Sets `status` to LoadOk, or
  // SoundListMissing (printing "ERROR"); prints "Fichier de son initialise\n" on success.
  // Returns the first failing audio result of creating a found file or of its setMode (the
  // caller ends the game with it; `status` is then left as it was), else 0.
  int loadSoundList(int level, audio::System& system, board::LoadStatus& status,
                    const std::string& root = "");

  // Replaces rows 0..49 by same-named files of the level's folder, where they exist. A file
  // already held is reused, not decoded again. Returns the first failing result of creating
  // a found file or of its setMode, else 0.
  int applyLevelOverrides(int level, audio::System& system, const std::string& root = "");
  // Gives rows that a level replaced their level-0 sounds back (no file is read again).
  void restoreLevelZeroSounds();

  const audio::Sound& sound(int slot) const { return entries_[slot].sound; }
  float defaultFrequency(int slot) const { return entries_[slot].defaultFrequency; }
  const SoundEntry& entry(int slot) const { return entries_[slot]; }
  int count() const { return count_; }

  // Releases the sounds of rows 0..31 in slot order; returns the first failing result.
  // Rows sharing one sound (the same file) release it once; rows without a sound are skipped.
  // Every row holding a released sound is left without one, also rows 32..64.
  int releaseSounds();

  // Number of sounds decoded so far, one per distinct path.
  int decodedSoundCount() const { return static_cast<int>(held_.size()); }

 private:
  std::array<SoundEntry, slots::SoundBankCapacity> entries_;
  std::array<SoundEntry, slots::LevelOverrideRows> levelZero_;  // as loadSoundList set them
  int count_ = 0;
  // Every decoded sound by path, so that a file is decoded once per run.
  std::vector<std::pair<std::string, SoundEntry>> held_;

  // Gives `entry` the sound of `path`, decoding the file only if no sound of it is held.
  int soundFor(const std::string& path, audio::System& system, SoundEntry& entry);
  // Drops every handle of a released sound.
  void forget(const std::string& path);
};

}  // namespace sound
