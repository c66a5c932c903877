// apt's simulation of an install (`apt-get -s`), which touches none of the machine's packages:
// what it would install and remove, on this machine or on one whose dpkg status is a file of
// the test's own (an empty one: a machine with nothing installed).
#pragma once

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell_command.h"

namespace testing_support {

struct SimulatedInstall {
  int status = -1;                           // apt-get's exit status
  std::set<std::string> installed, removed;  // the packages of its Inst and Remv lines
  std::string output;
};

// `apt-get -s install` of `packages` (names, or paths of .deb files), with recommends when
// `recommends`; `dpkgStatus`, when given, stands for the machine's installed packages.
inline SimulatedInstall simulateInstall(const std::vector<std::string>& packages, bool recommends,
                                        const std::string& dpkgStatus = "") {
  std::string command = "apt-get -s ";
  if (!recommends) command += "--no-install-recommends ";
  if (!dpkgStatus.empty()) command += "-o Dir::State::status='" + dpkgStatus + "' ";
  command += "install";
  for (const std::string& p : packages) command += " '" + p + "'";
  SimulatedInstall s;
  s.status = runShellCommand(command, s.output);
  std::istringstream lines(s.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string action, package;
    if (!(words >> action >> package)) continue;
    if (action == "Inst") s.installed.insert(package);
    if (action == "Remv") s.removed.insert(package);
  }
  return s;
}

// Whether apt can simulate here: apt-get is there and has package lists, so that a machine with
// nothing installed (the empty status `emptyStatus`) still finds cmake to install. `why` says
// what is missing.
inline bool aptCanSimulate(const std::string& emptyStatus, std::string& why) {
  std::string output;
  if (runShellCommand("command -v apt-get", output) != 0) {
    why = "apt-get is not there to simulate an install";
    return false;
  }
  runShellCommand("apt-cache -o Dir::State::status='" + emptyStatus + "' policy cmake", output);
  if (output.find("Candidate:") == std::string::npos ||
      output.find("Candidate: (none)") != std::string::npos) {
    why = "apt has no package lists to simulate an install with (apt-get update makes them)";
    return false;
  }
  return true;
}

}  // namespace testing_support
