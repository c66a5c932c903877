// An opt-in trace for latency measurements: when DEDALE_TRACE_FD names an open file
// descriptor, every footstep started writes one line with the monotonic clock in nanoseconds.
#pragma once

namespace game {

constexpr const char* TraceFdVariable = "DEDALE_TRACE_FD";

class StepTrace {
 public:
  StepTrace();  // reads the environment once
  bool enabled() const { return fd_ >= 0; }
  // Writes the time now; does nothing when the trace is off or the descriptor is gone.
  void stepStarted() const;

 private:
  int fd_ = -1;
};

}  // namespace game
