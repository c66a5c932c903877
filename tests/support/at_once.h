// Runs the cases of one test all at once, each in a thread of its own: cases that wait on a
// clock far more than they work (a server's loss, a level's timer) then take the time of one.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace testing_support {

// Calls `test(c)` for every case at once and waits for all. Each failure names its case
// (`c.name`); a fatal one ends that case alone, as ASSERT_* returns from `test`.
template <typename Case, typename Test>
void runAtOnce(const std::vector<Case>& cases, const Test& test) {
  std::vector<std::thread> threads;
  threads.reserve(cases.size());
  for (const Case& c : cases) {
    threads.emplace_back([&test, &c] {
      SCOPED_TRACE(c.name);
      test(c);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// The processors this process may run on (a CI job may be given two of many), at least one.
inline std::size_t usableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&allowed)));
}

// How many cases that each start programs and servers run at a time: one fewer than the
// processors, at least one. A large machine runs a test's cases at once; a small one, which
// the rest of the suite already keeps busy, one after another, so that the timing each case
// checks holds there too.
inline std::size_t casesAtOnce() { return std::max<std::size_t>(1, usableProcessors() - 1); }

// The same with at most `limit` cases at a time (at least one), the next case starting as one
// ends.
template <typename Case, typename Test>
void runAtOnce(const std::vector<Case>& cases, const Test& test, std::size_t limit) {
  std::atomic<std::size_t> next{0};
  const std::size_t workers = std::min(cases.size(), std::max<std::size_t>(1, limit));
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&test, &cases, &next] {
      for (std::size_t i = next++; i < cases.size(); i = next++) {
        SCOPED_TRACE(cases[i].name);
        test(cases[i]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace testing_support
