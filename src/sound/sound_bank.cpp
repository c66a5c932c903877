// Loading the sound bank and swapping in a level's own sounds.
#include "sound/sound_bank.h"

#include <algorithm>
#include <fstream>

#include "board/level_paths.h"
#include "console/console.h"
#include "sound/sound_list.h"

namespace sound {

namespace {

// Mode 14: the loop bits that the first play of every sound is created with; setMode then
// turns looping off, so each sound plays once.
constexpr int CreateMode = audio::ModeLoopNormal | audio::ModeLoopBidi | audio::Mode2D;
constexpr int PlayOnceMode = audio::ModeLoopOff;

std::string soundPath(int level, const std::string& root, const std::string& fileName) {
  return board::levelFolder(level, root) + "/" + fileName;
}

}  // namespace

int SoundBank::soundFor(const std::string& path, audio::System& system, SoundEntry& entry) {
  for (const auto& held : held_) {
    if (held.first == path) {
      entry.path = path;
      entry.sound = held.second.sound;
      entry.defaultFrequency = held.second.defaultFrequency;
      return audio::Ok;
    }
  }
  SoundEntry created;
  created.path = path;
  const int createResult = system.createSound(path, CreateMode, created.sound);
  // A file that opens but cannot be decoded ends the game with the engine's own error.
  if (createResult != audio::Ok) return createResult;
  created.sound.getDefaults(created.defaultFrequency);
  const int modeResult = created.sound.setMode(PlayOnceMode);
  held_.emplace_back(path, created);
  entry.path = path;
  entry.sound = created.sound;
  entry.defaultFrequency = created.defaultFrequency;
  return modeResult;
}

int SoundBank::loadSoundList(int level, audio::System& system, board::LoadStatus& status,
                             const std::string& root) {
  entries_.fill(SoundEntry{});
  levelZero_.fill(SoundEntry{});
  held_.clear();
  count_ = 0;

  const std::string listPath = board::soundListPath(root);
  std::ifstream list(listPath, std::ios::binary);
  if (!board::isReadableFile(listPath) || !list.is_open()) {
    console::write("ERROR");
    status = board::SoundListMissing;
    return audio::Ok;
  }

  const std::vector<std::string> names = readSoundList(list, slots::SoundBankCapacity);
  // Row numbers always equal line numbers: a missing file leaves its row without a sound.
  for (std::size_t row = 0; row < names.size(); ++row) {
    SoundEntry& entry = entries_[row];
    entry.fileName = names[row];
    const std::string path = soundPath(level, root, entry.fileName);
    if (!board::isReadableFile(path)) continue;
    const int result = soundFor(path, system, entry);
    if (result != audio::Ok) return result;
    ++count_;
  }
  std::copy_n(entries_.begin(), slots::LevelOverrideRows, levelZero_.begin());

  system.update();
  status = board::LoadOk;
  console::write("Fichier de son initialise\n");
  return audio::Ok;
}

int SoundBank::applyLevelOverrides(int level, audio::System& system, const std::string& root) {
  for (int row = 0; row < slots::LevelOverrideRows; ++row) {
    SoundEntry& entry = entries_[row];
    const std::string path = soundPath(level, root, entry.fileName);
    if (!board::isReadableFile(path)) continue;
    const int result = soundFor(path, system, entry);
    if (result != audio::Ok) return result;
  }
  system.update();
  return audio::Ok;
}

void SoundBank::restoreLevelZeroSounds() {
  std::copy_n(levelZero_.begin(), slots::LevelOverrideRows, entries_.begin());
}

int SoundBank::releaseSounds() {
  int firstFailure = audio::Ok;
  for (int row = 0; row < slots::ReleasedSoundRows; ++row) {
    // A row without a sound has nothing to release; a row sharing a sound released above
    // was emptied then.
    if (entries_[row].sound.empty()) continue;
    const std::string path = entries_[row].path;
    const int result = entries_[row].sound.release();
    if (firstFailure == audio::Ok && result != audio::Ok) firstFailure = result;
    forget(path);
  }
  return firstFailure;
}

void SoundBank::forget(const std::string& path) {
  // Every copy of a released handle is emptied, so that no row releases or reuses it again.
  for (SoundEntry& entry : entries_) {
    if (entry.path == path) entry.sound = audio::Sound{};
  }
  for (SoundEntry& entry : levelZero_) {
    if (entry.path == path) entry.sound = audio::Sound{};
  }
  held_.erase(std::remove_if(held_.begin(), held_.end(),
                             [&](const auto& held) { return held.first == path; }),
              held_.end());
}

}  // namespace sound
