// A mutex that Clang's thread-safety analysis knows, the scoped holder of it, and the
// attributes that say which lock guards which state, so that a missing lock fails to compile
// under -Wthread-safety. Other compilers see a plain std::mutex.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define THREAD_ANNOTATION(x) __attribute__((x))
#else
#define THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))

namespace audio::detail {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool tryLock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds a Mutex from its construction to the end of its scope; it may let go for a while
// (work done without the lock) and take it again. A wait on a condition lets go and takes it
// again before it returns, as the analysis assumes of any call.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : hold_(mutex.mutex_) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void unlock() RELEASE() { hold_.unlock(); }
  void lock() ACQUIRE() { hold_.lock(); }

  void wait(std::condition_variable& wake) { wake.wait(hold_); }
  template <class Rep, class Period>
  void waitFor(std::condition_variable& wake, std::chrono::duration<Rep, Period> time) {
    wake.wait_for(hold_, time);
  }
  template <class Clock, class Duration>
  void waitUntil(std::condition_variable& wake, std::chrono::time_point<Clock, Duration> time) {
    wake.wait_until(hold_, time);
  }

 private:
  std::unique_lock<std::mutex> hold_;
};

}  // namespace audio::detail
