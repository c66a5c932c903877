// What a thread runs at, as the layer reads it before asking for more: a thread already raised
// to real time, as PipeWire's own module raises its data thread, is told as such, even with
// the flag that keeps its children from inheriting it.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "audio/server/thread_priority.h"

namespace {

using audio::detail::priorityOf;
using audio::detail::ThreadPriority;

TEST(ThreadPriorityOf, ReadsRealTimeWithOrWithoutResetOnForkAndTheOrdinaryPriority) {
  std::atomic<pid_t> tid{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    tid = gettid();
    while (!done) std::this_thread::yield();
  });
  while (tid == 0) std::this_thread::yield();
  EXPECT_EQ(priorityOf(tid), ThreadPriority::Normal);
  sched_param param{};
  param.sched_priority = 1;
  for (const int policy : {SCHED_RR, SCHED_FIFO | SCHED_RESET_ON_FORK}) {
    if (sched_setscheduler(tid, policy, &param) != 0) {
      done = true;
      worker.join();
      GTEST_SKIP() << "real time is not granted here (run as root)";
    }
    EXPECT_EQ(priorityOf(tid), ThreadPriority::RealTime) << "policy " << policy;
  }
  done = true;
  worker.join();
}

}  // namespace
