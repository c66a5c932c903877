// The values a printf format takes, read from its text, so that a translated text is used as a
// format only when it takes the same values as the text it stands for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// One value a format takes: its length modifier and conversion letter ("ll" and 'd' for
// "%lld"), or '*' for a width or precision given by an int.
struct FormatArgument {
  std::string length;  // "", "hh", "h", "l", "ll", "L", "q", "j", "z", "Z", "t"
  char letter = '\0';
  bool operator==(const FormatArgument& other) const {
    return length == other.length && letter == other.letter;
  }
};

// The values `text` takes, by position (the first value at index 0). False when printf could
// not be trusted with it: a directive cut short or with an unknown letter, %n, numbered
// directives ("%2$s") mixed with plain ones, one value read as two types, or a value skipped.
bool readFormatArguments(std::string_view text, std::vector<FormatArgument>& arguments);

// Whether `translation` takes the very values `original` takes: the same conversions in the same
// order, or the same ones by position. Flags, widths and precisions may differ.
bool takesSameArguments(std::string_view original, std::string_view translation);

}  // namespace i18n
