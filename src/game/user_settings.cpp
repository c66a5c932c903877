/*
 * Loads the settings file once into a UserSettings value, then works from that text alone.
 * withUserSettings parses it silently and puts its options under the command line's;
 * tellSettingsProblems parses the same text a second time to print its problems. A file that is
 * missing or unreadable leaves the command line's result as it was.
 */
#include "game/user_settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/settings_file.h"
#include "i18n/translation.h"
#include "text/printable.h"

namespace game {

namespace {

constexpr const char* Program = "dedale";

void warn(const std::string& path, const std::string& problem) {
  // TRANSLATORS: the program, the settings file, then what is wrong in it.
  const std::string line = i18n::format(i18n::tr("%s : %s, %s"), Program,
                                        text::printable(path).c_str(), problem.c_str());
  std::fprintf(stderr, "%s\n", line.c_str());
}

bool readable(const UserSettings& settings) {
  return !settings.path.empty() && settings.state == levels::FileState::Readable &&
         !settings.unread;
}

}  // namespace

UserSettings readUserSettings() {
  UserSettings settings;
  const std::string folder =
      cli::settingsFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  // Path stays empty and state stays Missing, so withUserSettings returns the command line
  // unchanged and tellSettingsProblems is silent.
  if (folder.empty()) return settings;
  settings.path = folder + "/" + cli::SettingsFileName;
  levels::OrdinaryFile file(settings.path);
  settings.state = file.state();
  settings.error = file.error();
  if (settings.state == levels::FileState::Readable) {
    // Asking for one byte past the limit lets a text that is too long be told from one that just
    // fits.
    settings.unread = !file.readPrefix(cli::MaxSettingsBytes + 1, settings.text);
  }
  return settings;
}

cli::ParseResult withUserSettings(const cli::CommandLine& line, const UserSettings& settings,
                                  const cli::ParseResult& given) {
  if (!readable(settings)) return given;
  return cli::withSettings(given, cli::readSettings(line, settings.text).given);
}

void tellSettingsProblems(const cli::CommandLine& line, const UserSettings& settings) {
  // Having no settings file is ordinary and gives no warning; one that exists but cannot be read
  // gives a single one.
  if (settings.path.empty() || settings.state == levels::FileState::Missing) return;
  if (!readable(settings)) {
    warn(settings.path, i18n::format(i18n::tr("%s ; réglages ignorés"),
                                     levels::fileProblem(settings.state, settings.error).c_str()));
    return;
  }
  // Read again for its texts, now in the language chosen.
  for (const std::string& problem : cli::readSettings(line, settings.text).problems) {
    warn(settings.path, problem);
  }
}

void tellSettingsLine(const UserSettings& settings, int line, const std::string& problem) {
  warn(settings.path,
       i18n::format(i18n::tr("ligne %d : %s ; ligne ignorée"), line, problem.c_str()));
}

}  // namespace game
