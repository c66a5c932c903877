#include "audio/server/thread_priority.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <new>

#include "audio/server/realtime_kit.h"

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

std::int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The name of the thread that asks, as the system's tools list it.
constexpr const char* AskingThreadName = "dedale-priority";

}  // namespace

// What the asking thread and the request share: the request may be gone long before a thread
// stuck in the bus's connection comes back.
struct PriorityAsking {
  pid_t tid = 0;
  PriorityWish wish;
  std::int64_t deadline = 0;  // steady clock, ns
  std::atomic<bool> abandoned{false};
  std::atomic<bool> settled{false};
  std::atomic<ThreadPriority> got{ThreadPriority::Normal};
};

namespace {

void* ask(void* taken) {
  std::shared_ptr<PriorityAsking> asking(
      std::move(*static_cast<std::shared_ptr<PriorityAsking>*>(taken)));
  delete static_cast<std::shared_ptr<PriorityAsking>*>(taken);
  pthread_setname_np(pthread_self(), AskingThreadName);
  asking->got = raiseThread(asking->tid, asking->wish, PriorityRequest::AnswerTimeoutMs,
                            asking->abandoned, asking->deadline);
  asking->settled = true;
  return nullptr;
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

ThreadPriority raiseThread(pid_t tid, const PriorityWish& wish, int timeoutMs,
                           const std::atomic<bool>& stop, std::int64_t deadline) {
  if (takeRealTime(tid, wish.realTime)) return ThreadPriority::RealTime;
  // A bus that answers late, or a request given up meanwhile, is asked nothing more: the
  // thread may be gone, and its number another's.
  const auto late = [&] { return stop || steadyNow() > deadline; };
  RealtimeKit kit;
  const bool asked = kit.connect(timeoutMs) && !late();
  if (asked && kit.maxRealtimePriority() > 0 && limitRtTime(kit.rtTimeMaxMicroseconds()) &&
      kit.makeThreadRealtime(tid, std::min(wish.realTime, kit.maxRealtimePriority()))) {
    return ThreadPriority::RealTime;
  }
  if (stop) return ThreadPriority::Normal;
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), wish.nice) == 0) {
    return ThreadPriority::High;
  }
  if (asked && !late() &&
      kit.makeThreadHighPriority(tid, std::max(wish.nice, kit.minNiceLevel()))) {
    return ThreadPriority::High;
  }
  return ThreadPriority::Normal;
}

PriorityRequest::~PriorityRequest() {
  if (asking_ != nullptr) asking_->abandoned = true;
}

void PriorityRequest::start(pid_t tid, const PriorityWish& wish) {
  if (asking_ != nullptr) asking_->abandoned = true;
  asking_.reset(new (std::nothrow) PriorityAsking);
  if (asking_ == nullptr) return;
  asking_->tid = tid;
  asking_->wish = wish;
  asking_->deadline = steadyNow() + std::int64_t{PatienceSeconds} * 1'000'000'000;
  // What the process may take itself costs no thread.
  if (takeRealTime(tid, wish.realTime)) {
    asking_->got = ThreadPriority::RealTime;
    asking_->settled = true;
    return;
  }
  auto* handed = new (std::nothrow) std::shared_ptr<PriorityAsking>(asking_);
  if (handed == nullptr) {
    asking_->settled = true;
    return;
  }
  // The asking thread takes no signal: they stay the game's threads' to handle.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_attr_t attributes;
  pthread_t thread;
  bool started = pthread_attr_init(&attributes) == 0;
  if (started) {
    started = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
              pthread_create(&thread, &attributes, ask, handed) == 0;
    pthread_attr_destroy(&attributes);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) {
    delete handed;
    asking_->settled = true;
  }
}

ThreadPriority PriorityRequest::got() const {
  return asking_ != nullptr ? asking_->got.load() : ThreadPriority::Normal;
}

bool PriorityRequest::settled() const {
  // Past its time, an asking stuck in the bus's connection will ask nothing more.
  return asking_ == nullptr || asking_->settled || steadyNow() > asking_->deadline;
}

}  // namespace audio::detail
