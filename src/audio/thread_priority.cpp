#include "audio/thread_priority.h"

#include <errno.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

#include "audio/realtime_kit.h"

namespace audio::detail {

namespace {

// Children of the thread start at the ordinary priority: the kernel's own guard, and
// RealtimeKit's condition too.
constexpr int RealTimePolicy = SCHED_RR | SCHED_RESET_ON_FORK;

bool takeRealTime(pid_t tid, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  return sched_setscheduler(tid, RealTimePolicy, &param) == 0;
}

// RLIMIT_RTTIME bounds the processor time a real-time thread may take without sleeping; past
// it the kernel ends the process, RealtimeKit's condition for granting real time at all.
bool limitRtTime(std::int64_t allowed) {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
  const rlim_t bound = rtTimeLimit(limit.rlim_max, allowed);
  limit.rlim_max = bound;
  limit.rlim_cur = std::min(limit.rlim_cur, bound);
  return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

}  // namespace

std::uint64_t rtTimeLimit(std::uint64_t current, std::int64_t allowed) {
  if (allowed <= 0) return current;
  return std::min(current, static_cast<std::uint64_t>(allowed));
}

ThreadPriority priorityOf(pid_t tid) {
  const int policy = sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK;
  if (policy == SCHED_FIFO || policy == SCHED_RR) return ThreadPriority::RealTime;
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  return errno == 0 && nice < 0 ? ThreadPriority::High : ThreadPriority::Normal;
}

ThreadPriority raiseThread(pid_t tid, const PriorityWish& wish, int timeoutMs) {
  if (takeRealTime(tid, wish.realTime)) return ThreadPriority::RealTime;
  RealtimeKit kit;
  const bool asked = kit.connect(timeoutMs);
  if (asked && kit.maxRealtimePriority() > 0 && limitRtTime(kit.rtTimeMaxMicroseconds()) &&
      kit.makeThreadRealtime(tid, std::min(wish.realTime, kit.maxRealtimePriority()))) {
    return ThreadPriority::RealTime;
  }
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), wish.nice) == 0) {
    return ThreadPriority::High;
  }
  if (asked && kit.makeThreadHighPriority(tid, std::max(wish.nice, kit.minNiceLevel()))) {
    return ThreadPriority::High;
  }
  return ThreadPriority::Normal;
}

}  // namespace audio::detail
