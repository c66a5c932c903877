// Runs a shell command line with no input, as a user would type it, and gives its exit
// status with what it wrote on stdout and on stderr.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace testing_support {

struct CommandOutput {
  int status = -1;  // exit status, or -1 when the command did not exit normally
  std::string out, err;
};

inline CommandOutput runShellCommand(const std::string& command) {
  TempDir dir;
  const std::string out = dir.file("out"), err = dir.file("err");
  const int raw =
      std::system(("{ " + command + " ; } </dev/null >'" + out + "' 2>'" + err + "'").c_str());
  CommandOutput output;
  output.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  output.out = readWholeFile(out);
  output.err = readWholeFile(err);
  return output;
}

// The same, with what the command wrote on stdout and then on stderr in `output`; returns the
// exit status.
inline int runShellCommand(const std::string& command, std::string& output) {
  const CommandOutput result = runShellCommand(command);
  output = result.out + result.err;
  return result.status;
}

}  // namespace testing_support
