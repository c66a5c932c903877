// A thread that carries sound raised above the processor's other work: a real-time priority the
// process takes itself where it may (root, or an RLIMIT_RTPRIO that allows it), else one asked
// of RealtimeKit, else a higher nice level the same two ways, else none: never an error.
#pragma once

#include <sys/types.h>

#include <cstdint>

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
// of RealtimeKit's answers, and tells what it got.
ThreadPriority raiseThread(pid_t tid, const PriorityWish& wish, int timeoutMs);

}  // namespace audio::detail
