/*
 * Messages leave in the order they came: priority decides what is dropped, not what goes first.
 * Neither method locks, so the speaker calls both under its own lock.
 */
#include "speech/speech_queue.h"

#include <algorithm>

namespace speech {

bool SpeechQueue::push(SpeechMessage message) {
  // With no room at all the queue would be empty below, and min_element would return end(), which
  // must not be dereferenced.
  if (capacity_ == 0) return false;
  if (message.priority == Priority::Text) {
    messages_.erase(std::remove_if(messages_.begin(), messages_.end(),
                                   [](const SpeechMessage& waiting) {
                                     return waiting.priority == Priority::Text;
                                   }),
                    messages_.end());
  }
  if (messages_.size() >= capacity_) {
    // min_element gives the first, so the oldest, of the lowest priority.
    const auto lowest = std::min_element(
        messages_.begin(), messages_.end(),
        [](const SpeechMessage& a, const SpeechMessage& b) { return a.priority < b.priority; });
    // Equal priorities go on to the erase: a full queue of Messages loses its oldest to a new one,
    // but refuses a Text.
    if (lowest->priority > message.priority) return false;
    messages_.erase(lowest);
  }
  messages_.push_back(std::move(message));
  return true;
}

bool SpeechQueue::pop(SpeechMessage& message) {
  if (messages_.empty()) return false;
  message = std::move(messages_.front());
  messages_.pop_front();
  return true;
}

}  // namespace speech
