// Text that came from files or the command line (names, lines of a level tree, arguments)
// made safe to print on a terminal.
#pragma once

#include <string>

namespace text {

// Valid UTF-8 passes, but control characters (C0, DEL, C1), the backslash and invalid bytes
// become "\xHH" escapes, so that no name can send an escape sequence to the terminal.
std::string printable(const std::string& text);

// « text », made printable: how a message names a file, a folder or an argument.
std::string quoted(const std::string& text);

}  // namespace text
