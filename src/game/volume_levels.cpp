/*
 * Turns volume levels in decibels into mixer gains, printable lines and a small text file, and
 * keeps that file up to date. VolumeStore sits on top: load fills the levels from the file, save
 * tries to write a change, and finish makes a last attempt for one that a locked folder held back.
 * Its state decides what happens next: waiting_ holds the newest levels, busy_ says they are not
 * written yet, and saveFailed_ ends further saving. finish has to be called when the game ends, or
 * a waiting change is lost.
 */
#include "game/volume_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/state_folder.h"
#include "i18n/translation.h"
#include "levels/ordinary_file.h"
#include "levels/written_file.h"

namespace game {

namespace {

constexpr const char* Header = "dedale-volumes 1";
constexpr const char* GameKey = "jeu";
constexpr const char* TimerKey = "minuterie";
constexpr std::size_t MaxFileBytes = 256;  // a file this program writes holds some 30 bytes
constexpr double DecibelsPerTenfold = 20.0;
constexpr int LongestNumber = 4;  // a sign and up to three digits
constexpr const char* SaveFailedNote =
    i18n::trLater("Attention : les volumes ne peuvent pas être gardés dans %s ; le jeu continue.");
constexpr const char* BusyNote = i18n::trLater(
    "Attention : le dossier %s est verrouillé par un autre programme ; les volumes seront "
    "gardés plus tard.");
constexpr const char* LostNote = i18n::trLater(
    "Attention : le dossier %s est resté verrouillé par un autre programme ; les derniers "
    "volumes ne sont pas gardés.");

// Whole texts, one per kind and place in the range, so that each line reads as a whole.
constexpr const char* GameLine = i18n::trLater("Volume du jeu : %s dB");
constexpr const char* GameLoudestLine = i18n::trLater("Volume du jeu : %s dB (au plus fort)");
constexpr const char* GameSoftestLine = i18n::trLater("Volume du jeu : %s dB (au plus faible)");
constexpr const char* TimerLine = i18n::trLater("Volume de la minuterie : %s dB");
constexpr const char* TimerLoudestLine =
    i18n::trLater("Volume de la minuterie : %s dB (au plus fort)");
constexpr const char* TimerSoftestLine =
    i18n::trLater("Volume de la minuterie : %s dB (au plus faible)");

// Decibels of amplitude: 0 gives 1.0, -20 gives 0.1 and 6 gives about 2.0.
float gainOfDb(int db) {
  return static_cast<float>(std::pow(10.0, static_cast<double>(db) / DecibelsPerTenfold));
}

std::string signedText(int db) { return db > 0 ? "+" + std::to_string(db) : std::to_string(db); }

}  // namespace

int steppedVolume(int db, int steps) {
  // The clamp comes after the step, so a level near the end stops at the limit: with the 3 dB step
  // named in the help, 5 plus one step is 8 and becomes 6.
  return std::clamp(db + steps * VolumeStepDb, LowestVolumeDb, HighestVolumeDb);
}

int volumeOf(const VolumeLevels& levels, VolumeKind kind) {
  return kind == VolumeKind::Game ? levels.gameDb : levels.timerDb;
}

void setVolume(VolumeLevels& levels, VolumeKind kind, int db) {
  (kind == VolumeKind::Game ? levels.gameDb : levels.timerDb) = db;
}

cues::MixSettings mixOf(const VolumeLevels& levels, bool mono) {
  cues::MixSettings mix;
  mix.gameGain = gainOfDb(levels.gameDb);
  mix.timerGain = gainOfDb(levels.timerDb);
  mix.mono = mono;
  return mix;
}

std::string volumeLine(VolumeKind kind, int db) {
  const bool game = kind == VolumeKind::Game;
  const char* format = game ? GameLine : TimerLine;
  if (db >= HighestVolumeDb) format = game ? GameLoudestLine : TimerLoudestLine;
  if (db <= LowestVolumeDb) format = game ? GameSoftestLine : TimerSoftestLine;
  format = i18n::tr(format);
  char line[96];
  // The format must hold exactly one %s, translations included. snprintf cuts a line longer than
  // the buffer instead of running past it.
  std::snprintf(line, sizeof line, format, signedText(db).c_str());
  return line;
}

bool parseVolumeDb(const std::string& text, int& db) {
  // The length limit also keeps atoi below from overflowing: at most four characters, as in -30 or
  // +6, reach it.
  if (text.empty() || text.size() > LongestNumber) return false;
  std::size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (digits == text.size()) return false;
  for (std::size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  if (text[digits] == '0' && text.size() > digits + 1) return false;  // as written: no "06"
  const int value = std::atoi(text.c_str());
  if (value < LowestVolumeDb || value > HighestVolumeDb) return false;
  db = value;
  return true;
}

std::string volumeFileText(const VolumeLevels& levels) {
  return std::string(Header) + "\n" + GameKey + " " + std::to_string(levels.gameDb) + "\n" +
         TimerKey + " " + std::to_string(levels.timerDb) + "\n";
}

// A bad line only turns the result false, and the other lines still count; with a repeated key the
// last valid one wins. Levels set before a cut-off line stay set even though false is returned.
bool parseVolumeFile(const std::string& text, VolumeLevels& levels) {
  const std::string header = std::string(Header) + "\n";
  if (text.compare(0, header.size(), header) != 0) return false;
  bool whole = true;
  for (std::size_t start = header.size(); start < text.size();) {
    const std::size_t end = text.find('\n', start);
    // A last line without its line feed was cut short: "jeu -3" may have been "jeu -30".
    if (end == std::string::npos) return false;
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    int* level = key == GameKey ? &levels.gameDb : key == TimerKey ? &levels.timerDb : nullptr;
    if (level == nullptr || space == std::string::npos ||
        !parseVolumeDb(line.substr(space + 1), *level)) {
      whole = false;
    }
  }
  return whole;
}

bool readVolumeFile(const std::string& folder, VolumeLevels& levels) {
  if (folder.empty()) return false;
  levels::OrdinaryFile file(folder + "/" + VolumeFileName);
  std::string text;
  // One byte more than the limit is read, so a file of exactly 256 bytes passes and a longer one
  // shows itself by its size.
  if (file.state() != levels::FileState::Readable || !file.readPrefix(MaxFileBytes + 1, text)) {
    return false;
  }
  // A file of another program, or too long to be ours, gives nothing; a damaged line of ours
  // costs only itself.
  if (text.size() > MaxFileBytes || text.compare(0, std::strlen(Header), Header) != 0) {
    return false;
  }
  // The result is not needed: a level whose line is damaged keeps what the caller had put there,
  // and the rest of the file is still used.
  parseVolumeFile(text, levels);
  return true;
}

VolumeSave saveVolumeFile(const StateFolder& folder, const VolumeLevels& levels,
                          std::chrono::milliseconds patience) {
  if (!makeStateFolder(folder)) return VolumeSave::Failed;
  // The lock lives in a local object until the return, so the replacement happens under it. Busy
  // is reported apart from Failed because the store tries again only after Busy.
  const levels::FolderLock lock(folder.path, patience);
  if (lock.state() == levels::LockState::Busy) return VolumeSave::Busy;
  // A lost volume costs little: the file is not forced to the disk before its rename.
  levels::Replacement how;
  how.mode = StateFileMode;
  how.synced = false;
  return lock.replace(VolumeFileName, volumeFileText(levels), how) == 0 ? VolumeSave::Saved
                                                                        : VolumeSave::Failed;
}

bool VolumeStore::load(VolumeLevels& levels) const {
  return enabled_ && readVolumeFile(folder_.path, levels);
}

void VolumeStore::save(const VolumeLevels& levels) {
  if (!enabled_ || saveFailed_) return;
  waiting_ = levels;
  // Once the folder was found locked, a change does not wait for it again until the end.
  if (trySave(busy_ ? RetryPatience : SavePatience) != VolumeSave::Busy || busy_) return;
  // Reached only when the folder was not already known to be locked, so the note appears once per
  // stretch of being locked and not at each volume key.
  busy_ = true;
  warn(BusyNote);
}

void VolumeStore::finish() {
  if (!busy_) return;
  if (trySave(LastSavePatience) == VolumeSave::Busy) warn(LostNote);
}

// An outcome other than Busy settles the waiting levels and clears busy_. A failure also sets
// saveFailed_, which stops later saves, so its note is printed only once.
VolumeSave VolumeStore::trySave(std::chrono::milliseconds patience) {
  const VolumeSave saved = saveVolumeFile(folder_, waiting_, patience);
  if (saved == VolumeSave::Busy) return saved;
  busy_ = false;
  if (saved == VolumeSave::Failed) {
    saveFailed_ = true;
    warn(SaveFailedNote);
  }
  return saved;
}

void VolumeStore::warn(const char* format) const {
  std::fprintf(stderr, i18n::tr(format), shownStateFolder(folder_.path).c_str());
  std::fputc('\n', stderr);
}

}  // namespace game
