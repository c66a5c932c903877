// The voices that play the layer's sounds, as records only: which slot a new play takes, which
// voice it takes over when every voice is busy, the fades of stopped voices and where each
// voice stands in its sound. No mixer call is made here: the output plays what the pool says.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/voice_record.h"

namespace audio::detail {

// Where a new play goes: `slot` (-1 when every busy voice is protected), after the voice on
// `giveUp` (-1 for none) is faded out to make room.
struct VoiceChoice {
  int slot = -1;
  int giveUp = -1;
};

// At most `voices` plays sound at once, on twice as many slots: a voice that is stopped or
// taken over fades out on its own slot while the new play starts on another. Each slot has
// its own pair of sources on the output.
class VoicePool {
 public:
  // A stopped voice keeps sounding at gain 0 for this long of mixed time, so that the mixer's
  // gain smoothing has ramped it down before it is cut (one or two mixing periods suffice).
  static constexpr std::int64_t StopFadeNanoseconds = 100'000'000;
  static constexpr int SlotsPerVoice = 2;

  // `voices` free voices; plays and channels from before go stale.
  void reset(int voices);
  void clear() { reset(0); }
  int voices() const { return voices_; }
  int slots() const { return static_cast<int>(slots_.size()); }
  const VoiceRecord& operator[](int slot) const { return slots_[slot]; }
  VoiceRecord& operator[](int slot) { return slots_[slot]; }

  // True when `slot` is a slot whose play `generation` still owns (it may have ended since).
  bool owns(int slot, std::uint32_t generation) const;

  // Where a new play goes, given which slots still play (`playing`, from the output) at `now`
  // (steady clock, ns). Below the voice count, a free slot. At it, the unprotected voice with
  // the least time left is given up, the one that started first among equals (every loop and
  // paused voice has all the time in the world); the play then takes a free slot, else the
  // one whose fade ends first.
  VoiceChoice choose(const std::vector<bool>& playing, std::int64_t now) const;
  // Makes `slot` a new play's, as set up in `voice`; returns the generation of its channel.
  std::uint32_t begin(int slot, const VoiceRecord& voice);
  // The voice's channel loses it now; its sound fades out until `outputNow` (the output's
  // clock, ns) plus the fade.
  void fadeOut(int slot, std::int64_t outputNow);
  // The slot is free: no channel owns it, no fade is under way.
  void free(int slot);
  bool anyFading() const;
  bool fadeOver(int slot, std::int64_t outputNow) const;

  // Frames into its sound the voice has reached at `now`, from its anchor.
  double place(int slot, std::int64_t now) const;
  // Seconds of real time until the voice plays its last frame; infinity when it loops or is
  // paused.
  double secondsLeft(int slot, std::int64_t now) const;
  // Sets the voice's anchor: `frames` into its sound at `now`.
  void anchor(int slot, double frames, std::int64_t now);

 private:
  std::vector<VoiceRecord> slots_;
  int voices_ = 0;
  std::uint64_t plays_ = 0;
  std::uint32_t nextGeneration_ = 1;
};

}  // namespace audio::detail
