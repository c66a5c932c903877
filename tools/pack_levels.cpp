/*
 * Finds the numbered levels of a source folder and measures each map for its timer. The path
 * helpers hold the folder layouts, findLevels settles which levels exist, and readLevel then loads
 * one map into a board and counts each player's steps to the goal.
 */
#include "tools/pack_levels.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "board/board.h"
#include "board/paths.h"
#include "levels/map_file.h"
#include "pack/level_timer.h"

namespace pack {

std::string packLevelFolder(const std::string& packDir, int level) {
  return packDir + "/Niveau/level" + std::to_string(level);
}

std::string sourceMapPath(const std::string& levelsDir, int level) {
  return levelsDir + "/level" + std::to_string(level) + "/" + MapFileName;
}

std::vector<int> findLevels(const std::string& levelsDir) {
  std::vector<int> levels;
  // With level0, level1 and level3 present, the result is 0 and 1.
  for (int level = 0; std::filesystem::is_regular_file(sourceMapPath(levelsDir, level)); ++level) {
    levels.push_back(level);
  }
  return levels;
}

int readLevel(const std::string& levelsDir, int level, LevelInfo& info) {
  // The number and path are set before anything can fail, so a caller can name the map in its
  // message.
  info = LevelInfo{};
  info.level = level;
  info.mapPath = sourceMapPath(levelsDir, level);
  std::ifstream in(info.mapPath, std::ios::binary);
  if (!in) return LevelMapMissing;
  board::Board grid;
  if (levels::applyMapLines(grid, levels::readMapLines(in)) != levels::LoadOk) {
    return LevelMapInvalid;
  }
  const board::Player& p1 = grid.player1();
  const board::Player& p2 = grid.player2();
  info.player1Steps = board::stepsToGoal(grid, p1.row(), p1.column());
  info.player2Steps = board::stepsToGoal(grid, p2.row(), p2.column());
  if (info.player1Steps == board::Unreachable || info.player2Steps == board::Unreachable) {
    return LevelNoPath;
  }
  // The longer way counts: with 12 and 30 steps, the timer is sized for 30.
  info.timerSeconds = timerSecondsFor(level, std::max(info.player1Steps, info.player2Steps));
  return LevelOk;
}

}  // namespace pack
