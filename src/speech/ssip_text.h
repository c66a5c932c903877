// What the game and speech-dispatcher say to each other over its socket (SSIP), as text: the
// commands and a message's data as written, and the server's replies read line by line within
// fixed bounds, so that no server can make the game keep more than a few lines of it. Pure
// logic, no I/O.
#pragma once

#include <cstddef>
#include <string>

namespace speech {

// Longest reply line the game reads, and most lines in one reply: the replies the game asks
// for are two short lines at most; anything past these is no reply but a broken server.
constexpr std::size_t MaxReplyLineBytes = 512;
constexpr std::size_t MaxReplyLines = 16;

// A command line ("SET SELF PRIORITY text") as written: the command and its CRLF.
std::string ssipCommand(const std::string& command);

// The data of a SPEAK, as written after the server's go-ahead: each line break made a CRLF, a
// line that starts with a dot given a second dot, and the lone dot that ends the data.
std::string ssipData(const std::string& text);

// A word of a command, such as a language ("fr"): letters, digits, '.', '_' and '-' kept, any
// other byte made a '_', so that no value (a login name, a damaged catalogue's text) can end
// the command or start another.
std::string ssipWord(const std::string& text);

// The value SET SELF CLIENT_NAME takes: "user:client:connection", quoted, each part a word.
std::string ssipClientName(const std::string& user, const std::string& client,
                           const std::string& connection);

// One reply read from the bytes as they come: "NNN-text" lines go on, a "NNN text" line ends
// it. Each line ends with LF, a CR before it is dropped.
class ReplyReader {
 public:
  enum class State {
    Reading,    // wants more bytes
    Complete,   // code() is the last line's
    Malformed,  // a line without a code, or past the bounds: the server is broken
  };

  // Reads from `data` up to the end of the reply at most; returns how many bytes it took, so
  // that bytes past the reply stay for the next one.
  std::size_t feed(const char* data, std::size_t size);
  State state() const { return state_; }
  int code() const { return code_; }  // 100..999 once Complete
  // Whether a complete reply says yes: 1xx and 2xx; 3xx and above are refusals and errors.
  bool accepted() const { return state_ == State::Complete && code_ >= 100 && code_ < 300; }
  // Ready for the next reply.
  void reset();

 private:
  void endLine();

  State state_ = State::Reading;
  int code_ = 0;
  std::string line_;  // the line being read, never longer than MaxReplyLineBytes
  std::size_t lines_ = 0;
};

}  // namespace speech
