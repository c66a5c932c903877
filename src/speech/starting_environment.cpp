/*
 * Collects the starting environment as a list of strings: the record is read whole, then cut at
 * its NUL bytes, and environ serves only when the record cannot be opened or read to its end.
 */
#include "speech/starting_environment.h"

#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace speech {

namespace {

constexpr const char* StartRecord = "/proc/self/environ";
constexpr size_t ReadStep = 4096;  // bytes

bool readRecord(std::string& bytes) {
  const int fd = open(StartRecord, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[ReadStep];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<size_t>(got));
  close(fd);
  // A read error gives false, even after some bytes came.
  return got == 0;
}

}  // namespace

std::vector<std::string> startingEnvironment() {
  std::vector<std::string> entries;
  std::string bytes;
  if (readRecord(bytes)) {
    size_t start = 0;
    for (size_t end = bytes.find('\0'); end != std::string::npos;
         start = end + 1, end = bytes.find('\0', start)) {
      if (end > start) entries.push_back(bytes.substr(start, end - start));
    }
    // A last entry without its NUL is kept too.
    if (start < bytes.size()) entries.push_back(bytes.substr(start));
    return entries;
  }
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace speech
