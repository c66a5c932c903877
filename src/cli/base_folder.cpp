/*
 * Takes the first base path that starts with '/' and appends the game's folder, without checking
 * that the result exists.
 */
#include "cli/base_folder.h"

namespace cli {

namespace {

constexpr const char* AppFolder = "/dedale";

}  // namespace

std::string gameFolder(const char* xdgValue, const char* home, const char* belowHome) {
  if (xdgValue != nullptr && xdgValue[0] == '/') return std::string(xdgValue) + AppFolder;
  if (home != nullptr && home[0] == '/') return std::string(home) + belowHome + AppFolder;
  return "";
}

}  // namespace cli
