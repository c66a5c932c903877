// One map checked as the game reads it over the grid the earlier levels left: its shape, its
// characters and markers, both players' ways to the goal and the edges of the board.
#include "tools/check_map.h"

#include <algorithm>
#include <string>

#include "board/paths.h"
#include "i18n/translation.h"
#include "tools/check_format.h"

namespace check {

namespace {

constexpr int MarkerCount = 3;  // "1", "2", "@"
constexpr char Markers[MarkerCount] = {board::Player1Cell, board::Player2Cell, board::GoalCell};

// Where a map holds one of the markers: how many times, and the last of them.
struct Seen {
  int count = 0;
  int row = -1;
  int column = -1;
};
using SeenMarkers = std::array<Seen, MarkerCount>;

// Cells a player can reach, row by row.
using ReachedCells = std::array<bool, board::BoardSize * board::BoardSize>;

bool knownCell(char c) {
  switch (c) {
    case board::WallCell:
    case board::TrackCell:
    case board::Player1Cell:
    case board::Player2Cell:
    case board::GoalCell:
    case levels::KeepCell1:
    case levels::KeepCell2:
      return true;
    default:
      return false;
  }
}

const char* markerRole(char marker) {
  switch (marker) {
    case board::Player1Cell:
      return i18n::tr("joueur 1");
    case board::Player2Cell:
      return i18n::tr("joueur 2");
    default:
      // TRANSLATORS: the goal cell "@" of a map, named in a list of missing markers.
      return i18n::tr("arrivée");
  }
}

// The cells of a line that the game stores or keeps: positions 0..28.
int rowWidth(const levels::MapLine& line) {
  return std::min<int>(static_cast<int>(line.text.size()), board::BoardSize);
}

void checkLineCount(const levels::MapLines& lines, int level, std::vector<Finding>& findings) {
  const int kept = static_cast<int>(lines.lines.size());
  const bool cutInLine = lines.cut && lines.totalLines == kept;
  if (lines.totalLines > levels::MapLineLimit) {
    add(findings, Severity::Warning, level, MapName, levels::MapLineLimit + 1,
        i18n::tr("plus de 29 lignes, le jeu ne lit pas la suite"));
  } else if (lines.totalLines < board::BoardSize && !cutInLine) {
    add(findings, Severity::Error, level, MapName, 0,
        i18n::format(i18n::trn("%lld ligne (29 attendues)", "%lld lignes (29 attendues)",
                               static_cast<unsigned long long>(lines.totalLines)),
                     lines.totalLines));
  }
}

void checkLineLength(const levels::MapLine& line, int level, int fileLine,
                     std::vector<Finding>& findings) {
  if (line.fullLength > levels::MapLineByteLimit) {
    add(findings, Severity::Error, level, MapName, fileLine,
        i18n::format(i18n::tr("plus de %d caractères (29 ou 30 attendus), le jeu ne lit pas la "
                              "suite de la carte"),
                     static_cast<int>(levels::MapLineByteLimit)));
  } else if (line.fullLength != board::BoardSize && line.fullLength != levels::MapLineLength) {
    add(findings, Severity::Error, level, MapName, fileLine,
        i18n::format(
            i18n::trn("%lld caractère (29 ou 30 attendus)", "%lld caractères (29 ou 30 attendus)",
                      static_cast<unsigned long long>(line.fullLength)),
            static_cast<long long>(line.fullLength)));
  }
}

// The characters of one line: the markers it holds, bytes the board cannot show, characters
// the game takes for a passage, and a marker in the 30th place, which the game ignores.
void checkLineCharacters(const levels::MapLine& line, int row, int level, SeenMarkers& seen,
                         std::vector<Finding>& findings) {
  const int fileLine = row + 1;
  int strange = 0;
  int firstStrange = -1;
  int unprintable = 0;
  int firstUnprintable = -1;
  for (int column = 0; column < rowWidth(line); ++column) {
    const char c = line.text[column];
    for (int m = 0; m < MarkerCount; ++m) {
      if (c != Markers[m]) continue;
      ++seen[m].count;
      seen[m].row = row;
      seen[m].column = column;
    }
    if (board::printedCell(c) != c) {
      if (firstUnprintable < 0) firstUnprintable = column;
      ++unprintable;
    } else if (!knownCell(c)) {
      if (firstStrange < 0) firstStrange = column;
      ++strange;
    }
  }
  if (unprintable > 0) {
    const std::string byte = printable(std::string(1, line.text[firstUnprintable]));
    add(findings, Severity::Error, level, MapName, fileLine,
        unprintable > 1
            ? i18n::format(i18n::tr("octet non imprimable %s en colonne %d (%d dans la ligne), "
                                    "le plateau l'affiche « ? » et le joueur ne voit pas la "
                                    "case voulue"),
                           byte.c_str(), firstUnprintable + 1, unprintable)
            : i18n::format(i18n::tr("octet non imprimable %s en colonne %d, le plateau "
                                    "l'affiche « ? » et le joueur ne voit pas la case voulue"),
                           byte.c_str(), firstUnprintable + 1));
  }
  if (strange > 0) {
    const std::string shown = quoted(std::string(1, line.text[firstStrange]));
    add(findings, Severity::Warning, level, MapName, fileLine,
        strange > 1 ? i18n::format(i18n::tr("caractère inattendu %s en colonne %d (%d dans la "
                                            "ligne), le jeu en fait un passage"),
                                   shown.c_str(), firstStrange + 1, strange)
                    : i18n::format(i18n::tr("caractère inattendu %s en colonne %d, le jeu en "
                                            "fait un passage"),
                                   shown.c_str(), firstStrange + 1));
  }
  if (static_cast<int>(line.text.size()) > board::BoardSize) {
    const char last = line.text[board::BoardSize];
    for (char m : Markers) {
      if (last == m) {
        add(findings, Severity::Warning, level, MapName, fileLine,
            i18n::format(i18n::tr("le 30e caractère %s est ignoré par le jeu"),
                         quoted(std::string(1, last)).c_str()));
      }
    }
  }
}

// Warns of markers written more than once; returns the markers the map lacks, as the refusal
// names them ("" when it has them all).
std::string checkMarkers(const SeenMarkers& seen, int level, std::vector<Finding>& findings) {
  std::string missing;
  for (int m = 0; m < MarkerCount; ++m) {
    if (seen[m].count == 0) {
      if (!missing.empty()) missing += ", ";
      // TRANSLATORS: a marker and its role: "« 1 » (joueur 1)".
      missing += i18n::format(i18n::tr("%s (%s)"), quoted(std::string(1, Markers[m])).c_str(),
                              markerRole(Markers[m]));
    } else if (seen[m].count > 1) {
      add(findings, Severity::Warning, level, MapName, seen[m].row + 1,
          // TRANSLATORS: how many times a marker is written, the marker, then a column.
          i18n::format(i18n::tr("%d %s dans la carte, le jeu garde le dernier, ici en colonne %d"),
                       seen[m].count, quoted(std::string(1, Markers[m])).c_str(),
                       seen[m].column + 1));
    }
  }
  return missing;
}

// A goal that an earlier level left in a cell this map keeps still ends a move as a goal,
// though the beacon is silent there.
void checkKeptGoals(const board::Board& grid, const levels::MapLines& lines, int level,
                    std::vector<Finding>& findings) {
  const int kept = static_cast<int>(lines.lines.size());
  for (int row = 0; row < board::BoardSize; ++row) {
    for (int column = 0; column < board::BoardSize; ++column) {
      if (grid.cell(row, column) != board::GoalCell) continue;
      const bool written = row < kept && column < rowWidth(lines.lines[row]) &&
                           lines.lines[row].text[column] == board::GoalCell;
      if (written) continue;
      add(findings, Severity::Warning, level, MapName, row + 1,
          i18n::format(i18n::tr("colonne %d, la case garde l'arrivée « @ » d'un niveau précédent, "
                                "qui compte encore"),
                       column + 1));
    }
  }
}

// Both players' ways to the goal: an error for a player who cannot reach it; the cells they
// can reach and the farther one's fewest moves go to `reached` and the report.
void checkWays(const board::Board& grid, int level, ReachedCells& reached, MapReport& report) {
  for (int number = 1; number <= 2; ++number) {
    const board::Player& player = grid.player(number);
    const int steps = board::stepsToGoal(grid, player.row(), player.column());
    if (steps == board::Unreachable) {
      add(report.findings, Severity::Error, level, MapName, player.row() + 1,
          i18n::format(i18n::tr("le joueur %d, colonne %d, ne peut pas atteindre l'arrivée"),
                       number, player.column() + 1));
      continue;
    }
    report.farthestSteps = std::max(report.farthestSteps, steps);
    const board::DistanceGrid distance = board::distancesFrom(grid, player.row(), player.column());
    for (size_t i = 0; i < distance.size(); ++i)
      if (distance[i] != board::Unreachable) reached[i] = true;
  }
}

// Edge cells a player can reach that are not walls.
void checkOpenEdges(const board::Board& grid, const ReachedCells& reached, int level,
                    std::vector<Finding>& findings) {
  int openEdge = 0;
  int firstRow = -1;
  int firstColumn = -1;
  const int last = board::BoardSize - 1;
  for (int row = 0; row <= last; ++row) {
    for (int column = 0; column <= last; ++column) {
      const bool edge = row == 0 || row == last || column == 0 || column == last;
      if (!edge || !reached[row * board::BoardSize + column]) continue;
      if (grid.cell(row, column) == board::WallCell) continue;
      if (openEdge++ == 0) {
        firstRow = row;
        firstColumn = column;
      }
    }
  }
  if (openEdge > 0) {
    add(findings, Severity::Warning, level, MapName, firstRow + 1,
        // TRANSLATORS: %1$d is the count of open cells, %2$d the column of the first.
        i18n::format(i18n::trn("bord du plateau ouvert en colonne %2$d (%1$d case accessible "
                               "sur le bord)",
                               "bord du plateau ouvert en colonne %2$d (%1$d cases accessibles "
                               "sur le bord)",
                               static_cast<unsigned long long>(openEdge)),
                     openEdge, firstColumn + 1));
  }
}

}  // namespace

MapReport checkMap(board::Board& grid, const levels::MapLines& lines, int level) {
  MapReport report;
  std::vector<Finding>& findings = report.findings;
  checkLineCount(lines, level, findings);
  SeenMarkers seen;
  for (int row = 0; row < static_cast<int>(lines.lines.size()); ++row) {
    checkLineLength(lines.lines[row], level, row + 1, findings);
    checkLineCharacters(lines.lines[row], row, level, seen, findings);
  }
  const std::string missing = checkMarkers(seen, level, findings);

  const levels::LoadStatus status = levels::applyMapLines(grid, lines);
  if (!missing.empty() || status != levels::LoadOk) {
    add(findings, Severity::Error, level, MapName, 0,
        // TRANSLATORS: the map is refused; %s lists the missing markers, or says "un repère".
        i18n::format(i18n::tr("refusée par le jeu, il manque %s"),
                     missing.empty() ? i18n::tr("un repère") : missing.c_str()));
    return report;
  }
  checkKeptGoals(grid, lines, level, findings);
  ReachedCells reached{};
  checkWays(grid, level, reached, report);
  checkOpenEdges(grid, reached, level, findings);
  return report;
}

void checkNeverWritten(const levels::MapLines& lines, int level, WrittenCells& written,
                       std::vector<Finding>& findings) {
  int count = 0;
  int firstRow = -1;
  int firstColumn = -1;
  for (int row = 0; row < static_cast<int>(lines.lines.size()); ++row) {
    const levels::MapLine& line = lines.lines[row];
    for (int column = 0; column < rowWidth(line); ++column) {
      const char c = line.text[column];
      bool& cell = written[row * board::BoardSize + column];
      if (c != levels::KeepCell1 && c != levels::KeepCell2) {
        cell = true;
      } else if (!cell && count++ == 0) {
        firstRow = row;
        firstColumn = column;
      }
    }
  }
  if (count == 0) return;
  add(findings, Severity::Warning, level, MapName, firstRow + 1,
      // TRANSLATORS: %1$d is the count of kept cells, %2$d the column of the first.
      i18n::format(i18n::trn("colonne %2$d (%1$d case gardée qu'aucune carte n'a écrite) : un "
                             "mur au premier passage, mais après une partie perdue ce que le "
                             "dernier niveau joué y a laissé",
                             "colonne %2$d (%1$d cases gardées qu'aucune carte n'a écrite) : un "
                             "mur au premier passage, mais après une partie perdue ce que le "
                             "dernier niveau joué y a laissé",
                             static_cast<unsigned long long>(count)),
                   count, firstColumn + 1));
}

}  // namespace check
