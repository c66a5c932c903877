// The small files the game and its tools write (the progress, the volumes, a new map): a file
// replaced whole by an atomic rename, the lock that lets one save at a time write into a
// folder, and the missing folders made below a base that is there.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace levels {

constexpr mode_t OwnerOnlyMode = 0600;  // read and written by its owner alone

// How a replacement is written. The temporary file is ".NAME.XXXXXX" beside the target.
struct Replacement {
  mode_t mode = OwnerOnlyMode;  // the new file's permission bits, as given (no umask)
  bool synced = true;  // on the disk before the rename, so that a crash leaves one or the other
  // NAME: the target's own name unless given, so that one clean-up finds the temporary files
  // of several targets.
  std::string temporaryName;
};

// Writes the whole text beside `path`, then renames it over `path`: a reader sees the old file
// or the new one, never a part, and a write that fails (a full disk, a size limit) leaves the
// old one as it was and no temporary file. 0, or the errno of the call that failed (EIO when
// it left none).
int replaceFile(const std::string& path, const std::string& text, const Replacement& how);

// Removes from `folder` the temporary files of replacements named `temporaryName` that a
// process killed before its rename left behind: ordinary files of this user only. Call it only
// when no other replacement can be writing one (under a held FolderLock).
void removeLeftoverTemporaries(const std::string& folder, const std::string& temporaryName);

enum class LockState {
  Held,
  Busy,       // another process held it for longer than the patience given
  NoLocking,  // the folder cannot be opened or locked (a file system without locks)
};

// An exclusive lock on a folder while it lives, so that saves into it go one after the other.
// It is asked again and again for at most the patience given, never waited on for longer: a
// folder that another process keeps locked must not stall the game.
class FolderLock {
 public:
  FolderLock(const std::string& folder, std::chrono::milliseconds patience);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  LockState state() const { return state_; }

  // replaceFile for folder/name. With the lock held, the temporary files that a replacement of
  // the same temporary name killed before its rename left are removed first.
  int replace(const std::string& name, const std::string& text, const Replacement& how) const;

 private:
  std::string folder_;
  int fd_ = -1;
  LockState state_ = LockState::NoLocking;
};

// Makes each missing folder of the absolute path `folder` below `base`, which must be a folder
// already and is never made; a missing folder that is `neverMade` or one above it (a home that
// is not there) is not made either, and then nothing below it. True when `folder` is a folder
// at the end.
bool makeFoldersBelow(const std::string& base, const std::string& folder, mode_t mode,
                      const std::string& neverMade = "");

}  // namespace levels
