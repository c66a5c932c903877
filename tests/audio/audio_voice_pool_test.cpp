// The voice pool's rules on records alone, with no mixer: which slot a new play takes, which
// voice it takes over when every voice is busy, and when a stopped voice's fade is over.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/voice_pool.h"

namespace {

using audio::detail::VoiceChoice;
using audio::detail::VoicePool;
using audio::detail::VoiceRecord;

constexpr float Rate = 48000;
constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Now = 100 * Second;

// One slot as a test sets it up: free, a play (`started` > 0) with `secondsLeft` to play from
// now at its own rate, or a fade that ends at `fadeEnds`.
struct Slot {
  std::uint64_t started = 0;
  double secondsLeft = 1.0;
  bool loops = false;
  bool paused = false;
  bool protectedPlay = false;
  std::int64_t fadeEnds = -1;
};

Slot play(std::uint64_t started, double secondsLeft) { return Slot{started, secondsLeft}; }
Slot loop(std::uint64_t started) { return Slot{started, 1.0, true}; }
Slot fade(std::int64_t ends) { return Slot{0, 0.0, false, false, false, ends}; }

void setUp(VoicePool& pool, int voices, const std::vector<Slot>& slots) {
  pool.reset(voices);
  ASSERT_EQ(pool.slots(), static_cast<int>(slots.size()));
  for (int i = 0; i < pool.slots(); ++i) {
    const Slot& s = slots[i];
    VoiceRecord& voice = pool[i];
    if (s.fadeEnds >= 0) {
      voice.fading = true;
      voice.fadeEnds = s.fadeEnds;
      continue;
    }
    if (s.started == 0) continue;
    // A sound of 10 s, at twice its rate, anchored so that `secondsLeft` remain now.
    voice.generation = static_cast<std::uint32_t>(s.started);
    voice.started = s.started;
    voice.length = static_cast<std::int64_t>(10 * Rate);
    voice.frequency = 2 * Rate;
    voice.anchorFrames = static_cast<double>(voice.length) - s.secondsLeft * voice.frequency - Rate;
    voice.anchorNanoseconds = Now - Second / 2;
    voice.loops = s.loops;
    voice.paused = s.paused;
    voice.protectedPlay = s.protectedPlay;
    if (s.paused) voice.anchorFrames += Rate;  // a paused voice has not moved since its anchor
  }
}

TEST(VoicePool, ANewPlayTakesAFreeSlotOrGivesUpTheVoiceThatEndsFirst) {
  Slot paused = play(2, 0.1);
  paused.paused = true;
  Slot guarded = play(1, 0.1);
  guarded.protectedPlay = true;
  Slot guardedLoop = loop(2);
  guardedLoop.protectedPlay = true;
  struct Case {
    std::string what;
    std::vector<Slot> slots;     // two voices, four slots
    std::vector<bool> sounding;  // as the output reports each slot
    VoiceChoice expected;
  } cases[] = {
      {"below the count, the first free slot", {play(1, 2), {}, {}, {}}, {1, 1, 0, 0}, {1, -1}},
      {"an ended play's slot is free", {play(1, 2), play(2, 2), {}, {}}, {1, 0, 0, 0}, {1, -1}},
      {"the voice with the least time left goes, though newer",
       {play(1, 2.0), play(2, 0.5), {}, {}},
       {1, 1, 0, 0},
       {2, 1}},
      {"a loop never ends: the play that does goes",
       {loop(1), play(2, 5), {}, {}},
       {1, 1, 0, 0},
       {2, 1}},
      {"among loops, the one that started first", {loop(2), loop(1), {}, {}}, {1, 1, 0, 0}, {2, 1}},
      {"a paused voice has no end either", {loop(1), paused, {}, {}}, {1, 1, 0, 0}, {2, 0}},
      {"a protected voice is passed over", {guarded, play(2, 5), {}, {}}, {1, 1, 0, 0}, {2, 1}},
      {"every busy voice protected: no slot",
       {guarded, guardedLoop, {}, {}},
       {1, 1, 0, 0},
       {-1, -1}},
      {"no free slot: the fade that ends first",
       {play(1, 2), play(2, 3), fade(Now + 3), fade(Now + 2)},
       {1, 1, 0, 0},
       {3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VoicePool pool;
    ASSERT_NO_FATAL_FAILURE(setUp(pool, 2, c.slots));
    const VoiceChoice got = pool.choose(c.sounding, Now);
    EXPECT_EQ(got.slot, c.expected.slot);
    EXPECT_EQ(got.giveUp, c.expected.giveUp);
  }
}

TEST(VoicePool, TimeLeftFollowsTheAnchorAndThePitch) {
  VoicePool pool;
  ASSERT_NO_FATAL_FAILURE(setUp(pool, 1, {play(1, 0.75), {}}));
  EXPECT_NEAR(pool.secondsLeft(0, Now), 0.75, 1e-9);
  EXPECT_NEAR(pool.secondsLeft(0, Now + Second / 2), 0.25, 1e-9);
  EXPECT_EQ(pool.secondsLeft(0, Now + Second), 0.0);  // ended, never below
  pool.anchor(0, 0.0, Now);
  EXPECT_NEAR(pool.secondsLeft(0, Now), 5.0, 1e-9);  // 10 s of sound at twice its rate
}

TEST(VoicePool, AStoppedVoiceLeavesItsChannelAtOnceAndFadesForItsWhile) {
  VoicePool pool;
  pool.reset(1);
  VoiceRecord voice;
  voice.length = 48000;
  voice.frequency = Rate;
  const std::uint32_t first = pool.begin(0, voice);
  const std::uint32_t second = pool.begin(1, voice);
  EXPECT_NE(first, second);
  EXPECT_GT(pool[1].started, pool[0].started);
  EXPECT_TRUE(pool.owns(0, first));
  EXPECT_FALSE(pool.owns(0, second));
  EXPECT_FALSE(pool.owns(0, 0));

  pool.fadeOut(0, Now);
  EXPECT_FALSE(pool.owns(0, first));
  EXPECT_TRUE(pool.anyFading());
  EXPECT_FALSE(pool.fadeOver(0, Now + VoicePool::StopFadeNanoseconds - 1));
  EXPECT_TRUE(pool.fadeOver(0, Now + VoicePool::StopFadeNanoseconds));
  pool.free(0);
  EXPECT_FALSE(pool.anyFading());
  // A new play on the slot is owned by its own channel only.
  const std::uint32_t third = pool.begin(0, voice);
  EXPECT_TRUE(pool.owns(0, third));
  EXPECT_FALSE(pool.owns(0, first));
}

}  // namespace
