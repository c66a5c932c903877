// Runs the cases of one test all at once, each in a thread of its own: cases that wait on a
// clock far more than they work (a server's loss, a level's timer) then take the time of one.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace testing_support
