/*
 * Turns commands and message text into the bytes SSIP expects, and gathers the server's bytes into
 * one reply code. The writers are plain functions without state; ReplyReader collects a line in
 * feed(), judges it in endLine(), and stays Complete or Malformed, taking no more bytes, until
 * reset().
 */
#include "speech/ssip_text.h"

namespace speech {

namespace {

constexpr std::size_t CodeDigits = 3;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ssipCommand(const std::string& command) { return command + "\r\n"; }

std::string ssipData(const std::string& text) {
  std::string data;
  data.reserve(text.size() + 8);
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // the LF makes it
    if (c == '\n' || c == '\r') {
      data += "\r\n";
      lineStart = true;
      continue;
    }
    // A line ".a" goes out as "..a", so that no text line can be the lone dot that ends the data.
    if (lineStart && c == '.') data += '.';
    data += c;
    lineStart = false;
  }
  data += "\r\n.\r\n";
  return data;
}

std::string ssipWord(const std::string& text) {
  std::string word = text;
  for (char& c : word) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' ||
                      c == '_' || c == '-';
    if (!kept) c = '_';
  }
  return word;
}

std::string ssipClientName(const std::string& user, const std::string& client,
                           const std::string& connection) {
  return "\"" + ssipWord(user) + ":" + ssipWord(client) + ":" + ssipWord(connection) + "\"";
}

std::size_t ReplyReader::feed(const char* data, std::size_t size) {
  std::size_t taken = 0;
  while (taken < size && state_ == State::Reading) {
    const char c = data[taken++];
    if (c == '\n') {
      // Checked before the byte is added: a 513th byte that is no LF is refused, and a CR counts
      // towards the 512.
      endLine();
    } else if (line_.size() >= MaxReplyLineBytes) {
      state_ = State::Malformed;
    } else {
      line_ += c;
    }
  }
  return taken;
}

void ReplyReader::endLine() {
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  // The first digit may not be 0, so "250 OK" passes and "050 OK" does not; a bare "250" is too
  // short.
  const bool coded = line_.size() > CodeDigits && isDigit(line_[0]) && isDigit(line_[1]) &&
                     isDigit(line_[2]) && line_[0] != '0' &&
                     (line_[CodeDigits] == ' ' || line_[CodeDigits] == '-');
  if (!coded || ++lines_ > MaxReplyLines) {
    state_ = State::Malformed;
    return;
  }
  if (line_[CodeDigits] == ' ') {
    code_ = (line_[0] - '0') * 100 + (line_[1] - '0') * 10 + (line_[2] - '0');
    state_ = State::Complete;
  }
  line_.clear();
}

void ReplyReader::reset() {
  state_ = State::Reading;
  code_ = 0;
  line_.clear();
  lines_ = 0;
}

}  // namespace speech
