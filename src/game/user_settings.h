// The player's settings file, read from its place with the bounded reader of ordinary files:
// its options put under the command line's, and its problems told on stderr once the language
// of the texts is known, which its own "langue" line may choose.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "levels/ordinary_file.h"

namespace game {

struct UserSettings {
  std::string path;  // "" when no folder is known for it
  levels::FileState state = levels::FileState::Missing;
  int error = 0;        // the errno of a failed open
  bool unread = false;  // there, but it could not be read
  std::string text;     // what it holds, up to what the settings reader takes
};

// The settings file of $XDG_CONFIG_HOME (or ~/.config), read; nothing is printed.
UserSettings readUserSettings();

// The command line `given` with the file's options under it.
cli::ParseResult withUserSettings(const cli::CommandLine& line, const UserSettings& settings,
                                  const cli::ParseResult& given);

// On stderr, in the language in use: the file that cannot be read, or each of its lines that
// cannot, one line each.
void tellSettingsProblems(const cli::CommandLine& line, const UserSettings& settings);

// "dedale : PATH, ligne N : problem" on stderr: a line the game leaves out for another reason
// than its own text.
void tellSettingsLine(const UserSettings& settings, int line, const std::string& problem);

}  // namespace game
