// Reading, merging and saving the progress file, under a lock and by an atomic rename.
#include "game/progress.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <sstream>

#include "cli/command_line.h"
#include "game/state_folder.h"
#include "i18n/translation.h"
#include "levels/ordinary_file.h"
#include "levels/written_file.h"

namespace game {

namespace {

constexpr const char* Header = "dedale-progression 1";
constexpr const char* PackKey = "niveaux";
constexpr const char* TreeKey = "dossier";
constexpr const char* SeedKey = "graine";
constexpr const char* LastSeedKey = "derniere-graine";
// A file this program writes holds a few bytes a seed; anything much larger is not ours, and
// reading it whole would cost for nothing.
constexpr std::size_t MaxProgressBytes = 1 << 20;
constexpr int MaxLevel = 1000000000;

bool parseLevel(const std::string& text, int& level) {
  unsigned long long value = 0;
  if (!cli::parseWholeNumber(text, MaxLevel, value)) return false;
  level = static_cast<int>(value);
  return true;
}

bool parseSeed(const std::string& text, std::uint64_t& seed) {
  unsigned long long value = 0;
  if (!cli::parseWholeNumber(text, std::numeric_limits<std::uint64_t>::max(), value)) return false;
  seed = value;
  return true;
}

// A folder's path on one line of the file: control bytes and the backslash as "\xHH".
std::string escapedPath(const std::string& path) {
  std::string out;
  for (const char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '\\') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

bool unescapedPath(const std::string& text, std::string& path) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    const std::string hex = text.substr(i + 1, 3);
    if (hex.size() != 3 || hex[0] != 'x' || !std::isxdigit(static_cast<unsigned char>(hex[1])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[2]))) {
      return false;
    }
    out += static_cast<char>(std::stoi(hex.substr(1), nullptr, 16));
    i += 3;
  }
  if (out.empty() || out[0] != '/') return false;
  path = out;
  return true;
}

void keepHigher(int& kept, int level) {
  if (level > kept) kept = level;
}

// One line of the file, as progressText writes it, into `parsed`.
bool parseLine(const std::string& line, Progress& parsed) {
  if (line.compare(0, std::string(TreeKey).size() + 1, std::string(TreeKey) + " ") == 0) {
    // "dossier LEVEL PATH": the path is the rest of the line, spaces and all.
    const std::size_t levelStart = std::string(TreeKey).size() + 1;
    const std::size_t space = line.find(' ', levelStart);
    int level = 0;
    std::string path;
    if (space == std::string::npos ||
        !parseLevel(line.substr(levelStart, space - levelStart), level) ||
        !unescapedPath(line.substr(space + 1), path)) {
      return false;
    }
    auto found = parsed.treeLevels.emplace(path, level);
    if (!found.second) keepHigher(found.first->second, level);
    return true;
  }
  std::istringstream words(line);
  std::string key, first, second, extra;
  words >> key >> first >> second >> extra;
  if (!extra.empty()) return false;
  // Words are single-spaced, as written.
  if (line != key + " " + first + (second.empty() ? "" : " " + second)) return false;
  if (key == PackKey && second.empty()) {
    int level = 0;
    if (!parseLevel(first, level)) return false;
    keepHigher(parsed.packLevel, level);
    return true;
  }
  if (key == LastSeedKey && second.empty()) {
    std::uint64_t seed = 0;
    if (!parseSeed(first, seed)) return false;
    parsed.lastSeed = seed;
    return true;
  }
  if (key == SeedKey) {
    std::uint64_t seed = 0;
    int level = 0;
    if (!parseSeed(first, seed) || !parseLevel(second, level)) return false;
    auto found = parsed.seedLevels.emplace(seed, level);
    if (!found.second) keepHigher(found.first->second, level);
    return true;
  }
  return false;
}

std::string filePath(const std::string& folder) { return folder + "/" + ProgressFileName; }

// Writes the whole text beside folder/name, then renames it over that file. Every temporary
// file is named after the progress file, so that one clean-up finds them all.
ProgressStatus replaceFile(const levels::FolderLock& lock, const std::string& name,
                           const std::string& text) {
  levels::Replacement how;
  how.mode = StateFileMode;
  how.temporaryName = ProgressFileName;
  return lock.replace(name, text, how) == 0 ? ProgressOk : ProgressUnwritable;
}

// Keeps the damaged file, as it is, as DamagedCopyName (the last one only): a second name for
// the same file where the file system has them, else a copy of what can be read of it.
bool keepDamagedCopy(const levels::FolderLock& lock, const std::string& folder) {
  const std::string copy = folder + "/" + DamagedCopyName;
  if (unlink(copy.c_str()) != 0 && errno != ENOENT) return false;
  if (link(filePath(folder).c_str(), copy.c_str()) == 0) return true;
  levels::OrdinaryFile file(filePath(folder));
  std::string text;
  if (file.state() != levels::FileState::Readable || !file.readPrefix(MaxProgressBytes + 1, text)) {
    return false;
  }
  return replaceFile(lock, DamagedCopyName, text) == ProgressOk;
}

constexpr const char* DamagedKeptText = i18n::trLater(
    "Progression abîmée dans %s : les lignes illisibles sont ignorées, le fichier "
    "tel qu'il était est gardé dans progression.txt.illisible.\n");
constexpr const char* DamagedNotKeptText = i18n::trLater(
    "Progression abîmée dans %s : les lignes illisibles sont ignorées, mais aucune "
    "copie du fichier n'a pu être gardée.\n");

}  // namespace

void Progress::merge(const Progress& other) {
  keepHigher(packLevel, other.packLevel);
  for (const auto& [tree, level] : other.treeLevels) {
    auto found = treeLevels.emplace(tree, level);
    if (!found.second) keepHigher(found.first->second, level);
  }
  for (const auto& [seed, level] : other.seedLevels) {
    auto found = seedLevels.emplace(seed, level);
    if (!found.second) keepHigher(found.first->second, level);
  }
  if (other.lastSeed) lastSeed = other.lastSeed;
}

std::string progressText(const Progress& progress) {
  std::string text = std::string(Header) + "\n";
  if (progress.packLevel != NoLevel) {
    text += std::string(PackKey) + " " + std::to_string(progress.packLevel) + "\n";
  }
  for (const auto& [tree, level] : progress.treeLevels) {
    text += std::string(TreeKey) + " " + std::to_string(level) + " " + escapedPath(tree) + "\n";
  }
  for (const auto& [seed, level] : progress.seedLevels) {
    text += std::string(SeedKey) + " " + std::to_string(seed) + " " + std::to_string(level) + "\n";
  }
  if (progress.lastSeed) {
    text += std::string(LastSeedKey) + " " + std::to_string(*progress.lastSeed) + "\n";
  }
  return text;
}

bool parseProgress(const std::string& text, Progress& progress) {
  progress = Progress();
  std::size_t start = 0;
  const std::size_t headerEnd = text.find('\n');
  if (headerEnd == std::string::npos || text.compare(0, headerEnd, Header) != 0) return false;
  bool whole = true;
  for (start = headerEnd + 1; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    // A last line without its line feed was cut short: "niveaux 4" may have been "niveaux 42".
    if (end == std::string::npos) return false;
    if (!parseLine(text.substr(start, end - start), progress)) whole = false;
    start = end + 1;
  }
  return whole;
}

ProgressStatus readProgress(const std::string& folder, Progress& progress) {
  progress = Progress();
  if (folder.empty()) return ProgressUnreadable;
  levels::OrdinaryFile file(filePath(folder));
  // A folder in the file's place is no missing file: the progress there cannot be read.
  if (file.state() == levels::FileState::Missing && file.error() == ENOENT) return ProgressMissing;
  std::string text;
  if (file.state() != levels::FileState::Readable || !file.readPrefix(MaxProgressBytes + 1, text)) {
    return ProgressUnreadable;
  }
  if (text.size() > MaxProgressBytes) return ProgressCorrupt;
  return parseProgress(text, progress) ? ProgressOk : ProgressCorrupt;
}

ProgressStatus saveProgress(const std::string& folder, const Progress& progress,
                            ProgressStatus& found, const std::string& home,
                            std::chrono::milliseconds patience) {
  found = ProgressMissing;
  // A home that is not there (a system user's) is not the game's to make.
  if (!makeStateFolder({folder, home})) return ProgressUnwritable;
  // Two games saving at once merge one after the other instead of each dropping the other's
  // level.
  const levels::FolderLock lock(folder, patience);
  if (lock.state() == levels::LockState::Busy) return ProgressBusy;
  Progress merged;
  // An unreadable file is replaced by what this game knows; a damaged one keeps the lines
  // that read well, and is kept as it was beside the new one.
  found = readProgress(folder, merged);
  if (found == ProgressCorrupt && !keepDamagedCopy(lock, folder)) return ProgressUnwritable;
  merged.merge(progress);
  return replaceFile(lock, ProgressFileName, progressText(merged));
}

int continueLevel(int saved, const std::function<bool(int)>& hasMap) {
  for (int level = saved; level > 0; --level) {
    if (hasMap(level)) return level;
  }
  return 0;
}

Progress ProgressStore::readForContinue() {
  Progress progress;
  tellRead(readProgress(folder_, progress));
  return progress;
}

void ProgressStore::tellRead(ProgressStatus status) {
  switch (status) {
    case ProgressOk:
      break;
    case ProgressMissing:
      warn(i18n::trLater(
          "Aucune progression enregistrée dans %s : la partie commence au niveau 0.\n"));
      break;
    case ProgressCorrupt: {
      const levels::FolderLock lock(folder_, SavePatience);
      // Locked elsewhere: the first save keeps the copy, and tells it.
      if (lock.state() == levels::LockState::Busy) return;
      warn(keepDamagedCopy(lock, folder_) ? DamagedKeptText : DamagedNotKeptText);
      break;
    }
    default:
      warn(i18n::trLater("Progression illisible dans %s : la partie commence au niveau 0.\n"));
      break;
  }
  readToldOf_ = status != ProgressOk;
}

int ProgressStore::treeLevel(const Progress& progress) const {
  if (tree_.empty()) return progress.packLevel;
  const auto found = progress.treeLevels.find(tree_);
  return found == progress.treeLevels.end() ? NoLevel : found->second;
}

int ProgressStore::continuePackLevel() {
  const int level = treeLevel(readForContinue());
  return level == NoLevel ? 0 : level;
}

int ProgressStore::continueSeedLevel(std::uint64_t seed) {
  const Progress progress = readForContinue();
  const auto found = progress.seedLevels.find(seed);
  return found == progress.seedLevels.end() ? 0 : found->second;
}

bool ProgressStore::continueLastSeed(std::uint64_t& seed, int& level,
                                     std::map<std::uint64_t, int>& saved) {
  Progress progress;
  const ProgressStatus status = readProgress(folder_, progress);
  if (!progress.lastSeed) {
    saved = progress.seedLevels;
    return false;
  }
  tellRead(status);
  seed = *progress.lastSeed;
  const auto found = progress.seedLevels.find(seed);
  level = found == progress.seedLevels.end() ? 0 : found->second;
  return true;
}

// Once the folder was found locked, a save does not wait for it again until the end.
void ProgressStore::recordPackLevel(int level) {
  if (level <= treeLevel(saved_)) return;
  Progress reached;
  if (tree_.empty()) {
    reached.packLevel = level;
  } else {
    reached.treeLevels.emplace(tree_, level);
  }
  save(reached, busyToldOf_ ? RetryPatience : SavePatience);
}

void ProgressStore::recordSeedLevel(std::uint64_t seed, int level) {
  const auto found = saved_.seedLevels.find(seed);
  if (found != saved_.seedLevels.end() && level <= found->second) return;
  Progress reached;
  reached.seedLevels.emplace(seed, level);
  reached.lastSeed = seed;
  save(reached, busyToldOf_ ? RetryPatience : SavePatience);
}

void ProgressStore::finish() {
  if (!busyToldOf_) return;  // nothing waits
  save(Progress(), LastSavePatience);
  if (!busyToldOf_) return;
  warn(i18n::trLater(
      "Le dossier %s est resté verrouillé par un autre programme : la progression de cette "
      "partie n'est pas enregistrée.\n"));
}

void ProgressStore::save(const Progress& reached, std::chrono::milliseconds patience) {
  // After a failed save the game has said so once, and plays on without trying again.
  if (!enabled_ || saveFailed_) return;
  waiting_.merge(reached);
  ProgressStatus found = ProgressMissing;
  const ProgressStatus saved = saveProgress(folder_, waiting_, found, home_, patience);
  if (saved == ProgressBusy) {
    if (!busyToldOf_) {
      warn(
          i18n::trLater("Le dossier %s est verrouillé par un autre programme : la progression sera "
                        "enregistrée plus tard.\n"));
    }
    busyToldOf_ = true;
    return;
  }
  busyToldOf_ = false;
  // A damaged file is rewritten only once it is kept, so a save that went through kept it.
  if (found == ProgressCorrupt && saved != ProgressOk) {
    if (!readToldOf_) warn(DamagedNotKeptText);
    readToldOf_ = true;
  }
  tellUnread(found);
  if (saved != ProgressOk) {
    saveFailed_ = true;
    warn(i18n::trLater(
        "Impossible d'enregistrer la progression dans %s : la partie continue sans.\n"));
    return;
  }
  saved_.merge(waiting_);
  waiting_ = Progress();
}

void ProgressStore::tellUnread(ProgressStatus status) {
  if (readToldOf_ || status == ProgressOk || status == ProgressMissing) return;
  readToldOf_ = true;
  if (status == ProgressCorrupt) {
    warn(DamagedKeptText);
  } else {
    warn(i18n::trLater("Progression illisible dans %s : elle est ignorée.\n"));
  }
}

void ProgressStore::warn(const char* format) const {
  std::fprintf(stderr, i18n::tr(format), shownStateFolder(folder_).c_str());
}

}  // namespace game
