// How many times slower than a plain build this run's programs go: DEDALE_TEST_SLOWNESS, 1 when
// unset. A sanitizer's run sets it, and the tests' bounds on how long the machine may take to do
// something scale with it; bounds on what must not come too early, and on what is heard, do not.
#pragma once

#include <cstdlib>

namespace testing_support {

inline double slowness() {
  const char* text = std::getenv("DEDALE_TEST_SLOWNESS");
  if (text == nullptr) return 1;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != text && *end == '\0' && value >= 1 && value <= 100 ? value : 1;
}

// The time a step may take here, given what it may take on a plain build.
inline double allowed(double seconds) { return seconds * slowness(); }

}  // namespace testing_support
