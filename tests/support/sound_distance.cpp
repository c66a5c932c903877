#include "support/sound_distance.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace testing_support {

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double LowestBandHz = 100.0;
constexpr int BandsPerOctave = 6;
constexpr double SpectrogramFrameSeconds = 0.021;
constexpr int HopsPerFrame = 4;
constexpr double SpanFrameSeconds = 0.085;
constexpr double PowerFrameSeconds = 0.02;
constexpr double LowestSpanHz = 20.0;  // below: the offset of the signal, not a sound
constexpr double SilentPower = 1e-30;

// The power of two nearest to `seconds` at `rate`.
size_t frameLength(double seconds, int rate) {
  const double wanted = seconds * rate;
  size_t n = 1;
  while (static_cast<double>(n) * 1.5 < wanted) n *= 2;
  return n;
}

// Hann-windowed power spectra of frames of one length (a power of two).
class FrameSpectrum {
 public:
  explicit FrameSpectrum(size_t n) : n_(n), window_(n), twiddles_(n / 2), x_(n) {
    double windowPower = 0;
    for (size_t i = 0; i < n; ++i) {
      window_[i] = 0.5 - 0.5 * std::cos(2 * Pi * static_cast<double>(i) / static_cast<double>(n));
      windowPower += window_[i] * window_[i];
    }
    for (size_t k = 0; k < n / 2; ++k) {
      twiddles_[k] = std::polar(1.0, -2 * Pi * static_cast<double>(k) / static_cast<double>(n));
    }
    // A sine of amplitude A then sums to about A^2 / 2 over its bins.
    scale_ = 2.0 / (static_cast<double>(n) * windowPower);
  }

  // One-sided power of each bin of the frame that starts at frame `first`, for every channel
  // (out[channel][bin]). Channels go two at a time through one transform, one as the real part
  // and one as the imaginary part.
  void power(const std::vector<float>& interleaved, int channels, size_t first,
             std::vector<std::vector<double>>& out) {
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    auto sample = [&](size_t i, int channel) {
      const size_t at = first + i;
      if (channel >= channels || at >= frames) return 0.0;
      return static_cast<double>(
          interleaved[at * static_cast<size_t>(channels) + static_cast<size_t>(channel)]);
    };
    out.resize(static_cast<size_t>(channels));
    for (int c = 0; c < channels; c += 2) {
      for (size_t i = 0; i < n_; ++i) {
        x_[i] = std::complex<double>(sample(i, c), sample(i, c + 1)) * window_[i];
      }
      transform();
      std::vector<double>& own = out[static_cast<size_t>(c)];
      own.resize(n_ / 2);
      std::vector<double>* second = c + 1 < channels ? &out[static_cast<size_t>(c + 1)] : nullptr;
      if (second != nullptr) second->resize(n_ / 2);
      for (size_t k = 0; k < n_ / 2; ++k) {
        const std::complex<double> mirror = std::conj(x_[k == 0 ? 0 : n_ - k]);
        own[k] = std::norm(0.5 * (x_[k] + mirror)) * scale_;
        if (second != nullptr) (*second)[k] = std::norm(0.5 * (x_[k] - mirror)) * scale_;
      }
    }
  }

 private:
  // In-place radix-2 transform of x_.
  void transform() {
    for (size_t i = 1, j = 0; i < n_; ++i) {
      size_t bit = n_ >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(x_[i], x_[j]);
    }
    for (size_t len = 2; len <= n_; len <<= 1) {
      const size_t stride = n_ / len;
      for (size_t i = 0; i < n_; i += len) {
        for (size_t k = 0; k < len / 2; ++k) {
          const std::complex<double> u = x_[i + k];
          const std::complex<double> v = x_[i + k + len / 2] * twiddles_[k * stride];
          x_[i + k] = u + v;
          x_[i + k + len / 2] = u - v;
        }
      }
    }
  }

  size_t n_;
  std::vector<double> window_;
  std::vector<std::complex<double>> twiddles_;
  std::vector<std::complex<double>> x_;
  double scale_ = 1;
};

double toDb(double power) { return 10.0 * std::log10(std::max(power, SilentPower)); }

int frameCountOf(size_t samples, size_t hop) { return static_cast<int>((samples + hop - 1) / hop); }

size_t cellIndex(int frame, int channel, int band, int channels) {
  return (static_cast<size_t>(frame) * static_cast<size_t>(channels) +
          static_cast<size_t>(channel)) *
             SpectrogramBands +
         static_cast<size_t>(band);
}

// The level under which each cell is masked by the sound's own bands in the same frame and
// channel (one ear): MaskOffsetDb under the masker in its own band, falling off steeply towards
// lower bands and gently towards higher ones; never under AbsoluteFloorDb. Two sounds together
// mask each cell up to the higher of their two floors.
std::vector<float> maskFloors(const Spectrogram& s) {
  std::vector<float> floors(s.levels.size());
  for (int f = 0; f < s.frames; ++f) {
    for (int c = 0; c < s.channels; ++c) {
      for (int band = 0; band < SpectrogramBands; ++band) {
        double floor = AbsoluteFloorDb;
        for (int m = 0; m < SpectrogramBands; ++m) {
          const double slope = m > band ? MaskSlopeBelowDb : MaskSlopeAboveDb;
          floor = std::max(floor, s.at(f, c, m) - MaskOffsetDb - slope * std::abs(m - band));
        }
        floors[cellIndex(f, c, band, s.channels)] = static_cast<float>(floor);
      }
    }
  }
  return floors;
}

float floorOf(const Spectrogram& a, const Spectrogram& b, int frame, int channel, int band) {
  return std::max(a.floorAt(frame, channel, band), b.floorAt(frame, channel, band));
}

}  // namespace

float Spectrogram::at(int frame, int channel, int band) const {
  if (frame >= frames || channel >= channels) return static_cast<float>(AbsoluteFloorDb);
  return levels[cellIndex(frame, channel, band, channels)];
}

float Spectrogram::floorAt(int frame, int channel, int band) const {
  if (frame >= frames || channel >= channels) return static_cast<float>(AbsoluteFloorDb);
  return floors[cellIndex(frame, channel, band, channels)];
}

Spectrogram spectrogramOf(const std::vector<float>& interleaved, int channels, int rate) {
  const size_t n = frameLength(SpectrogramFrameSeconds, rate);
  const size_t hop = n / HopsPerFrame;
  const size_t samples = interleaved.size() / static_cast<size_t>(channels);
  Spectrogram s;
  s.frames = frameCountOf(samples, hop);
  s.channels = channels;
  s.levels.assign(static_cast<size_t>(s.frames) * static_cast<size_t>(channels) * SpectrogramBands,
                  static_cast<float>(AbsoluteFloorDb));
  std::vector<int> bandOfBin(n / 2, -1);
  for (size_t k = 1; k < n / 2; ++k) {
    const double hz = static_cast<double>(k) * rate / static_cast<double>(n);
    if (hz < LowestBandHz) continue;
    const int band = static_cast<int>(std::floor(BandsPerOctave * std::log2(hz / LowestBandHz)));
    if (band < SpectrogramBands) bandOfBin[k] = band;
  }
  std::vector<double> bandPower(SpectrogramBands);
  FrameSpectrum spectrum(n);
  std::vector<std::vector<double>> powers;
  for (int f = 0; f < s.frames; ++f) {
    const size_t first = static_cast<size_t>(f) * hop;
    spectrum.power(interleaved, channels, first, powers);
    for (int c = 0; c < channels; ++c) {
      const std::vector<double>& power = powers[static_cast<size_t>(c)];
      std::fill(bandPower.begin(), bandPower.end(), 0.0);
      for (size_t k = 0; k < power.size(); ++k) {
        if (bandOfBin[k] >= 0) bandPower[static_cast<size_t>(bandOfBin[k])] += power[k];
      }
      for (int band = 0; band < SpectrogramBands; ++band) {
        s.levels[cellIndex(f, c, band, channels)] = static_cast<float>(
            std::max(AbsoluteFloorDb, toDb(bandPower[static_cast<size_t>(band)])));
      }
    }
  }
  s.floors = maskFloors(s);
  return s;
}

std::vector<bool> heardCells(const Spectrogram& a, const Spectrogram& b) {
  const int frames = std::max(a.frames, b.frames);
  const int channels = std::max(a.channels, b.channels);
  std::vector<bool> cells(static_cast<size_t>(frames) * static_cast<size_t>(channels) *
                          SpectrogramBands);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      for (int band = 0; band < SpectrogramBands; ++band) {
        const float floor = floorOf(a, b, f, c, band);
        cells[cellIndex(f, c, band, channels)] =
            a.at(f, c, band) > floor || b.at(f, c, band) > floor;
      }
    }
  }
  return cells;
}

double levelDistance(const Spectrogram& a, const Spectrogram& b, const std::vector<bool>& cells) {
  const int frames = std::max(a.frames, b.frames);
  const int channels = std::max(a.channels, b.channels);
  double sum = 0;
  size_t count = 0;
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      for (int band = 0; band < SpectrogramBands; ++band) {
        const size_t i = cellIndex(f, c, band, channels);
        if (i >= cells.size() || !cells[i]) continue;
        const float floor = floorOf(a, b, f, c, band);
        const double d = std::max(a.at(f, c, band), floor) - std::max(b.at(f, c, band), floor);
        sum += d * d;
        ++count;
      }
    }
  }
  return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

double soundDistance(const Spectrogram& a, const Spectrogram& b) {
  return levelDistance(a, b, heardCells(a, b));
}

FrequencySpan spanOf(const std::vector<float>& interleaved, int channels, int rate,
                     double withinDb) {
  const size_t n = frameLength(SpanFrameSeconds, rate);
  const size_t hop = n / HopsPerFrame;
  const size_t samples = interleaved.size() / static_cast<size_t>(channels);
  std::vector<double> loudest(n / 2, 0.0);
  FrameSpectrum spectrum(n);
  std::vector<std::vector<double>> powers;
  for (size_t first = 0; first < samples; first += hop) {
    std::vector<double> sum(n / 2, 0.0);
    spectrum.power(interleaved, channels, first, powers);
    for (int c = 0; c < channels; ++c) {
      const std::vector<double>& power = powers[static_cast<size_t>(c)];
      for (size_t k = 0; k < sum.size(); ++k) sum[k] += power[k];
    }
    for (size_t k = 0; k < sum.size(); ++k) loudest[k] = std::max(loudest[k], sum[k]);
  }
  const double binHz = static_cast<double>(rate) / static_cast<double>(n);
  const size_t lowest = static_cast<size_t>(std::ceil(LowestSpanHz / binHz));
  double peak = 0;
  for (size_t k = lowest; k < loudest.size(); ++k) peak = std::max(peak, loudest[k]);
  FrequencySpan span;
  if (peak <= 0) return span;
  const double threshold = peak * std::pow(10.0, -withinDb / 10.0);
  bool found = false;
  for (size_t k = lowest; k < loudest.size(); ++k) {
    if (loudest[k] < threshold) continue;
    const double hz = static_cast<double>(k) * binHz;
    if (!found) span.low = hz;
    span.high = hz;
    found = true;
  }
  return span;
}

double peakFramePowerDb(const std::vector<float>& interleaved, int channels, int rate) {
  const size_t length =
      static_cast<size_t>(PowerFrameSeconds * rate) * static_cast<size_t>(channels);
  double loudest = 0;
  for (size_t first = 0; first < interleaved.size(); first += length / 2) {
    const size_t last = std::min(interleaved.size(), first + length);
    double sum = 0;
    for (size_t i = first; i < last; ++i)
      sum += static_cast<double>(interleaved[i]) * interleaved[i];
    loudest = std::max(loudest, sum / static_cast<double>(length));
  }
  return toDb(loudest);
}

}  // namespace testing_support
