// The speech worker's queue: what a full queue or a newer answer drops, in a table of cases.
#include "speech/speech_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace speech {
namespace {

constexpr Priority T = Priority::Text;
constexpr Priority M = Priority::Message;
constexpr Priority I = Priority::Important;

// The table fills this by position, so a field moved or inserted here shifts the values in every
// row.
struct QueueCase {
  const char* name;
  size_t capacity;
  std::vector<SpeechMessage> pushed;
  std::vector<std::string> left;  // what pops, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QueueCase; without it a failure shows the parameter's raw bytes.
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }

class Queue : public ::testing::TestWithParam<QueueCase> {};

TEST_P(Queue, KeepsWhatMattersMost) {
  const QueueCase& c = GetParam();
  SpeechQueue queue(c.capacity);
  // Every push comes before the first pop, so only the queue's own dropping can shorten the
  // result.
  for (const SpeechMessage& message : c.pushed) queue.push(message);
  std::vector<std::string> left;
  SpeechMessage message;
  while (queue.pop(message)) left.push_back(message.text);
  EXPECT_EQ(left, c.left);
}

// In FullDropsOldestLowest, a, b and c fill the three places; d then pushes out a, the older of
// the two M entries, though b is of another priority. Case names become test names, so they must
// be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Queue,
    ::testing::Values(
        QueueCase{"InOrder", 8, {{I, "a"}, {M, "b"}, {T, "c"}}, {"a", "b", "c"}},
        QueueCase{"NewerTextReplacesOlder", 8, {{T, "a"}, {M, "b"}, {T, "c"}}, {"b", "c"}},
        QueueCase{"MessagesAllWait", 8, {{M, "a"}, {M, "b"}}, {"a", "b"}},
        QueueCase{
            "FullDropsOldestLowest", 3, {{M, "a"}, {I, "b"}, {M, "c"}, {I, "d"}}, {"b", "c", "d"}},
        QueueCase{"FullDropsNewcomerLowerThanAll", 2, {{I, "a"}, {I, "b"}, {M, "c"}}, {"a", "b"}},
        QueueCase{"FullOfEqualsDropsOldest", 2, {{I, "a"}, {I, "b"}, {I, "c"}}, {"b", "c"}},
        QueueCase{"NoRoomAtAll", 0, {{I, "a"}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace speech
