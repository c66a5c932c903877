// The level checker's logic: reads a level tree as the game would and lists what would stop
// the game or trouble the players, as French lines for the console and a screen reader.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "levels/map_file.h"
#include "text/printable.h"

namespace check {

enum class Severity { Error, Warning };

constexpr int TreeWide = -1;  // level of a finding about the tree rather than one level

struct Finding {
  Severity severity = Severity::Error;
  int level = TreeWide;
  std::string file;  // relative to the level folder, or to the tree for TreeWide; "" if none
  int line = 0;      // 1-based line of `file`; 0 when the finding has no line
  std::string message;
};

// What the map checks learnt about one level's map once applied over the carried grid.
struct MapReport {
  std::vector<Finding> findings;
  int farthestSteps = 0;  // fewest moves of the farther player that can reach the goal
};

// Applies `lines` over `grid` (as the game does, "," and "!" keeping a cell) and checks the
// map: its shape, its markers and characters, both players' ways to the goal, open edges.
MapReport checkMap(board::Board& grid, const levels::MapLines& lines, int level);

enum ExitStatus : int {
  Playable = 0,
  HasErrors = 1,
  NotALevelTree = 2,
};

struct TreeReport {
  std::vector<Finding> findings;
  int levelCount = 0;  // maps found, levels 0 .. levelCount - 1
  ExitStatus status = Playable;
};

// Reads "Niveau/levelN/..." under `folder` for N = 0, 1 ... until the first missing map.
TreeReport checkTree(const std::string& folder);

// One finding as a line of text without its line end, e.g.
// "Niveau 3 : erreur : carte.txt ligne 12 : 31 caractères (29 ou 30 attendus)".
std::string formatFinding(const Finding& finding);
// The closing line: levels read, errors and warnings counted, playable or not.
std::string formatSummary(const TreeReport& report);

// Text from the tree made safe to print, as the game prints names.
using text::printable;

}  // namespace check
