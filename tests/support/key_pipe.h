// A pipe that stands in for the standard input while it lives, so that what a test types into
// it the game reads as the player's keys.
#pragma once

#include <unistd.h>

#include <string>

namespace testing_support {

class KeyPipe {
 public:
  KeyPipe() {
    int ends[2];
    if (pipe(ends) != 0) return;
    savedInput_ = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    keys_ = ends[1];
  }
  // Gives the standard input back.
  ~KeyPipe() {
    if (keys_ < 0) return;
    dup2(savedInput_, STDIN_FILENO);
    close(savedInput_);
    close(keys_);
  }
  KeyPipe(const KeyPipe&) = delete;
  KeyPipe& operator=(const KeyPipe&) = delete;

  bool open() const { return keys_ >= 0; }
  // True when every byte went in.
  bool type(const std::string& bytes) const {
    return write(keys_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int savedInput_ = -1;
  int keys_ = -1;
};

}  // namespace testing_support
