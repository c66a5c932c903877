// The server stream's buffer rule: longer after each dry run past the start, up to the longest,
// and halfway back after each calm spell, never below the length asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "audio/server/stream_buffer.h"

namespace {

using audio::detail::StreamBuffer;

constexpr double Base = 0.013;
constexpr std::int64_t Start = StreamBuffer::StartNanoseconds;
constexpr std::int64_t Calm = StreamBuffer::CalmNanoseconds;
constexpr std::int64_t Ms = 1'000'000;

struct Event {
  bool dry;  // else the server asks for frames
  std::int64_t at;
};

struct Case {
  const char* name;
  std::vector<Event> events;
  double seconds;  // after them
};

// The length after `times` dry runs past the start.
double grown(int times) {
  double seconds = Base;
  for (int i = 0; i < times; ++i) {
    seconds = std::min(seconds * StreamBuffer::Growth, StreamBuffer::LongestSeconds);
  }
  return seconds;
}

TEST(StreamBuffer, GrowsWhenDryAndGoesBackWhenCalm) {
  const std::int64_t t = Start + 10 * Ms;  // past the start
  const Case cases[] = {
      {"dry while starting", {{true, Start / 2}, {true, Start - Ms}}, Base},
      {"dry once", {{true, t}}, grown(1)},
      {"dry twice", {{true, t}, {true, t + Ms}}, grown(2)},
      {"never past the longest", std::vector<Event>(20, Event{true, t}), grown(1000)},
      {"not calm yet", {{true, t}, {false, t + Calm}}, grown(1)},
      {"calm", {{true, t}, {true, t}, {false, t + Calm + Ms}}, (grown(2) + Base) / 2},
      {"each step back waits its calm",
       {{true, t}, {true, t}, {false, t + Calm + Ms}, {false, t + Calm + 2 * Ms}},
       (grown(2) + Base) / 2},
      {"two calm spells",
       {{true, t}, {true, t}, {false, t + Calm + Ms}, {false, t + 2 * Calm + 2 * Ms}},
       ((grown(2) + Base) / 2 + Base) / 2},
      {"a dry run puts off the step back",
       {{true, t}, {true, t + Calm}, {false, t + Calm + Ms}},
       grown(2)},
      {"calm at the length asked", {{false, t + 10 * Calm}}, Base},
  };
  for (const Case& c : cases) {
    StreamBuffer buffer(Base, 0);
    for (const Event& e : c.events) {
      const double before = buffer.seconds();
      const bool changed = e.dry ? buffer.ranDry(e.at) : buffer.shrankWhenAsked(e.at);
      EXPECT_EQ(changed, buffer.seconds() != before) << c.name;
    }
    EXPECT_NEAR(buffer.seconds(), c.seconds, 1e-9) << c.name;
    EXPECT_GE(buffer.seconds(), Base) << c.name;
    EXPECT_LE(buffer.seconds(), StreamBuffer::LongestSeconds) << c.name;
  }
}

}  // namespace
