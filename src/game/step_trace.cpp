#include "game/step_trace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace game {

void StepTrace::stepStarted() const {
  if (fd_ < 0) return;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%lld\n",
                                   static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
  // A reader that went away only loses the trace, never the game.
  if (::write(fd_, line, static_cast<size_t>(length)) < 0) return;
}

}  // namespace game
