// The level checker's look at the maps, beyond checkMap: the cells a map keeps that no map
// before it wrote.
#pragma once

#include <array>
#include <vector>

#include "board/board.h"
#include "levels/map_file.h"
#include "tools/level_check.h"

namespace check {

// Cells some map has written, row by row.
using WrittenCells = std::array<bool, board::BoardSize * board::BoardSize>;

// Warns of "," and "!" that keep a cell no earlier map has written, and marks what this map
// writes.
void checkNeverWritten(const levels::MapLines& lines, int level, WrittenCells& written,
                       std::vector<Finding>& findings);

}  // namespace check
