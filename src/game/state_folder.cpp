/*
 * Works out the game's state folder from two environment values, creates it on request and gives
 * its path a form fit for messages.
 */
#include "game/state_folder.h"

#include "cli/base_folder.h"
#include "i18n/translation.h"
#include "levels/written_file.h"
#include "text/printable.h"

namespace game {

namespace {

constexpr const char* DefaultStateFolder = "/.local/state";  // below the home

}  // namespace

StateFolder userStateFolder(const char* xdgStateHome, const char* home) {
  StateFolder folder;
  folder.path = cli::gameFolder(xdgStateHome, home, DefaultStateFolder);
  if (home != nullptr) folder.home = home;
  return folder;
}

bool makeStateFolder(const StateFolder& folder) {
  // A relative path is refused first, because the folders are made starting from "/".
  return !folder.path.empty() && folder.path[0] == '/' &&
         levels::makeFoldersBelow("/", folder.path, StateFolderMode, folder.home);
}

std::string shownStateFolder(const std::string& folder) {
  return folder.empty() ? i18n::tr("(ni XDG_STATE_HOME ni HOME)") : text::printable(folder);
}

}  // namespace game
