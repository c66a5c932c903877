// Paths of the level tree.
#include "board/level_paths.h"

#include <filesystem>
#include <fstream>

namespace board {

std::string levelText(int level) { return std::to_string(level); }

std::string levelFolder(int level, const std::string& root) {
  return root + "./Niveau/level" + levelText(level);
}

std::string mapPath(int level, const std::string& root) {
  return levelFolder(level, root) + "/carte.txt";
}

std::string soundListPath(const std::string& root) {
  return levelFolder(0, root) + "/liste_son.txt";
}

bool isReadableFile(const std::string& path) {
  // A folder opens for reading on Linux but yields no bytes: it must not count as a file.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  return file.is_open();
}

}  // namespace board
