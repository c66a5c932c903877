/*
 * Checks how map text becomes board state, from the bytes of a file to cells, marker positions and
 * a load status. Most cases feed a string through readMapLines and hand the resulting MapLines to
 * applyMapLines, then look at the board's cells, players, goal or printed text. Loading does not
 * clear a board first, so several tests load two maps in a row to see what the earlier one leaves
 * behind. The last tests go through loadMap with real files in a temporary folder, and through the
 * functions that build the paths.
 */
#include "levels/map_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "levels/level_paths.h"
#include "support/temp_dir.h"

namespace {

using board::Board;
using board::BoardSize;
using levels::LoadStatus;
using levels::MapLines;

// Seconds until SIGALRM, whose default action ends the whole process, so a blocked read stops the
// run instead of hanging it.
constexpr unsigned WatchdogSeconds = 10;

MapLines linesOf(const std::string& text) {
  std::istringstream in(text);
  return levels::readMapLines(in);
}

// Writes over whatever the board already holds; tests that need an untouched board make a new one.
LoadStatus apply(Board& b, const std::string& text) {
  return levels::applyMapLines(b, linesOf(text));
}

// The row as the print shows it.
std::string rowText(const Board& b, int row) {
  std::string text;
  for (int c = 0; c < BoardSize; ++c) text += b.cell(row, c);
  return text;
}

// A new board is all walls: the map sets four cells of row 0, and the other 25 of its 29 still
// print as '#'.
TEST(BoardPrint, EmptyLineThen29RowsAsStored) {
  Board b;
  ASSERT_EQ(apply(b, "1 2@\n"), levels::LoadOk);
  // Set directly, because a "," in a map file means "keep this cell" and would not reach the grid.
  b.setCell(28, 28, ',');
  std::string expected = "\n1 2@" + std::string(25, '#') + "\n";
  for (int r = 1; r < 28; ++r) expected += std::string(BoardSize, '#') + "\n";
  expected += std::string(28, '#') + ",\n";
  EXPECT_EQ(b.printText(), expected);
}

// No map can send the terminal a control or escape sequence: the grid keeps the bytes, the
// print shows a stand-in.
TEST(BoardPrint, EveryByteThatIsNotPrintableAsciiShowsAsAStandIn) {
  Board b;
  const std::string row = std::string("1 2@\x1b]0;x\x07\xc3\xa9\x7f~ \x01", 16) + '\0';
  ASSERT_EQ(levels::applyMapLines(b, linesOf(row + "\n")), levels::LoadOk);
  EXPECT_EQ(b.cell(0, 4), '\x1b');
  EXPECT_EQ(b.printText().substr(0, 1 + 17), "\n1 2@?]0;x????~ ??");
}

TEST(MapLoad, PlacesMarkersWhereTheyAreWritten) {
  Board b;
  ASSERT_EQ(apply(b, "#####\n#1 2#\n#  @#\n"), levels::LoadOk);
  EXPECT_EQ(b.player1().row(), 1);
  EXPECT_EQ(b.player1().column(), 1);
  EXPECT_EQ(b.player2().row(), 1);
  EXPECT_EQ(b.player2().column(), 3);
  EXPECT_EQ(b.goal().row(), 2);
  EXPECT_EQ(b.goal().column(), 3);
  // The line has five characters; the sixth cell is the wall that a new board starts with.
  EXPECT_EQ(rowText(b, 1).substr(0, 6), "#1 2##");
}

TEST(MapLoad, KeepCharactersAndShortLinesLeaveCellsFromTheLastMap) {
  Board b;
  ASSERT_EQ(apply(b, "1 2@ab\n  xyz\n"), levels::LoadOk);
  // "," and "!" skip their cell; a short line leaves the rest of its row; a missing line
  // leaves its whole row.
  ASSERT_EQ(apply(b, ",!@21\nq\n"), levels::LoadOk);
  // Row 0 held "1 2@ab". Columns 0 and 1 are kept, "@21" overwrites columns 2 to 4, and "b" in
  // column 5 lies past the end of the new line.
  EXPECT_EQ(rowText(b, 0).substr(0, 7), "1 @21b#");
  EXPECT_EQ(rowText(b, 1).substr(0, 6), "q xyz#");
  // Player 1 follows the marker in the new file, although the old '1' is still in the grid at
  // column 0.
  EXPECT_EQ(b.player1().column(), 4);
  EXPECT_EQ(b.player2().column(), 3);
  EXPECT_EQ(b.goal().column(), 2);
}

TEST(MapLoad, MarksCountOnlyWhenTheFileItselfHoldsThem) {
  struct Case {
    const char* name;
    std::string text;
    LoadStatus expected;
  };
  // 3 + 26 characters fill columns 0 to 28, so the '@' falls just outside the 29 columns of the
  // board.
  const std::string thirtyWithGoalLast = "1 2" + std::string(26, ' ') + "@";
  const std::vector<Case> cases = {
      {"complete", "1\n2\n@\n", levels::LoadOk},
      {"no player 2", "1 @\n", levels::MapInvalid},
      {"no player 1", "2 @\n", levels::MapInvalid},
      {"no goal", "1 2\n", levels::MapInvalid},
      {"goal only as the 30th character", thirtyWithGoalLast + "\n", levels::MapInvalid},
      {"goal on the 30th line", "1 2\n" + std::string(28, '\n') + "@\n", levels::MapInvalid},
      {"empty file", "", levels::MapInvalid},
  };
  for (const Case& c : cases) {
    Board b;
    // Markers already in the grid from an earlier map do not count for this one.
    ASSERT_EQ(apply(b, "1 2@\n"), levels::LoadOk);
    EXPECT_EQ(apply(b, c.text), c.expected) << c.name;
  }
}

// MapInvalid does not undo anything: the cells and markers that were read stay on the board, and a
// player without a marker keeps the row -1 of a new board.
TEST(MapLoad, InvalidMapStillWritesItsCells) {
  Board b;
  EXPECT_EQ(apply(b, "  1\n"), levels::MapInvalid);
  EXPECT_EQ(rowText(b, 0).substr(0, 4), "  1#");
  EXPECT_EQ(b.player1().row(), 0);
  EXPECT_EQ(b.player1().column(), 2);
  EXPECT_EQ(b.player2().row(), -1);

  Board empty;
  const std::string before = empty.printText();
  EXPECT_EQ(apply(empty, ""), levels::MapInvalid);
  EXPECT_EQ(empty.printText(), before);
}

// Markers are taken row by row from the top, so the '1' at row 2, column 1 replaces those at row
// 0, columns 0 and 4.
TEST(MapLoad, LaterMarkerWinsAndEveryCopyStaysInTheGrid) {
  Board b;
  ASSERT_EQ(apply(b, "1 @ 1\n2  @\n 1\n"), levels::LoadOk);
  EXPECT_EQ(b.player1().row(), 2);
  EXPECT_EQ(b.player1().column(), 1);
  EXPECT_EQ(b.goal().row(), 1);
  EXPECT_EQ(b.goal().column(), 3);
  EXPECT_EQ(b.cell(0, 0), '1');
  EXPECT_EQ(b.cell(0, 4), '1');
  EXPECT_EQ(b.cell(0, 2), '@');
}

TEST(MapRead, LineEndsAsTextModeReadsThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // The case with a NUL gives its length of 3 explicitly, since a plain literal would end at the
  // NUL.
  const std::vector<Case> cases = {
      {"final line end adds no line", "ab\ncd\n", {"ab", "cd"}},
      {"last line without line end", "ab\ncd", {"ab", "cd"}},
      {"empty lines count", "\n\nx\n", {"", "", "x"}},
      {"CRLF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"lone CR is a character", "a\rb\n\r", {"a\rb", "\r"}},
      {"NUL and high bytes are characters", std::string("a\0\xff", 3), {std::string("a\0\xff", 3)}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    const MapLines read = linesOf(c.text);
    std::vector<std::string> texts;
    for (const auto& line : read.lines) texts.push_back(line.text);
    EXPECT_EQ(texts, c.lines) << c.name;
    EXPECT_EQ(read.totalLines, static_cast<long long>(c.lines.size())) << c.name;
  }
}

// The reader takes no more of a file than the game can use, whatever the file holds.
TEST(MapRead, StopsAfter29LinesOrInsideAnOverlongLine) {
  // Here `lines` is how many lines are kept, while `totalLines` may count one more that was only
  // noticed: 29 rows followed by a million empty lines give 29 and 30. `cut` tells that the file
  // went on past what was taken.
  struct Case {
    const char* name;
    std::string text;
    std::size_t lines;
    long long totalLines;
    bool cut;
    long long firstLength;
  };
  const std::string rows = [] {
    std::string text;
    for (int i = 0; i < 29; ++i) text += std::string(29, '#') + "\r\n";
    return text;
  }();
  const long long overlong = levels::MapLineByteLimit + 1;
  const std::vector<Case> cases = {
      {"29 lines", rows, 29, 29, false, 29},
      {"more lines are not read", rows + "2\n" + std::string(1 << 20, '\n'), 29, 30, true, 29},
      {"an empty 30th line is one more", rows + "\n", 29, 30, true, 29},
      {"the longest line is read on", std::string(levels::MapLineByteLimit, 'x') + "\r\n2\n", 2, 2,
       false, levels::MapLineByteLimit},
      {"an overlong line ends the reading", std::string(100000, 'x') + "\r\n" + rows, 1, 1, true,
       overlong},
      {"a file without line ends", std::string(1 << 20, '#'), 1, 1, true, overlong},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    const MapLines read = levels::readMapLines(in);
    ASSERT_EQ(read.lines.size(), c.lines) << c.name;
    EXPECT_EQ(read.totalLines, c.totalLines) << c.name;
    EXPECT_EQ(read.cut, c.cut) << c.name;
    // The recorded length may be the expected one or one more, so a row of 29 cells passes with 29
    // or 30.
    EXPECT_GE(read.lines[0].fullLength, c.firstLength) << c.name;
    EXPECT_LE(read.lines[0].fullLength, c.firstLength + 1) << c.name;
    // At most 30 characters of a line are kept, one more than the board is wide, however large its
    // recorded length.
    EXPECT_EQ(read.lines[0].text.size(), std::min<std::size_t>(c.firstLength, 30)) << c.name;
    // tellg returns -1 on a failed stream, which the cast turns into a huge number, so this also
    // requires the reader to leave the stream usable.
    EXPECT_LE(static_cast<std::size_t>(in.tellg()), levels::MapReadBytes) << c.name;
  }
}

TEST(MapFile, OpensTheMapOfTheBoardsLevelUnderTheRoot) {
  testing_support::TempDir dir;
  // The root is put in front of "./Niveau/..." as it stands, so it has to bring its own slash.
  const std::string root = dir.path() + "/";
  dir.write("Niveau/level3/carte.txt", "#1#\r\n#2#\r\n#@#\r\n");
  dir.write("Niveau/level4/carte.txt/placeholder", "");  // a folder named like the map
  // What is no ordinary file counts as missing, and is never waited on nor read for ever.
  std::filesystem::create_directories(dir.file("Niveau/level5"));
  // Opening a FIFO for reading normally waits until something opens it for writing, which here
  // would never happen.
  ASSERT_EQ(mkfifo(dir.file("Niveau/level5/carte.txt").c_str(), 0600), 0);
  std::filesystem::create_directories(dir.file("Niveau/level6"));
  std::filesystem::create_symlink("/dev/zero", dir.file("Niveau/level6/carte.txt"));
  std::filesystem::create_directories(dir.file("Niveau/level7"));
  std::filesystem::create_symlink("carte.txt", dir.file("Niveau/level7/carte.txt"));
  alarm(WatchdogSeconds);  // a reader that blocks ends the test here

  Board b;
  const std::string before = b.printText();
  for (int missing : {0, 4, 5, 6, 7}) {
    b.setLevel(missing);
    EXPECT_EQ(levels::loadMap(b, root), levels::MapMissing) << missing;
    EXPECT_EQ(b.printText(), before) << missing;
  }
  b.setLevel(3);
  EXPECT_EQ(levels::loadMap(b, root), levels::LoadOk);
  EXPECT_EQ(rowText(b, 2).substr(0, 4), "#@##");
  // Cancels the alarm, which would otherwise end a later test in the same process.
  alarm(0);
}

TEST(LevelPaths, DecimalTextWithoutLeadingZeros) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "0"}, {7, "7"}, {10, "10"}, {100, "100"}, {105, "105"}, {1000, "1000"}, {9999, "9999"}};
  for (const auto& [level, text] : cases) EXPECT_EQ(levels::levelText(level), text);
  EXPECT_EQ(levels::mapPath(12), "./Niveau/level12/carte.txt");
  EXPECT_EQ(levels::mapPath(3, "/r/"), "/r/./Niveau/level3/carte.txt");
  EXPECT_EQ(levels::soundListPath(), "./Niveau/level0/liste_son.txt");
}

}  // namespace
