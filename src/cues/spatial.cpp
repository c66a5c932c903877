// The spatial mapping. Each step keeps the precision the tables were made with: integer
// offsets, double arithmetic, and one rounding to float at the end.
#include "cues/spatial.h"

#include <cstdint>

namespace cues {

namespace {

constexpr int LowRowStep = 100;
constexpr int MiddleRowStep = 500;
constexpr int HighRowStep = 1000;
constexpr double LowNudge = 1000;
constexpr double MiddleNudge = 5500;
constexpr double HighNudge = 14000;
constexpr double FullVolume = 1.0;
constexpr int RaiseDirection = 1;  // every other direction lowers

}  // namespace

FrequencyBand bandOf(float frequency) {
  const double f = frequency;
  if (f < LowBandLimit) return FrequencyBand::Low;
  if (f < MiddleBandLimit) return FrequencyBand::Middle;
  return FrequencyBand::High;
}

float panForColumn(int column) {
  const std::int64_t offset = static_cast<std::int64_t>(column) - BoardCentre;
  return static_cast<float>(static_cast<double>(offset) * PanPerColumn);
}

float pitchForRow(float defaultFrequency, int row) {
  int step = HighRowStep;
  switch (bandOf(defaultFrequency)) {
    case FrequencyBand::Low:
      step = LowRowStep;
      break;
    case FrequencyBand::Middle:
      step = MiddleRowStep;
      break;
    case FrequencyBand::High:
      break;
  }
  // Widened so that no row, even far off the board, overflows the product.
  const std::int64_t offset = (BoardCentre - static_cast<std::int64_t>(row)) * step;
  return static_cast<float>(static_cast<double>(defaultFrequency) + static_cast<double>(offset));
}

float nudgePitch(float frequency, int direction) {
  double step = HighNudge;
  switch (bandOf(frequency)) {
    case FrequencyBand::Low:
      step = LowNudge;
      break;
    case FrequencyBand::Middle:
      step = MiddleNudge;
      break;
    case FrequencyBand::High:
      break;
  }
  const double f = frequency;
  return static_cast<float>(direction == RaiseDirection ? f + step : f - step);
}

float beaconVolume(int distance) {
  if (distance > BeaconRange) return BeaconFarVolume;
  return static_cast<float>(FullVolume - static_cast<double>(distance) * VolumePerCell);
}

}  // namespace cues
