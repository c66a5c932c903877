// What the saves into the user's state folder share: how long a save may wait for another
// process's lock on the folder, and how the folder is named in a line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace game {

constexpr mode_t StateFolderMode = 0700;  // the state folder is the user's own
constexpr mode_t StateFileMode = 0600;

// A save asks for the folder's lock for this long before it leaves the file for later: the
// game's thread never waits longer at a level's start or a volume key.
constexpr std::chrono::milliseconds SavePatience{100};
// A save left for later is tried again at each new save without waiting at all, and for this
// long when the game ends.
constexpr std::chrono::milliseconds RetryPatience{0};
constexpr std::chrono::milliseconds LastSavePatience{1000};

// The folder as a line names it: made printable, since it comes from the environment, or a
// note that neither XDG_STATE_HOME nor HOME gave one.
std::string shownStateFolder(const std::string& folder);

}  // namespace game
