// Fuzz target: any bytes as a map file, read and written into the grid, then the same bytes
// as move commands. Aborts when a position leaves the board or a flag is not 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/moves.h"
#include "board/sensing.h"
#include "levels/map_file.h"

namespace {

constexpr std::size_t MaxMoves = 256;

void check(bool condition) {
  if (!condition) std::abort();
}

bool validCoordinate(int value) {
  return value == board::NotPlaced || (value >= 0 && value < board::BoardSize);
}

void checkPlaced(int row, int column) {
  check(validCoordinate(row) && validCoordinate(column));
  check((row == board::NotPlaced) == (column == board::NotPlaced));
}

void checkBoard(const board::Board& b) {
  for (int number : {1, 2}) {
    const board::Player& p = b.player(number);
    checkPlaced(p.row(), p.column());
    check(p.inPlay() == 0 || p.inPlay() == 1);
    for (int s = 0; s < board::SenseCount; ++s) check(p.sense(s) == 0 || p.sense(s) == 1);
  }
  checkPlaced(b.goal().row(), b.goal().column());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  const levels::MapLines lines = levels::readMapLines(in);
  check(lines.lines.size() <= static_cast<std::size_t>(levels::MapLineLimit));
  check(lines.totalLines >= static_cast<long long>(lines.lines.size()));
  check(lines.totalLines <= static_cast<long long>(levels::MapLineLimit) + 1);
  const std::streamoff position = in.tellg();
  const std::size_t consumed = position < 0 ? size : static_cast<std::size_t>(position);
  check(consumed <= levels::MapReadBytes);
  for (const levels::MapLine& line : lines.lines) {
    check(line.text.size() <= static_cast<std::size_t>(levels::MapLineLength));
    check(line.fullLength >= static_cast<long long>(line.text.size()));
  }

  board::Board b;
  const levels::LoadStatus status = levels::applyMapLines(b, lines);
  check(status == levels::LoadOk || status == levels::MapInvalid);
  checkBoard(b);
  // Right after a load each placed marker stands on its own character.
  if (b.player1().row() != board::NotPlaced)
    check(b.cell(b.player1().row(), b.player1().column()) == board::Player1Cell);
  if (b.goal().row() != board::NotPlaced)
    check(b.cell(b.goal().row(), b.goal().column()) == board::GoalCell);

  board::senseWalls(b, 1);
  board::senseWalls(b, 2);
  for (std::size_t i = 0; i < size && i < MaxMoves; ++i) {
    const auto command = static_cast<board::MoveCommand>(data[i] % 8);
    const board::MoveResult result = board::applyMoveCommand(b, command);
    check(result >= board::Player1Blocked && result <= board::Player2BlockedByPlayer1);
    checkBoard(b);
  }
  // A second map over the first: kept cells and positions must stay as sound.
  const levels::LoadStatus again = levels::applyMapLines(b, lines);
  check(again == status);
  checkBoard(b);
  return 0;
}
