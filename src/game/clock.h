// The game's clock: calendar time in whole seconds, the time the idle reminder counts. The game
// owns one and reads every such time through it, so that a test can hold the time still.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace game {

class Clock {
 public:
  // The calendar's seconds, or the held ones once hold() was called.
  std::int64_t now() const { return held_ ? heldSeconds_ : console::now(); }
  // Whole seconds from `earlier` to `later`, as the calendar counts them.
  static std::int64_t secondsBetween(std::int64_t later, std::int64_t earlier) {
    return console::secondsBetween(later, earlier);
  }
  // Stops the clock at `seconds`; it moves only when held again.
  void hold(std::int64_t seconds) {
    held_ = true;
    heldSeconds_ = seconds;
  }

 private:
  bool held_ = false;
  std::int64_t heldSeconds_ = 0;
};

}  // namespace game
