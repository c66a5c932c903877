// Reading a map file into the grid.
#include "levels/map_file.h"

#include <sstream>

#include "levels/level_paths.h"
#include "levels/ordinary_file.h"

namespace levels {

namespace {

// Adds one character to the line being read, keeping only what the game reads.
void addCharacter(MapLine& line, char c) {
  if (line.text.size() < static_cast<std::size_t>(MapLineLength)) line.text += c;
  ++line.fullLength;
}

}  // namespace

MapLines readMapLines(std::istream& in) {
  MapLines result;
  MapLine line;
  bool lineStarted = false;
  bool carriageReturnPending = false;  // a "\r" is held back until we know a "\n" follows
  auto endLine = [&]() {
    result.lines.push_back(line);
    ++result.totalLines;
    line = MapLine{};
    lineStarted = false;
  };
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) return result;
  for (int next = buffer->sbumpc(); next != std::char_traits<char>::eof();
       next = buffer->sbumpc()) {
    if (static_cast<int>(result.lines.size()) == MapLineLimit) {
      // One byte after the last line the game reads: the file goes on, unread.
      ++result.totalLines;
      result.cut = true;
      return result;
    }
    if (line.fullLength > MapLineByteLimit) {
      endLine();
      result.cut = true;
      return result;
    }
    const char c = static_cast<char>(next);
    if (carriageReturnPending) {
      carriageReturnPending = false;
      if (c == '\n') {
        endLine();
        continue;
      }
      addCharacter(line, '\r');
    }
    if (c == '\n') {
      endLine();
    } else if (c == '\r') {
      carriageReturnPending = true;
      lineStarted = true;
    } else {
      addCharacter(line, c);
      lineStarted = true;
    }
  }
  if (carriageReturnPending) addCharacter(line, '\r');
  if (lineStarted) endLine();
  return result;
}

LoadStatus applyMapLines(board::Board& board, const MapLines& lines) {
  bool player1Seen = false;
  bool player2Seen = false;
  bool goalSeen = false;
  const int rows = static_cast<int>(lines.lines.size()) < board::BoardSize
                       ? static_cast<int>(lines.lines.size())
                       : board::BoardSize;
  for (int row = 0; row < rows; ++row) {
    const std::string& text = lines.lines[row].text;
    // Positions past the end of a short line keep their cells; a 30th character is ignored.
    const int columns = static_cast<int>(text.size()) < board::BoardSize
                            ? static_cast<int>(text.size())
                            : board::BoardSize;
    for (int column = 0; column < columns; ++column) {
      const char c = text[column];
      if (c == KeepCell1 || c == KeepCell2) continue;
      board.setCell(row, column, c);
      if (c == board::Player1Cell) {
        board.player1().setPosition(row, column);
        player1Seen = true;
      } else if (c == board::Player2Cell) {
        board.player2().setPosition(row, column);
        player2Seen = true;
      } else if (c == board::GoalCell) {
        board.goal().setPosition(row, column);
        goalSeen = true;
      }
    }
  }
  return player1Seen && player2Seen && goalSeen ? LoadOk : MapInvalid;
}

LoadStatus loadMap(board::Board& board, const std::string& root) {
  OrdinaryFile file(mapPath(board.level(), root));
  std::string text;
  if (file.state() != FileState::Readable || !file.readPrefix(MapReadBytes, text)) {
    return MapMissing;
  }
  std::istringstream in(text);
  return applyMapLines(board, readMapLines(in));
}

}  // namespace levels
