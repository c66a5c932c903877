// The spatial mapping. Each step keeps the precision the tables were made with: integer
// offsets, double arithmetic, and one rounding to float at the end.
#include "cues/spatial.h"

#include <cstdint>

namespace cues {

namespace {

// The pitch steps of a frequency band.
struct BandSteps {
  int row;       // Hz a row away from the centre row
  double nudge;  // Hz of one up or down nudge
};

constexpr BandSteps LowSteps{100, 1000};
constexpr BandSteps MiddleSteps{500, 5500};
constexpr BandSteps HighSteps{1000, 14000};

BandSteps stepsOf(float frequency) {
  switch (bandOf(frequency)) {
    case FrequencyBand::Low:
      return LowSteps;
    case FrequencyBand::Middle:
      return MiddleSteps;
    case FrequencyBand::High:
      break;
  }
  return HighSteps;
}

constexpr double FullVolume = 1.0;
constexpr int RaiseDirection = CueUp;  // every other direction lowers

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
  const int step = stepsOf(defaultFrequency).row;
  // Widened so that no row, even far off the board, overflows the product.
  const std::int64_t offset = (BoardCentre - static_cast<std::int64_t>(row)) * step;
  return static_cast<float>(static_cast<double>(defaultFrequency) + static_cast<double>(offset));
}

float nudgePitch(float frequency, int direction) {
  const double step = stepsOf(frequency).nudge;
  const double f = frequency;
  return static_cast<float>(direction == RaiseDirection ? f + step : f - step);
}

float beaconVolume(int distance) {
  if (distance > BeaconRange) return BeaconFarVolume;
  return static_cast<float>(FullVolume - static_cast<double>(distance) * VolumePerCell);
}

}  // namespace cues
