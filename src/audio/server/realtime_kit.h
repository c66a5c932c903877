// A client of RealtimeKit, the desktop's service on the system bus that grants real-time and
// high priorities to the threads of a process that may not take them itself. libdbus is loaded
// when first used, so that the game runs where it is not installed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>

namespace audio::detail {

struct DbusLibrary;
struct RealtimeKitConnection;

class RealtimeKit {
 public:
  RealtimeKit();
  ~RealtimeKit();  // closes the connection
  RealtimeKit(const RealtimeKit&) = delete;
  RealtimeKit& operator=(const RealtimeKit&) = delete;

  // Connects to the system bus (DBUS_SYSTEM_BUS_ADDRESS, else the system's own) and reads what
  // RealtimeKit grants; false when libdbus, the bus or RealtimeKit is missing, or no answer
  // came within `timeoutMs` for a call.
  bool connect(int timeoutMs);
  bool connected() const;

  // What RealtimeKit grants (read by connect): the highest SCHED_RR priority, the longest
  // RLIMIT_RTTIME a process may have to be granted one, and the lowest nice level.
  int maxRealtimePriority() const;             // 0 .. 99
  std::int64_t rtTimeMaxMicroseconds() const;  // > 0
  int minNiceLevel() const;                    // -20 .. 19

  // Asks for thread `tid` of this process to run at SCHED_RR `priority` (at most
  // maxRealtimePriority()); the process's RLIMIT_RTTIME must be at most rtTimeMaxMicroseconds()
  // first. True when granted.
  bool makeThreadRealtime(pid_t tid, int priority);
  // Asks for thread `tid` at nice level `nice` (at least minNiceLevel()); true when granted.
  bool makeThreadHighPriority(pid_t tid, int nice);

 private:
  std::unique_ptr<RealtimeKitConnection> connection_;
};

}  // namespace audio::detail
