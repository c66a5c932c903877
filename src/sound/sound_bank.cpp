// Loading the sound bank, swapping in a level's own sounds and releasing those no level
// needs any more, within a memory budget.
#include "sound/sound_bank.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "console/console.h"
#include "i18n/translation.h"
#include "levels/level_paths.h"
#include "levels/ordinary_file.h"
#include "sound/sound_list.h"
#include "text/printable.h"

namespace sound {

namespace {

// Mode 14: the loop bits that the first play of every sound is created with; setMode then
// turns looping off, so each sound plays once.
constexpr int CreateMode = audio::ModeLoopNormal | audio::ModeLoopBidi | audio::Mode2D;
constexpr int PlayOnceMode = audio::ModeLoopOff;

// One line on stderr: the game's own lines on stdout stay as they are.
void warn(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

bool contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

}  // namespace

std::string rowPath(int level, const std::string& fileName, const std::string& root) {
  return levels::levelFolder(level, root) + "/" + fileName;
}

bool levelMayReplace(int row) { return row >= 0 && row < slots::LevelOverrideRows; }

std::size_t SoundBank::heldBytes() const {
  std::size_t total = 0;
  for (const HeldSound& held : held_) total += held.bytes;
  return total;
}

int SoundBank::soundFor(const std::string& path, audio::System& system, SoundEntry& entry,
                        const std::vector<std::string>& kept) {
  for (const HeldSound& held : held_) {
    if (held.path == path) {
      entry.path = path;
      entry.sound = held.sound;
      entry.defaultFrequency = held.defaultFrequency;
      return audio::Ok;
    }
  }
  HeldSound created;
  created.path = path;
  const int createResult = system.createSound(path, CreateMode, created.sound);
  // A file that opens but cannot be decoded ends the game with the engine's own error.
  if (createResult != audio::Ok) {
    failureNote_ = i18n::format(i18n::tr("Fichier : %s"), text::quoted(path).c_str());
    return createResult;
  }
  (void)created.sound.heldBytes(created.bytes);  // a sound just made: its handle is good
  BudgetCount count;
  count.add(path, created.bytes);
  for (const HeldSound& held : held_) {
    if (contains(kept, held.path)) count.add(held.path, held.bytes);
  }
  if (count.exceeds(budget_)) {
    (void)created.sound.release();  // just made, so it goes; the budget's error is the one told
    // TRANSLATORS: the file, then what the level's sounds would hold with it.
    failureNote_ = i18n::format(i18n::tr("Fichier : %s : avec lui, les sons du niveau %s"),
                                text::quoted(path).c_str(), count.excessText(budget_).c_str());
    return audio::ErrNoMemory;
  }
  (void)created.sound.getDefaults(created.defaultFrequency);  // a good handle, as above
  const int modeResult = created.sound.setMode(PlayOnceMode);
  if (modeResult != audio::Ok)
    failureNote_ = i18n::format(i18n::tr("Fichier : %s"), text::quoted(path).c_str());
  held_.push_back(created);
  entry.path = path;
  entry.sound = created.sound;
  entry.defaultFrequency = created.defaultFrequency;
  return modeResult;
}

int SoundBank::loadSoundList(int level, audio::System& system, levels::LoadStatus& status,
                             const std::string& root, const std::string& listPath) {
  entries_.fill(SoundEntry{});
  levelZero_.fill(SoundEntry{});
  held_.clear();
  count_ = 0;
  failureNote_.clear();

  levels::OrdinaryFile listFile(listPath.empty() ? levels::soundListPath(root) : listPath);
  std::string text;
  if (listFile.state() != levels::FileState::Readable ||
      !listFile.readPrefix(soundListReadBytes(slots::SoundBankCapacity), text)) {
    console::write("ERROR");
    status = levels::SoundListMissing;
    return audio::Ok;
  }
  std::istringstream in(text);
  const SoundListLines list = readSoundList(in, slots::SoundBankCapacity);
  if (list.tooLongLine >= 0) {
    // TRANSLATORS: the sound's number, the limit in bytes, then the start of the name.
    warn(i18n::format(i18n::tr("Son %d ignoré : nom de plus de %zu octets %s, la suite de "
                               "liste_son.txt n'est pas lue"),
                      static_cast<int>(list.tooLongLine),
                      static_cast<size_t>(SoundListLineByteLimit),
                      text::quoted(list.tooLongStart + "...").c_str()));
  }

  std::vector<std::string> kept;  // every sound of level 0 counts against the budget
  // Row numbers always equal line numbers: a missing file leaves its row without a sound.
  for (std::size_t row = 0; row < list.names.size(); ++row) {
    SoundEntry& entry = entries_[row];
    entry.fileName = list.names[row];
    if (entry.fileName.empty()) continue;
    const std::string path = rowPath(level, entry.fileName, root);
    levels::OrdinaryFile file(path);
    if (file.state() != levels::FileState::Readable) {
      if (static_cast<int>(row) != list.tooLongLine) {
        // TRANSLATORS: the sound's number, its file, then why the file is not read.
        warn(i18n::format(i18n::tr("Son %d ignoré : %s %s"), static_cast<int>(row),
                          text::quoted(path).c_str(),
                          levels::fileProblem(file.state(), file.error()).c_str()));
      }
      continue;
    }
    const int result = soundFor(path, system, entry, kept);
    if (result != audio::Ok) return result;
    kept.push_back(path);
    ++count_;
  }
  std::copy_n(entries_.begin(), slots::LevelOverrideRows, levelZero_.begin());

  (void)system.update();  // a pass after the loading; the system was initialised by the caller
  status = levels::LoadOk;
  console::write(i18n::tr("Fichier de son initialise\n"));
  return audio::Ok;
}

int SoundBank::applyLevelOverrides(int level, audio::System& system, const std::string& root,
                                   const std::vector<int>& sparedRows) {
  failureNote_.clear();
  // First where each row's sound will come from, so that the budget counts what this level
  // keeps: level 0's sounds and the rows as they will be.
  std::array<std::string, slots::LevelOverrideRows> replacement;
  std::vector<std::string> kept;
  for (const SoundEntry& entry : levelZero_) kept.push_back(entry.path);
  for (int row = 0; row < slots::SoundBankCapacity; ++row) {
    const SoundEntry& entry = entries_[row];
    if (levelMayReplace(row) && !entry.fileName.empty()) {
      const std::string path = rowPath(level, entry.fileName, root);
      levels::OrdinaryFile file(path);
      if (file.state() == levels::FileState::Readable) {
        replacement[row] = path;
        kept.push_back(path);
        continue;
      }
      // A level that does not replace a row simply has no such file; anything else is worth
      // a word, since the level's author meant it as a sound.
      if (file.state() != levels::FileState::Missing) {
        // TRANSLATORS: the level, the sound's number, its file, then why it is not read.
        warn(i18n::format(i18n::tr("Niveau %s : son %d non remplacé : %s %s"),
                          levels::levelText(level).c_str(), static_cast<int>(row),
                          text::quoted(path).c_str(),
                          levels::fileProblem(file.state(), file.error()).c_str()));
      }
    }
    kept.push_back(entry.path);
  }
  // Memory comes back before more is taken, so that a level's start never holds the sounds
  // of two levels.
  std::vector<std::string> spared = kept;
  for (int row : sparedRows) spared.push_back(entries_[row].path);
  const int released = releaseSoundsBut(spared);
  if (released != audio::Ok) return released;
  for (int row = 0; row < slots::LevelOverrideRows; ++row) {
    if (replacement[row].empty()) continue;
    const int result = soundFor(replacement[row], system, entries_[row], kept);
    if (result != audio::Ok) return result;
  }
  (void)system.update();  // as after the first loading
  return audio::Ok;
}

void SoundBank::restoreLevelZeroSounds() {
  std::copy_n(levelZero_.begin(), slots::LevelOverrideRows, entries_.begin());
}

int SoundBank::releaseUnusedSounds() {
  std::vector<std::string> used;
  for (const SoundEntry& entry : entries_) used.push_back(entry.path);
  for (const SoundEntry& entry : levelZero_) used.push_back(entry.path);
  return releaseSoundsBut(used);
}

int SoundBank::releaseSoundsBut(const std::vector<std::string>& kept) {
  int firstFailure = audio::Ok;
  for (std::size_t i = 0; i < held_.size();) {
    if (contains(kept, held_[i].path)) {
      ++i;
      continue;
    }
    const std::string path = held_[i].path;
    const int result = held_[i].sound.release();
    if (firstFailure == audio::Ok && result != audio::Ok) firstFailure = result;
    forget(path);
  }
  return firstFailure;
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
                             [&](const HeldSound& held) { return held.path == path; }),
              held_.end());
}

}  // namespace sound
