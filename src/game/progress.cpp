// Reading, merging and saving the progress file, under a lock and by an atomic rename.
#include "game/progress.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <sstream>

#include "cli/command_line.h"
#include "levels/ordinary_file.h"
#include "text/printable.h"

namespace game {

namespace {

constexpr const char* Header = "dedale-progression 1";
constexpr const char* PackKey = "niveaux";
constexpr const char* SeedKey = "graine";
constexpr const char* AppFolder = "/dedale";
constexpr const char* DefaultStateFolder = "/.local/state";
constexpr mode_t FolderMode = 0700;  // the state folder is the user's own
constexpr mode_t FileMode = 0600;
// A file this program writes holds a few bytes a seed; anything much larger is not ours, and
// reading it whole would cost for nothing.
constexpr std::size_t MaxProgressBytes = 1 << 20;
constexpr int MaxLevel = 1000000000;
constexpr const char* NoFolderText = "(ni XDG_STATE_HOME ni HOME)";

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

std::string filePath(const std::string& folder) { return folder + "/" + ProgressFileName; }

// Creates every missing folder of an absolute path.
bool makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), FolderMode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the whole text beside the file, then renames it over the file: a reader sees the
// old file or the new one, never a part.
ProgressStatus replaceFile(const std::string& folder, const std::string& text) {
  std::string temporary = folder + "/." + ProgressFileName + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return ProgressUnwritable;
  const bool written = fchmod(fd, FileMode) == 0 && writeAll(fd, text) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(temporary.c_str(), filePath(folder).c_str()) != 0) {
    unlink(temporary.c_str());
    return ProgressUnwritable;
  }
  return ProgressOk;
}

// Holds an exclusive lock on the folder while it lives, so that two games saving at once
// merge one after the other instead of each dropping the other's level.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // Without a lock (a file system that has none) the save still replaces the file whole.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

void Progress::merge(const Progress& other) {
  if (other.packLevel > packLevel) packLevel = other.packLevel;
  for (const auto& [seed, level] : other.seedLevels) {
    auto found = seedLevels.find(seed);
    if (found == seedLevels.end()) {
      seedLevels.emplace(seed, level);
    } else if (level > found->second) {
      found->second = level;
    }
  }
}

std::string progressFolder(const char* xdgStateHome, const char* home) {
  // A relative XDG_STATE_HOME is invalid and is ignored, as the base directory rules say.
  if (xdgStateHome != nullptr && xdgStateHome[0] == '/')
    return std::string(xdgStateHome) + AppFolder;
  if (home != nullptr && home[0] == '/') return std::string(home) + DefaultStateFolder + AppFolder;
  return "";
}

std::string progressText(const Progress& progress) {
  std::string text = std::string(Header) + "\n";
  if (progress.packLevel != NoLevel) {
    text += std::string(PackKey) + " " + std::to_string(progress.packLevel) + "\n";
  }
  for (const auto& [seed, level] : progress.seedLevels) {
    text += std::string(SeedKey) + " " + std::to_string(seed) + " " + std::to_string(level) + "\n";
  }
  return text;
}

bool parseProgress(const std::string& text, Progress& progress) {
  // Every line, the last one too, ends with a line feed: a file cut short is no progress.
  if (text.empty() || text.back() != '\n') return false;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != Header) return false;
  Progress parsed;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key, first, second, extra;
    words >> key >> first >> second >> extra;
    if (!extra.empty()) return false;
    if (key == PackKey && second.empty()) {
      if (parsed.packLevel != NoLevel || !parseLevel(first, parsed.packLevel)) return false;
    } else if (key == SeedKey) {
      std::uint64_t seed = 0;
      int level = 0;
      if (!parseSeed(first, seed) || !parseLevel(second, level)) return false;
      if (!parsed.seedLevels.emplace(seed, level).second) return false;
    } else {
      return false;
    }
    // Words are single-spaced, as written.
    if (line != key + " " + first + (second.empty() ? "" : " " + second)) return false;
  }
  progress = parsed;
  return true;
}

ProgressStatus readProgress(const std::string& folder, Progress& progress) {
  if (folder.empty()) return ProgressUnreadable;
  levels::OrdinaryFile file(filePath(folder));
  // A folder in the file's place is no missing file: the progress there cannot be read.
  if (file.state() == levels::FileState::Missing && file.error() == ENOENT) return ProgressMissing;
  std::string text;
  if (file.state() != levels::FileState::Readable || !file.readPrefix(MaxProgressBytes + 1, text)) {
    return ProgressUnreadable;
  }
  if (text.size() > MaxProgressBytes || !parseProgress(text, progress)) return ProgressCorrupt;
  return ProgressOk;
}

ProgressStatus saveProgress(const std::string& folder, const Progress& progress,
                            ProgressStatus& found) {
  found = ProgressMissing;
  if (folder.empty() || folder[0] != '/' || !makeFolders(folder)) return ProgressUnwritable;
  const FolderLock lock(folder);
  Progress merged;
  // A corrupt or unreadable file is replaced by what this game knows.
  found = readProgress(folder, merged);
  merged.merge(progress);
  return replaceFile(folder, progressText(merged));
}

Progress ProgressStore::readForContinue() {
  Progress progress;
  const ProgressStatus status = readProgress(folder_, progress);
  switch (status) {
    case ProgressOk:
      break;
    case ProgressMissing:
      warn("Aucune progression enregistrée dans %s : la partie commence au niveau 0.\n");
      break;
    case ProgressCorrupt:
      warn("Progression illisible dans %s (fichier abîmé) : la partie commence au niveau 0.\n");
      break;
    default:
      warn("Progression illisible dans %s : la partie commence au niveau 0.\n");
      break;
  }
  readToldOf_ = status != ProgressOk;
  return progress;
}

int ProgressStore::continuePackLevel() {
  const Progress progress = readForContinue();
  return progress.packLevel == NoLevel ? 0 : progress.packLevel;
}

int ProgressStore::continueSeedLevel(std::uint64_t seed) {
  const Progress progress = readForContinue();
  const auto found = progress.seedLevels.find(seed);
  return found == progress.seedLevels.end() ? 0 : found->second;
}

void ProgressStore::recordPackLevel(int level) {
  if (level <= saved_.packLevel) return;
  Progress reached;
  reached.packLevel = level;
  save(reached);
}

void ProgressStore::recordSeedLevel(std::uint64_t seed, int level) {
  const auto found = saved_.seedLevels.find(seed);
  if (found != saved_.seedLevels.end() && level <= found->second) return;
  Progress reached;
  reached.seedLevels.emplace(seed, level);
  save(reached);
}

void ProgressStore::save(const Progress& reached) {
  // After a failed save the game has said so once, and plays on without trying again.
  if (!enabled_ || saveFailed_) return;
  ProgressStatus found = ProgressMissing;
  const ProgressStatus saved = saveProgress(folder_, reached, found);
  tellUnread(found);
  if (saved != ProgressOk) {
    saveFailed_ = true;
    warn("Impossible d'enregistrer la progression dans %s : la partie continue sans.\n");
    return;
  }
  saved_.merge(reached);
}

void ProgressStore::tellUnread(ProgressStatus status) {
  if (readToldOf_ || status == ProgressOk || status == ProgressMissing) return;
  readToldOf_ = true;
  if (status == ProgressCorrupt) {
    warn("Progression illisible dans %s (fichier abîmé) : elle est remplacée par celle-ci.\n");
  } else {
    warn("Progression illisible dans %s : elle est ignorée.\n");
  }
}

void ProgressStore::warn(const char* format) const {
  // The folder comes from the environment: no byte of it may drive the terminal.
  const std::string shown = folder_.empty() ? NoFolderText : text::printable(folder_);
  std::fprintf(stderr, format, shown.c_str());
}

}  // namespace game
