#include "game/pass_wait.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// A channel's time to end, or infinity when it does not play.
double endOf(const audio::Channel& channel) {
  bool playing = false;
  (void)channel.isPlaying(playing);  // always Ok, as timeToEnd
  if (!playing) return std::numeric_limits<double>::infinity();
  double seconds = 0.0;
  (void)channel.timeToEnd(seconds);
  return seconds;
}

}  // namespace

int passWaitMs(double secondsToEnd, double mixPeriodSeconds) {
  // The channel's position is the one of the last mix, which may lie up to a period back.
  const double earliest = secondsToEnd - std::max(mixPeriodSeconds, 0.0);
  if (std::isnan(earliest) || earliest * 1000.0 >= MaxPassWaitMs) return MaxPassWaitMs;
  const int untilEnd = static_cast<int>(std::ceil(std::max(earliest, 0.0) * 1000.0));
  return std::clamp(untilEnd + SoundEndMarginMs, 1, MaxPassWaitMs);
}

int passWaitMs(audio::System& system, const ChannelTable& channels,
               std::initializer_list<int> slots) {
  double period = 0.0;
  (void)system.mixPeriod(period);  // 0 unless it answers: a wait of a sound's time alone
  const double end = slots.size() == 0 ? earliestEnd(channels) : earliestEnd(channels, slots);
  return passWaitMs(end, period);
}

double earliestEnd(const ChannelTable& channels, std::initializer_list<int> slots) {
  double earliest = std::numeric_limits<double>::infinity();
  for (int slot : slots) earliest = std::min(earliest, endOf(channels[slot]));
  return earliest;
}

double earliestEnd(const ChannelTable& channels) {
  double earliest = std::numeric_limits<double>::infinity();
  for (const audio::Channel& channel : channels) earliest = std::min(earliest, endOf(channel));
  return earliest;
}

}  // namespace game
