// Text that came from files (names, lines of a level tree) made safe to print on a terminal.
#pragma once

#include <string>

namespace console {

// Valid UTF-8 passes, but control characters (C0, DEL, C1), the backslash and invalid bytes
// become "\xHH" escapes, so that no name can send an escape sequence to the terminal.
std::string printable(const std::string& text);

}  // namespace console
