// The levels of the pack as the generator finds them: each level's map, read with the game's
// own map reader, and the shortest way of each player to the goal, which sizes its timer.
#pragma once

#include <string>
#include <vector>

namespace pack {

enum LevelResult : int { LevelOk = 0, LevelMapMissing = 1, LevelMapInvalid = 2, LevelNoPath = 3 };

struct LevelInfo {
  int level = 0;
  std::string mapPath;
  int player1Steps = 0;  // move keys from the start to the goal
  int player2Steps = 0;
  int timerSeconds = 0;
};

constexpr const char* MapFileName = "carte.txt";
constexpr const char* SoundListName = "liste_son.txt";

// "<packDir>/Niveau/level<N>": the folder the game reads as "./Niveau/level<N>" when it runs
// in <packDir>.
std::string packLevelFolder(const std::string& packDir, int level);
// "<levelsDir>/level<N>/carte.txt".
std::string sourceMapPath(const std::string& levelsDir, int level);
// Level numbers 0, 1, 2 ... whose map exists under `levelsDir`, up to the first missing one.
std::vector<int> findLevels(const std::string& levelsDir);
// Reads one map and measures it. LevelNoPath when a player cannot reach the goal.
int readLevel(const std::string& levelsDir, int level, LevelInfo& info);

}  // namespace pack
