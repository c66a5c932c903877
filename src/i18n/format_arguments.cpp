#include "i18n/format_arguments.h"

#include <cstring>

namespace i18n {

namespace {

constexpr size_t HighestPosition = 64;  // "%65$d" is more values than any text here takes
constexpr const char* Flags = "-+ #0'I";
constexpr const char* LengthLetters = "hlLqjzZt";
constexpr const char* TakingLetters = "diouxXeEfFgGaAcsCSp";  // each takes one value

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// strchr alone would find the terminator of `set` for a NUL.
bool isOneOf(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

// A "N$" at `at`: `position` (1-based) and `at` moved past the '$', or `position` 0 and `at`
// as it was when there is none. False for a position past HighestPosition.
bool readPosition(std::string_view text, size_t& at, size_t& position) {
  size_t end = at;
  size_t number = 0;
  while (end < text.size() && isDigit(text[end]) && number <= HighestPosition) {
    number = number * 10 + static_cast<size_t>(text[end] - '0');
    ++end;
  }
  position = 0;
  if (end == at || end >= text.size() || text[end] != '$') return true;
  if (number == 0 || number > HighestPosition) return false;
  position = number;
  at = end + 1;
  return true;
}

// What the values read so far are; `numbered` says whether the text numbers them.
struct Reading {
  std::vector<FormatArgument> byPosition;
  std::vector<bool> seen;
  size_t next = 0;    // the position an unnumbered value takes
  int numbered = -1;  // -1 not yet known, 0 plain, 1 numbered

  bool take(size_t position, const FormatArgument& argument) {
    const int isNumbered = position != 0 ? 1 : 0;
    if (numbered >= 0 && numbered != isNumbered) return false;
    numbered = isNumbered;
    const size_t index = position != 0 ? position - 1 : next++;
    if (index >= HighestPosition) return false;
    if (index >= byPosition.size()) {
      byPosition.resize(index + 1);
      seen.resize(index + 1, false);
    }
    if (seen[index]) return byPosition[index] == argument;
    seen[index] = true;
    byPosition[index] = argument;
    return true;
  }
};

// A width or precision at `at`: digits, or '*' with its own position when numbered.
bool readStar(std::string_view text, size_t& at, Reading& reading) {
  if (at < text.size() && text[at] == '*') {
    ++at;
    size_t position = 0;
    return readPosition(text, at, position) && reading.take(position, {"", '*'});
  }
  while (at < text.size() && isDigit(text[at])) ++at;
  return true;
}

}  // namespace

bool readFormatArguments(std::string_view text, std::vector<FormatArgument>& arguments) {
  Reading reading;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '%') {
      ++at;
      continue;
    }
    ++at;
    if (at < text.size() && text[at] == '%') {
      ++at;
      continue;
    }
    size_t position = 0;
    if (!readPosition(text, at, position)) return false;
    while (at < text.size() && isOneOf(Flags, text[at])) ++at;
    if (!readStar(text, at, reading)) return false;
    if (at < text.size() && text[at] == '.') {
      ++at;
      if (!readStar(text, at, reading)) return false;
    }
    FormatArgument argument;
    const size_t lengthStart = at;
    while (at < text.size() && isOneOf(LengthLetters, text[at])) ++at;
    argument.length = std::string(text.substr(lengthStart, at - lengthStart));
    if (argument.length.size() > 2 ||
        (argument.length.size() == 2 && argument.length != "hh" && argument.length != "ll")) {
      return false;
    }
    if (at >= text.size()) return false;
    argument.letter = text[at++];
    if (argument.letter == 'm' && argument.length.empty()) continue;  // strerror(errno)
    if (!isOneOf(TakingLetters, argument.letter)) return false;
    if (!reading.take(position, argument)) return false;
  }
  for (const bool seen : reading.seen) {
    if (!seen) return false;  // printf cannot tell where the values after a skipped one lie
  }
  arguments = std::move(reading.byPosition);
  return true;
}

bool takesSameArguments(std::string_view original, std::string_view translation) {
  std::vector<FormatArgument> wanted, given;
  return readFormatArguments(original, wanted) && readFormatArguments(translation, given) &&
         wanted == given;
}

}  // namespace i18n
