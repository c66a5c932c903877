// Making text from files and the command line safe to print.
#include "text/printable.h"

#include <cstdio>

#include "i18n/translation.h"

namespace text {

std::string printable(const std::string& text) {
  std::string out;
  const size_t n = text.size();
  auto escape = [&out](unsigned char b) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    out += hex;
  };
  for (size_t i = 0; i < n;) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F || b == '\\') {
      escape(b);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A whole, shortest UTF-8 sequence passes; C1 controls (U+0080..U+009F) do not.
    int length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (b > 0xF4) length = 0;
    bool valid = length > 0 && i + length <= n;
    unsigned int code = valid ? (b & (0x7F >> length)) : 0;
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (valid) {
      const unsigned int lowest[5] = {0, 0, 0x80, 0x800, 0x10000};
      valid = code >= lowest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
              !(code <= 0x9F);
    }
    if (!valid) {
      escape(b);
      ++i;
      continue;
    }
    out.append(text, i, length);
    i += length;
  }
  return out;
}

std::string quoted(const std::string& text) {
  // TRANSLATORS: the quotes around a name, an argument or a line from a file.
  return i18n::format(i18n::tr("« %s »"), printable(text).c_str());
}

}  // namespace text
