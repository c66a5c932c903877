// The user's state folder, where the progress and the kept volumes live: where it is, what may
// be made to reach it, how long a save into it may wait for another process's lock, and how it
// is named in a line.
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

struct StateFolder {
  std::string path;  // absolute; "" when no folder is known
  // Never made, nor any folder above it: a home that is not there (a system user's) is not
  // the game's to make. "" for none.
  std::string home;
};

// "$XDG_STATE_HOME/dedale" when that is an absolute path, else "$HOME/.local/state/dedale";
// a path of "" when neither is usable. Either pointer may be null.
StateFolder userStateFolder(const char* xdgStateHome, const char* home);

// Makes the folder and those missing above it, but never the home nor a folder above it. True
// when the path is a folder at the end; false for an empty or relative path.
bool makeStateFolder(const StateFolder& folder);

// The folder as a line names it: made printable, since it comes from the environment, or a
// note that neither XDG_STATE_HOME nor HOME gave one.
std::string shownStateFolder(const std::string& folder);

}  // namespace game
