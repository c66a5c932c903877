// The player's settings file, read from its place with the bounded reader of ordinary files,
// its unreadable lines told on stderr, and its options put under the command line's.
#pragma once

#include "cli/command_line.h"

namespace game {

// The command line `given` with the settings file of $XDG_CONFIG_HOME (or ~/.config) under
// it. A missing file changes nothing; a file that cannot be read, and each line that cannot,
// are told in one stderr line each, and the rest applies.
cli::ParseResult withUserSettings(const cli::CommandLine& line, const cli::ParseResult& given);

}  // namespace game
