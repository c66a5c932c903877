// The maze board: the 29 x 29 grid of one-character cells, the level number, the two players
// and the goal. Pure data and rules, no I/O.
#pragma once

#include <array>
#include <string>

namespace board {

constexpr int BoardSize = 29;  // rows and columns 0..28
constexpr int NotPlaced = -1;  // row or column of a player or goal the map has not placed
constexpr int SenseCount = 12;

constexpr char WallCell = '#';
constexpr char GoalCell = '@';
constexpr char Player1Cell = '1';
constexpr char Player2Cell = '2';
constexpr char TrackCell = ' ';  // written where a player has just left

// Cells are printed as stored when they are printable ASCII; any other byte shows as '?'.
constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char LastPrintable = 0x7E;
constexpr char UnprintableStandIn = '?';
// The character the print shows for a cell.
char printedCell(char c);

// Where a player stands, whether it takes part in the level, and its sense flags.
class Player {
 public:
  int row() const { return row_; }
  int column() const { return column_; }
  void setPosition(int row, int column) {
    row_ = row;
    column_ = column;
  }
  int inPlay() const { return inPlay_; }  // 0 or 1
  void setInPlay(int flag) { inPlay_ = flag; }
  int sense(int index) const { return senses_[index]; }  // index 0..11
  void setSense(int index, int value) { senses_[index] = value; }
  // Whole part of the straight-line distance in cells to (row, column).
  int distanceTo(int row, int column) const;

 private:
  int row_ = NotPlaced;
  int column_ = NotPlaced;
  int inPlay_ = 0;
  std::array<int, SenseCount> senses_{};  // all 0 until first sensed
};

class Goal {
 public:
  int row() const { return row_; }
  int column() const { return column_; }
  void setPosition(int row, int column) {
    row_ = row;
    column_ = column;
  }

 private:
  int row_ = NotPlaced;
  int column_ = NotPlaced;
};

class Board {
 public:
  Board();  // every cell a wall, level 0, players and goal not placed

  char cell(int row, int column) const { return cells_[row * BoardSize + column]; }
  void setCell(int row, int column, char c) { cells_[row * BoardSize + column] = c; }
  static bool onBoard(int row, int column) {
    return row >= 0 && row < BoardSize && column >= 0 && column < BoardSize;
  }

  int level() const { return level_; }
  void setLevel(int level) { level_ = level; }

  Player& player1() { return player1_; }
  Player& player2() { return player2_; }
  const Player& player1() const { return player1_; }
  const Player& player2() const { return player2_; }
  // Player 1 for number 1, player 2 for any other number.
  Player& player(int number) { return number == 1 ? player1_ : player2_; }
  const Player& player(int number) const { return number == 1 ? player1_ : player2_; }
  Goal& goal() { return goal_; }
  const Goal& goal() const { return goal_; }

  // The print: an empty line, then 29 lines of 29 cells as stored, each byte that is not
  // printable ASCII shown as UnprintableStandIn.
  std::string printText() const;

 private:
  std::array<char, BoardSize * BoardSize> cells_;
  int level_ = 0;
  Player player1_;
  Player player2_;
  Goal goal_;
};

}  // namespace board
