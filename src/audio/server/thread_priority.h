// A thread that carries sound raised above the processor's other work: a real-time priority the
// process takes itself where it may (root, or an RLIMIT_RTPRIO that allows it), else one asked
// of RealtimeKit, else a higher nice level the same two ways, else none: never an error. The
// asking never holds up the thread that wants it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace audio::detail {

enum class ThreadPriority { Normal, High, RealTime };

// What a thread of the sound asks for. Real time at the lowest priority: above every ordinary
// process, below the sound server's own threads, which a desktop runs at higher ones. The nice
// level, where real time is refused, is the one a desktop's sound server asks for then.
struct PriorityWish {
  int realTime = 1;  // SCHED_RR, 1 .. 99
  int nice = -11;    // -20 .. 19
};

// The RLIMIT_RTTIME (soft and hard) under which RealtimeKit grants real time, given the
// process's own and the longest RealtimeKit allows (µs): the lower of the two.
std::uint64_t rtTimeLimit(std::uint64_t current, std::int64_t allowed);

// What thread `tid` of this process runs at now: real time under SCHED_FIFO or SCHED_RR, high
// at a nice level below 0.
ThreadPriority priorityOf(pid_t tid);

// Raises thread `tid` of this process as the header says, waiting at most `timeoutMs` for each
// of RealtimeKit's answers, and tells what it got. RealtimeKit is no longer asked once `stop`
// is set, nor past `deadline` (steady clock, ns); the connection to the system bus itself has
// no bound of libdbus's: call it where a bus that never answers keeps nothing waiting.
ThreadPriority raiseThread(pid_t tid, const PriorityWish& wish, int timeoutMs,
                           const std::atomic<bool>& stop, std::int64_t deadline);

struct PriorityAsking;

// The raise of one thread, asked on a thread of its own: the process's own rights are tried at
// once, RealtimeKit and the nice level then, so that a system bus that took the connection and
// never answers costs the caller nothing. The thread runs at the ordinary priority until an
// answer comes; none is asked for after PatienceSeconds, or once the request is gone. A thread
// stuck in the bus's connection is left there, touching nothing but its own.
class PriorityRequest {
 public:
  // As long as an opening waits for the sound server.
  static constexpr int PatienceSeconds = 5;
  // How long each of RealtimeKit's answers may take: quick, but it asks polkit, which a busy
  // machine may keep waiting.
  static constexpr int AnswerTimeoutMs = 1000;

  PriorityRequest() = default;
  ~PriorityRequest();  // abandons an asking still under way
  PriorityRequest(const PriorityRequest&) = delete;
  PriorityRequest& operator=(const PriorityRequest&) = delete;

  // Starts raising thread `tid` of this process (any earlier request is abandoned).
  void start(pid_t tid, const PriorityWish& wish = PriorityWish{});
  // What the thread got so far: Normal until an answer came.
  ThreadPriority got() const;
  // Whether the asking is over: an answer came, or none will.
  bool settled() const;

 private:
  std::shared_ptr<PriorityAsking> asking_;
};

}  // namespace audio::detail
