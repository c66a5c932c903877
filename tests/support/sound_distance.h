// How sounds compare to the ear: their levels over time in sixth-octave bands, a distance in
// decibels between two of them, the band of frequencies one covers, and its loudest moment.
#pragma once

#include <vector>

namespace testing_support {

// Distances are in decibels: a sound and the same sound made N dB louder are about N apart.
// Closer than this, two sounds pass for one and the same, a little louder or softer.
constexpr double DistinctDistanceDb = 5.0;
// Closer than this, two cues that a player must tell apart in play are taken for one another:
// it is as far as a plain 10 dB change of level, the least the pack allows between a near and
// a far wall.
constexpr double ConfusableDistanceDb = 10.0;
// Cells quieter than this are not heard, nor those a louder band of the same frame masks: a
// masker hides what lies MaskOffsetDb under it in its own band, and less the farther a band is
// from it, falling off steeply below it and gently above it (dB per sixth of an octave).
constexpr double AbsoluteFloorDb = -90.0;
constexpr double MaskOffsetDb = 25.0;
constexpr double MaskSlopeBelowDb = 12.0;
constexpr double MaskSlopeAboveDb = 5.0;

// Levels of a signal (interleaved channels) in frames of about 21 ms, a quarter frame apart,
// and sixth-octave bands from 100 Hz up: dB against a sine of amplitude 1 (which reads -3).
struct Spectrogram {
  int frames = 0;
  int channels = 0;
  std::vector<float> levels;  // [frame][channel][band], never under AbsoluteFloorDb
  std::vector<float> floors;  // the same cells: the level under which the sound masks them

  float at(int frame, int channel, int band) const;  // AbsoluteFloorDb past the last frame
  float floorAt(int frame, int channel, int band) const;
};

constexpr int SpectrogramBands = 44;  // 100 Hz .. 16 kHz

Spectrogram spectrogramOf(const std::vector<float>& interleaved, int channels, int rate);
// The spectrogram of each signal, a few worked out at once.
std::vector<Spectrogram> spectrogramsOf(const std::vector<std::vector<float>>& signals,
                                        int channels, int rate);

// The cells where `a` or `b` is heard: above the floor that the louder of the two sets in
// each cell. Laid out like Spectrogram::levels, over the longer of the two.
std::vector<bool> heardCells(const Spectrogram& a, const Spectrogram& b);

// Root mean square of the difference of levels over `cells`, each level first raised to the
// floor that the louder of the two sets in that cell: what lies under it is masked and counts
// as silence. 0 when no cell is given.
double levelDistance(const Spectrogram& a, const Spectrogram& b, const std::vector<bool>& cells);
// The same over the cells where either is heard.
double soundDistance(const Spectrogram& a, const Spectrogram& b);

// Lowest and highest frequency at which a signal, at its loudest moment for each frequency
// (frames of about 85 ms), comes within `withinDb` of its loudest frequency.
struct FrequencySpan {
  double low = 0;   // Hz
  double high = 0;  // Hz
};
FrequencySpan spanOf(const std::vector<float>& interleaved, int channels, int rate,
                     double withinDb);

// Power of the loudest 20 ms frame, in dB against a full-scale square wave (0 dB).
double peakFramePowerDb(const std::vector<float>& interleaved, int channels, int rate);

}  // namespace testing_support
