// The game's settings file, $XDG_CONFIG_HOME/dedale/dedale.conf: one "nom = valeur" a line for
// any long option of the command line, read against the same option table and put before the
// command line, which wins. Pure: the caller reads the file and prints the problems.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace cli {

constexpr const char* SettingsFileName = "dedale.conf";
constexpr std::size_t MaxSettingsBytes = 64 * 1024;  // the rest of a longer file is not read
constexpr std::size_t MaxSettingsLineBytes = 8192;   // a folder's path fits with room to spare

// The folder of the settings file: $XDG_CONFIG_HOME/dedale, else $HOME/.config/dedale; "" when
// neither is set to an absolute path.
std::string settingsFolder(const char* xdgConfigHome, const char* home);

struct Settings {
  std::vector<Given> given;  // in the file's order, each with its line number
  // In order, each whole: "ligne 3 : option inconnue « bruit » ; ligne ignorée".
  std::vector<std::string> problems;
};

// Reads the lines of a settings file. A byte-order mark before the first line, blank lines and
// lines starting with '#' are skipped; a flag takes a yes or no word as parseSwitch reads it,
// "nom = non" turning it off (which undoes an earlier line); an option with a value takes the
// text after '=' (spaces around it dropped), which its check must accept; an optional value
// may be left empty or be a yes or no word but a digit. Any other line is a problem, and
// ignored. Past MaxSettingsBytes nothing is read, not even the line the limit cuts.
Settings readSettings(const CommandLine& commandLine, const std::string& text);

// The options of `settings` that the command line does not give itself, then the command
// line's own: the command line wins, option by option.
ParseResult withSettings(const ParseResult& commandLine, const std::vector<Given>& settings);
// Whether `id` is given by the settings file alone, not by the command line.
bool givenBySettings(const ParseResult& result, int id);

}  // namespace cli
