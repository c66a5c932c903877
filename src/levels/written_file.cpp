// Replacing a small file whole by an atomic rename, and making the folders it goes in.
#include "levels/written_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

namespace levels {

namespace {

// mkstemp's six letters after the temporary file's name.
constexpr const char* TemporarySuffix = ".XXXXXX";
// Must equal the number of X's in TemporarySuffix, since leftovers are recognised by their exact
// length.
constexpr std::size_t TemporarySuffixLength = 6;
constexpr std::chrono::milliseconds LockRetry{5};  // between two tries of a busy lock

// Callers clear errno beforehand, so that a stale value from an earlier call is not reported as
// the cause.
int errnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// write may take only part of the text, so the loop resumes at `done` until nothing is left.
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno; EIO gives the caller a cause.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Stops at one character, so that "/" stays the root folder.
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

int replaceFile(const std::string& path, const std::string& text, const Replacement& how) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  const std::string name = how.temporaryName.empty()
                               ? (slash == std::string::npos ? path : path.substr(slash + 1))
                               : how.temporaryName;
  // The temporary file sits in the target's own folder because rename cannot cross file systems:
  // "saves/a.txt" is written as "saves/.a.txt.XXXXXX" with the X's replaced by mkstemp.
  std::string temporary = folder + "." + name + TemporarySuffix;
  errno = 0;
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return errnoOr(EIO);
  int error = 0;
  // The chain stops at the first failure, leaving that call's errno to be read. The sync comes
  // after the last write and before the rename, or the new name could reach the disk ahead of its
  // contents.
  if (fchmod(fd, how.mode) != 0 || !writeAll(fd, text) || (how.synced && fsync(fd) != 0)) {
    error = errnoOr(EIO);
  }
  errno = 0;
  // A close can report a late write error, which must prevent the rename; an earlier error is kept
  // as the real cause.
  if (::close(fd) != 0 && error == 0) error = errnoOr(EIO);
  errno = 0;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errnoOr(EIO);
  if (error != 0) unlink(temporary.c_str());
  return error;
}

void removeLeftoverTemporaries(const std::string& folder, const std::string& temporaryName) {
  const std::string prefix = "." + temporaryName + ".";
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return;
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    // For "a.txt" the prefix is ".a.txt." and a match has 7 + 6 = 13 characters; the length test
    // spares longer names that merely begin alike.
    if (name.size() != prefix.size() + TemporarySuffixLength ||
        name.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    struct stat info {};
    const std::string path = folder + "/" + name;
    // lstat looks at the entry itself, so a symbolic link is left alone, whatever it points to.
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
      unlink(path.c_str());
    }
  }
  closedir(entries);
}

FolderLock::FolderLock(const std::string& folder, std::chrono::milliseconds patience)
    : folder_(folder), fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) return;
  // The steady clock keeps the patience right when the system time is changed. The deadline is
  // tested after a try, so a patience of zero still gives one attempt.
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      state_ = LockState::Held;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;  // no locks here: a save still replaces the file whole
    if (std::chrono::steady_clock::now() >= giveUp) {
      state_ = LockState::Busy;
      return;
    }
    std::this_thread::sleep_for(LockRetry);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

int FolderLock::replace(const std::string& name, const std::string& text,
                        const Replacement& how) const {
  // Without the lock, another process may be between creating its temporary file and renaming it,
  // and the clean-up would delete that file.
  if (state_ == LockState::Held) {
    removeLeftoverTemporaries(folder_, how.temporaryName.empty() ? name : how.temporaryName);
  }
  return replaceFile(folder_ + "/" + name, text, how);
}

bool makeFoldersBelow(const std::string& base, const std::string& folder, mode_t mode,
                      const std::string& neverMade) {
  if (base.empty() || !isFolder(base)) return false;
  // The closing slash makes the prefix test respect whole names: base "/home/u" does not accept
  // "/home/u2/x".
  const std::string inside = base.back() == '/' ? base : base + "/";
  if (folder.compare(0, inside.size(), inside) != 0) return false;
  const std::string keptOut =
      neverMade.empty()
          ? ""
          : withoutTrailingSlashes(std::filesystem::path(neverMade).lexically_normal());
  // Takes one more component each turn: with base "/home/u" and folder "/home/u/a/b", part is
  // "/home/u/a", then the whole path once find returns npos.
  for (std::size_t slash = folder.find('/', inside.size());; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    struct stat info {};
    if (stat(part.c_str(), &info) != 0) {
      const bool keptOutOrAbove =
          !keptOut.empty() &&
          (part == keptOut || keptOut.compare(0, part.size() + 1, part + "/") == 0);
      // With keptOut "/home/u", a missing "/home" is refused because "/home/" begins it; the added
      // slash keeps "/ho" from matching.
      if (keptOutOrAbove) return false;
      // EEXIST is accepted because another process may have made the folder since the stat.
      if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    if (slash == std::string::npos) break;
  }
  // Existing parts were not checked for their type, so this last test rejects a path that ends in
  // a plain file.
  return isFolder(folder);
}

}  // namespace levels
