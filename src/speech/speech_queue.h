// The messages waiting for the speech worker: a small queue that never grows past its
// capacity, so that a slow or stopped server costs the game nothing but the oldest of its
// least important messages. Pure logic, no thread and no I/O.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace speech {

// How much a message matters, lowest first.
enum class Priority {
  Text,       // an answer to a key: the newest one replaces an older one
  Message,    // worth hearing whole: queued behind each other
  Important,  // said whole, and cuts what a lower priority is saying
};

struct SpeechMessage {
  Priority priority = Priority::Text;
  std::string text;  // UTF-8
};

class SpeechQueue {
 public:
  static constexpr std::size_t DefaultCapacity = 8;
  explicit SpeechQueue(std::size_t capacity = DefaultCapacity) : capacity_(capacity) {}

  // Adds a message at the back. A Text drops the Text still waiting, which the server would
  // interrupt anyway. When the queue is full the oldest message of the lowest priority makes
  // room, unless it matters more than `message`, which is then dropped. False when `message`
  // was dropped.
  bool push(SpeechMessage message);
  // Takes the front message; false when there is none.
  bool pop(SpeechMessage& message);
  bool empty() const { return messages_.empty(); }
  std::size_t size() const { return messages_.size(); }

 private:
  std::size_t capacity_;
  std::deque<SpeechMessage> messages_;
};

}  // namespace speech
