// What the benchmarks share to print their figures: the median of their runs and the processor
// time of the calling thread.
#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

namespace bench {

// The middle value of the runs (the upper middle one of an even count); T{} when there are none.
template <typename T>
T median(std::vector<T> values) {
  if (values.empty()) return T{};
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Seconds of processor time the calling thread has used.
inline double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

}  // namespace bench
