// Paths of the level tree.
#include "levels/level_paths.h"

namespace levels {

// Builds paths by concatenation alone, never looking at the disk, with levelFolder as their common
// stem.
std::string levelText(int level) { return std::to_string(level); }

std::string levelFolder(int level, const std::string& root) {
  // Nothing is put between root and the dot: "tree/" gives "tree/./Niveau/level10", but "tree"
  // would give "tree./Niveau/level10".
  return root + "./Niveau/level" + levelText(level);
}

std::string mapPath(int level, const std::string& root) {
  return levelFolder(level, root) + "/carte.txt";
}

std::string soundListPath(const std::string& root) {
  return levelFolder(0, root) + "/liste_son.txt";
}

std::string languageSoundListName(const std::string& code) { return "liste_son." + code + ".txt"; }

std::string languageSoundListPath(const std::string& code, const std::string& root) {
  return levelFolder(0, root) + "/" + languageSoundListName(code);
}

}  // namespace levels
