/*
 * Finds the settings file, reads it within a size limit and puts its options under those of the
 * command line. A missing folder or file returns the command line unchanged and silently; a file
 * that cannot be read does so after one warning. Bad lines are each told, and the good ones still
 * apply.
 */
#include "game/user_settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/settings_file.h"
#include "i18n/translation.h"
#include "levels/ordinary_file.h"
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

}  // namespace

cli::ParseResult withUserSettings(const cli::CommandLine& line, const cli::ParseResult& given) {
  const std::string folder =
      cli::settingsFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (folder.empty()) return given;
  const std::string path = folder + "/" + cli::SettingsFileName;
  levels::OrdinaryFile file(path);
  if (file.state() == levels::FileState::Missing) return given;
  std::string text;
  // One byte past the limit is asked for, so that a file that is too long can be told from one
  // exactly at the limit.
  if (file.state() != levels::FileState::Readable ||
      !file.readPrefix(cli::MaxSettingsBytes + 1, text)) {
    warn(path, i18n::format(i18n::tr("%s ; réglages ignorés"),
                            levels::fileProblem(file.state(), file.error()).c_str()));
    return given;
  }
  const cli::Settings settings = cli::readSettings(line, text);
  for (const std::string& problem : settings.problems) warn(path, problem);
  return cli::withSettings(given, settings.given);
}

}  // namespace game
