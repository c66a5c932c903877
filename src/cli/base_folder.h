// The game's own folder below one of the user's base directories (settings, state), found as
// the XDG base directory rules say.
#pragma once

#include <string>

namespace cli {

// `xdgValue` + "/dedale" when that variable's value is an absolute path, else `home` +
// `belowHome` + "/dedale" ("/.config", "/.local/state"); "" when neither is usable. A relative
// value is invalid and is ignored. Either pointer may be null.
std::string gameFolder(const char* xdgValue, const char* home, const char* belowHome);

}  // namespace cli
