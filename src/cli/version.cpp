// The project's version, handed in by the build so that only this file is made again when it
// changes.
#include "cli/command_line.h"

#ifndef DEDALE_VERSION
#error "DEDALE_VERSION must hold the project's version"
#endif

namespace cli {

const char* projectVersion() { return DEDALE_VERSION; }

}  // namespace cli
