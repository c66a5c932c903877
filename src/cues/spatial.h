// Where a cue is heard: pan from the column, pitch from the row, a pitch nudge for up and
// down, and the beacon's volume from the distance. Pure numbers.
#pragma once

namespace cues {

constexpr int BoardCentre = 14;
constexpr double PanPerColumn = 0.08;
constexpr double LowBandLimit = 15000;     // Hz; below: the low band
constexpr double MiddleBandLimit = 25000;  // Hz; below: the middle band, from here: high
constexpr int BeaconRange = 10;            // cells; farther is silent
constexpr int NoPlayerDistance = 100;
constexpr float BeaconFarVolume = -0.01f;  // below zero: silence
constexpr double VolumePerCell = 0.1;

enum CueDirection : int { CueLeft = 0, CueUp = 1, CueRight = 2, CueDown = 3 };

enum class FrequencyBand { Low, Middle, High };

FrequencyBand bandOf(float frequency);
float panForColumn(int column);                      // -1.12 at column 0 .. +1.12 at 28
float pitchForRow(float defaultFrequency, int row);  // Hz
float nudgePitch(float frequency, int direction);    // CueUp (1) raises, any other lowers
float beaconVolume(int distance);

}  // namespace cues
