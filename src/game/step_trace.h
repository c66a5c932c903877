// A trace for latency measurements, which only the game's test build turns on: every footstep
// started writes one line with the monotonic clock in nanoseconds to a descriptor.
#pragma once

namespace game {

class StepTrace {
 public:
  StepTrace() = default;                   // off
  explicit StepTrace(int fd) : fd_(fd) {}  // -1: off
  bool enabled() const { return fd_ >= 0; }
  // Writes the time now; does nothing when the trace is off or the descriptor is gone.
  void stepStarted() const;

 private:
  int fd_ = -1;
};

}  // namespace game
