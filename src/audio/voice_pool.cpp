/*
 * Picks slots for plays and tracks their channels, fades and positions. A new play takes choose(),
 * then fadeOut() on the slot given up, if any, then begin() on the chosen one; free() ends a
 * slot's use. Fades are timed on the output's clock, positions on the steady one.
 */
#include "audio/voice_pool.h"

#include <algorithm>
#include <limits>

namespace audio::detail {

void VoicePool::reset(int voices) {
  voices_ = voices;
  slots_.assign(static_cast<size_t>(voices) * SlotsPerVoice, VoiceRecord{});
}

bool VoicePool::owns(int slot, std::uint32_t generation) const {
  return slot >= 0 && slot < slots() && generation != 0 && slots_[slot].generation == generation;
}

VoiceChoice VoicePool::choose(const std::vector<bool>& playing, std::int64_t now) const {
  VoiceChoice choice;
  int busy = 0;
  double leastLeft = 0.0;
  for (int i = 0; i < slots(); ++i) {
    // A fading slot has generation 0, so it does not count as busy though it still sounds.
    if (slots_[i].generation == 0 || !playing[i]) continue;
    ++busy;
    if (slots_[i].protectedPlay) continue;
    const double left = secondsLeft(i, now);
    // Loops and paused voices tie at infinity, so among them the earliest start decides.
    if (choice.giveUp < 0 || left < leastLeft ||
        (left == leastLeft && slots_[i].started < slots_[choice.giveUp].started)) {
      choice.giveUp = i;
      leastLeft = left;
    }
  }
  if (busy < voices_) {
    choice.giveUp = -1;
  } else if (choice.giveUp < 0) {
    // Only protected plays are left: the new one gets no voice rather than take theirs.
    return choice;
  }
  int fading = -1;
  for (int i = 0; i < slots(); ++i) {
    const VoiceRecord& voice = slots_[i];
    // The voice given up still needs its own slot to fade on.
    if (i == choice.giveUp) continue;
    if (voice.fading) {
      if (fading < 0 || voice.fadeEnds < slots_[fading].fadeEnds) fading = i;
    } else if (voice.generation == 0 || !playing[i]) {
      choice.slot = i;
      return choice;
    }
  }
  // With 2 voices on 4 slots, 2 busy and 2 fading until 50 and 80 ms, the slot whose fade ends at
  // 50 is taken.
  choice.slot = fading;
  return choice;
}

std::uint32_t VoicePool::begin(int slot, const VoiceRecord& voice) {
  VoiceRecord& taken = slots_[slot];
  taken = voice;
  // 0 marks a slot that no channel owns: the count skips it when it wraps.
  if (nextGeneration_ == 0) ++nextGeneration_;
  taken.generation = nextGeneration_++;
  taken.started = ++plays_;
  taken.fading = false;
  return taken.generation;
}

void VoicePool::fadeOut(int slot, std::int64_t outputNow) {
  // Ownership ends before the sound does: owns() fails from here on.
  slots_[slot].generation = 0;
  slots_[slot].fading = true;
  slots_[slot].fadeEnds = outputNow + StopFadeNanoseconds;
}

void VoicePool::free(int slot) {
  slots_[slot].generation = 0;
  slots_[slot].fading = false;
}

bool VoicePool::anyFading() const {
  return std::any_of(slots_.begin(), slots_.end(), [](const VoiceRecord& v) { return v.fading; });
}

bool VoicePool::fadeOver(int slot, std::int64_t outputNow) const {
  return slots_[slot].fading && outputNow >= slots_[slot].fadeEnds;
}

double VoicePool::place(int slot, std::int64_t now) const {
  return estimatedPosition(slots_[slot], slots_[slot].length, now);
}

double VoicePool::secondsLeft(int slot, std::int64_t now) const {
  const VoiceRecord& voice = slots_[slot];
  if (voice.loops || voice.paused) return std::numeric_limits<double>::infinity();
  // 24000 frames left at 48000 Hz give 0.5 s; a place past the end counts as 0.
  const double left = static_cast<double>(voice.length) - place(slot, now);
  return std::max(left, 0.0) / voice.frequency;
}

void VoicePool::anchor(int slot, double frames, std::int64_t now) {
  slots_[slot].anchorFrames = frames;
  slots_[slot].anchorNanoseconds = now;
}

}  // namespace audio::detail
