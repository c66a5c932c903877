// The level checker's look at sound memory: the sounds a level holds, set against the game's
// budget.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sound/slot_plan.h"
#include "tools/level_check.h"

namespace check {

// The paths whose sounds the game holds while a level is played: level 0's, and the rows as
// the levels so far have left them.
struct HeldPaths {
  std::array<std::string, slots::SoundBankCapacity> rows;
  std::set<std::string> levelZero;
};

// Reports sounds of a level that would hold more than the game's budget; `bytes` holds the
// bytes of each sound that decodes, by path.
void checkBudget(const HeldPaths& held, const std::map<std::string, std::size_t>& bytes, int level,
                 std::vector<Finding>& findings);

}  // namespace check
