// Looking for the level tree: the folders tried in order, and the installed pack beside the
// running program.
#include "levels/level_tree.h"

#include <filesystem>

#include "i18n/translation.h"
#include "levels/level_paths.h"

#ifndef DEDALE_PACK_FROM_PROGRAMS
#error "DEDALE_PACK_FROM_PROGRAMS must give the installed pack's folder relative to the programs'"
#endif

namespace levels {

namespace fs = std::filesystem;

namespace {

// Settles which root the path functions put in front of "./Niveau". findLevelTree lists the
// candidates, probes them in order and stops at the first that holds the folder, noting each place
// tried; notFoundText turns those notes into a message. File system errors come back as error
// codes, so a folder that cannot be examined counts as absent.
constexpr const char* TreeFolder = "Niveau";

bool holdsTree(const std::string& folder) {
  std::error_code error;
  return fs::is_directory(fs::path(folder) / TreeFolder, error);
}

std::string withSlash(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

LevelTreeSearch findLevelTree(const std::string& given, const std::string& installedFolder) {
  std::vector<std::string> roots;
  if (!given.empty()) {
    roots.push_back(withSlash(given));
  } else {
    roots.emplace_back("");
    if (!installedFolder.empty()) roots.push_back(withSlash(installedFolder));
  }
  LevelTreeSearch search;
  // Set before any probe, so a search that finds nothing still has a root; both branches above
  // push an entry, so front() is valid.
  search.root = roots.front();
  for (const std::string& root : roots) {
    // The text shown differs from the root kept: "" is listed as "./Niveau" while root stays "".
    search.lookedAt.push_back((root.empty() ? "./" : root) + TreeFolder);
    if (holdsTree(root.empty() ? "." : root)) {
      search.root = root;
      search.found = true;
      break;
    }
  }
  return search;
}

std::string installedPackFolder(const std::string& programFolder) {
  if (programFolder.empty()) return "";
  std::error_code error;
  const fs::path folder = fs::path(programFolder) / DEDALE_PACK_FROM_PROGRAMS;
  const fs::path clean = fs::weakly_canonical(folder, error);
  // weakly_canonical resolves links and accepts a missing tail; the fallback only tidies the text,
  // so a ".." that follows a link may then name another folder.
  return (error ? folder.lexically_normal() : clean).string();
}

std::string runningProgramFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? "" : program.parent_path().string();
}

std::string soundListFor(const std::string& root, const std::string& code) {
  const std::string path = languageSoundListPath(code, root);
  std::error_code error;
  return fs::is_regular_file(path, error) ? path : "";
}

std::string notFoundText(const LevelTreeSearch& search) {
  std::string places;
  for (size_t i = 0; i < search.lookedAt.size(); ++i) {
    if (i > 0) places += ", ";
    places += search.lookedAt[i];
  }
  // TRANSLATORS: %s lists the folders looked at, separated by commas.
  return i18n::format(i18n::tr("Aucun dossier de niveaux trouvé ; cherché dans : %s"),
                      places.c_str());
}

}  // namespace levels
