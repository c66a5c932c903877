// Folders under Niveau/ that no level of the tree is read from.
#include "tools/check_folders.h"

#include <algorithm>
#include <filesystem>

#include "levels/level_paths.h"
#include "tools/check_format.h"

namespace check {

namespace fs = std::filesystem;

// Exact names decide: with levelCount 3, level0 to level2 are skipped, level3 gets the missing-map
// wording and level7 the general one.
void checkStrayFolders(const std::string& folder, int levelCount, std::vector<Finding>& findings) {
  std::error_code ec;
  std::vector<std::string> names;
  // A missing or unreadable Niveau gives no names, hence no warnings. An is_directory error skips
  // just that entry, since increment resets ec before the loop tests it.
  for (fs::directory_iterator it(fs::path(folder) / "Niveau", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the report stable, though as text, so level10
  // precedes level2.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    bool played = false;
    for (int level = 0; level < levelCount && !played; ++level)
      played = name == "level" + levels::levelText(level);
    if (played) continue;
    const bool next = name == "level" + levels::levelText(levelCount);
    add(findings, Severity::Warning, TreeWide, "Niveau/" + name, 0,
        next ? i18n::tr("jamais joué : pas de carte.txt, le jeu s'arrête avant ce niveau")
             : i18n::tr("jamais joué : le jeu s'arrête à la première carte manquante"));
  }
}

}  // namespace check
