// Files the game reads (level trees, the progress file), opened without blocking: only
// ordinary files count; a pipe with no writer, a device or a folder is never read.
#pragma once

#include <cstddef>
#include <string>

namespace levels {

enum class FileState {
  Readable,     // an ordinary file, open for reading
  Missing,      // no such file, or a folder
  NotOrdinary,  // a pipe, a device or a socket
  Unreadable,   // there, but it cannot be opened (rights, a link loop, a name too long...)
};

// An ordinary file open for reading; closed by the destructor.
class OrdinaryFile {
 public:
  explicit OrdinaryFile(const std::string& path);
  ~OrdinaryFile();
  OrdinaryFile(const OrdinaryFile&) = delete;
  OrdinaryFile& operator=(const OrdinaryFile&) = delete;

  FileState state() const { return state_; }
  // The errno of a failed open (ENOENT, EACCES, ELOOP, ENAMETOOLONG...), 0 otherwise.
  int error() const { return error_; }
  // Reads at most `maxBytes` from the start of the file into `text`, so that no file, however
  // large, is read further than its reader can use. False when the file is not open or a read
  // fails; `text` then holds what was read.
  bool readPrefix(std::size_t maxBytes, std::string& text);

 private:
  int fd_ = -1;
  FileState state_ = FileState::Missing;
  int error_ = 0;
};

// Why a file is not read, in French for a message: "introuvable", "n'est pas un fichier
// ordinaire", "illisible : chemin trop long", "illisible (Permission denied)"...
std::string fileProblem(FileState state, int error);

}  // namespace levels
