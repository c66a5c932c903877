// The level checker's look at the folders of a tree that the game never plays.
#pragma once

#include <string>
#include <vector>

#include "tools/level_check.h"

namespace check {

// Level folders the game never reaches: after the first missing map, or misnamed.
void checkStrayFolders(const std::string& folder, int levelCount, std::vector<Finding>& findings);

}  // namespace check
