// The environment the program was started with, as the player's shell handed it over, before
// the game set anything of its own (the properties of its sound stream, its language): what a
// program that the game starts for the player, and that outlives it, must get.
#pragma once

#include <string>
#include <vector>

namespace speech {

// "NAME=value" entries. Read from the process's own record of the environment it was
// started with, which setenv and unsetenv never change; where that record cannot be read, the
// environment as it is now.
std::vector<std::string> startingEnvironment();

}  // namespace speech
