// Opening files of a level tree without blocking, and reading a bounded start of them.
#include "levels/ordinary_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "i18n/translation.h"

namespace levels {

namespace {

constexpr std::size_t ReadBlock = 4096;

}  // namespace

OrdinaryFile::OrdinaryFile(const std::string& path) {
  // O_NONBLOCK makes the open of a pipe with no writer return at once; the type is then
  // tested on the open descriptor, so the file cannot change between the test and the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    state_ = error_ == ENOENT || error_ == ENOTDIR ? FileState::Missing : FileState::Unreadable;
    return;
  }
  struct stat info = {};
  if (fstat(fd, &info) != 0) {
    error_ = errno;
    state_ = FileState::Unreadable;
    ::close(fd);
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    state_ = FileState::Missing;
    ::close(fd);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    state_ = FileState::NotOrdinary;
    ::close(fd);
    return;
  }
  fd_ = fd;
  state_ = FileState::Readable;
}

OrdinaryFile::~OrdinaryFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OrdinaryFile::readPrefix(std::size_t maxBytes, std::string& text) {
  text.clear();
  if (fd_ < 0) return false;
  char block[ReadBlock];
  while (text.size() < maxBytes) {
    const std::size_t wanted = std::min(ReadBlock, maxBytes - text.size());
    const ssize_t got = ::read(fd_, block, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (got == 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return true;
}

std::string fileProblem(FileState state, int error) {
  switch (state) {
    case FileState::Readable:
      return i18n::tr("lisible");
    case FileState::Missing:
      return i18n::tr("introuvable");
    case FileState::NotOrdinary:
      return i18n::tr("n'est pas un fichier ordinaire");
    case FileState::Unreadable:
      break;
  }
  if (error == ENAMETOOLONG) return i18n::tr("illisible : chemin trop long");
  // TRANSLATORS: the system's reason: "illisible (Permission denied)".
  return i18n::format(i18n::tr("illisible (%s)"), std::strerror(error));
}

}  // namespace levels
