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

// The installed pack's second sound list, "liste_son.en.txt" beside the first: the same rows,
// but the spoken ones name the English speech. Read only from the installed pack, by a game
// that speaks English; a tree of one's own is played as its liste_son.txt says.
constexpr const char* EnglishSoundListName = "liste_son.en.txt";
// "./Niveau/level0/liste_son.en.txt".
std::string englishSoundListPath(const std::string& root = "");

}  // namespace levels
