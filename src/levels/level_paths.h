// Paths of the level tree in the working directory: "./Niveau/levelN/...".
#pragma once

#include <string>

namespace levels {

constexpr int HighestLevel = 9999;  // level numbers have at most four digits

// Decimal text of a level number, no leading zeros: "0", "10", "105".
std::string levelText(int level);
// "./Niveau/level" + levelText(level); `root` is put in front ("" for the working directory).
std::string levelFolder(int level, const std::string& root = "");
// The level's map file: levelFolder + "/carte.txt".
std::string mapPath(int level, const std::string& root = "");
// "./Niveau/level0/liste_son.txt".
std::string soundListPath(const std::string& root = "");

// The sound list of a game in the language `code` ("fr", "en"): "liste_son.en.txt" beside
// "liste_son.txt", the same rows, the spoken ones in that language. Any tree may hold one per
// language; a tree without it plays liste_son.txt in every language.
std::string languageSoundListName(const std::string& code);
// "./Niveau/level0/liste_son.en.txt" for "en".
std::string languageSoundListPath(const std::string& code, const std::string& root = "");

}  // namespace levels
