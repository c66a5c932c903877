// What a running process costs, as the kernel counts it: its resident memory and its processor
// time so far, for the tests that bound them (pid 0: this process).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string procFile(int pid, const char* name) {
  return "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/" + name;
}

// Resident memory in KiB (VmRSS), or -1.
inline long residentKiB(int pid = 0) {
  std::ifstream in(procFile(pid, "status"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// User and system time of all its threads so far, in seconds, or -1.
inline double cpuSeconds(int pid = 0) {
  std::ifstream in(procFile(pid, "stat"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t nameEnd = text.rfind(')');  // the name may hold spaces
  if (nameEnd == std::string::npos) return -1;
  std::istringstream fields(text.substr(nameEnd + 2));
  std::string field;
  constexpr int TimesAfterName = 11;  // state is the first field past the name; utime the 12th
  for (int i = 0; i < TimesAfterName && fields >> field; ++i) {
  }
  long long user = 0;
  long long system = 0;
  if (!(fields >> user >> system)) return -1;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace testing_support
