#include "support/sound_distance.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <thread>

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
// Threads that work out spectrograms at once: a few, so that the tests that time what they
// hear, running beside, keep their processors.
constexpr size_t MostWorkers = 4;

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
  explicit FrameSpectrum(size_t n)
      : n_(n), window_(n), cosines_(n / 2), sines_(n / 2), reversed_(n), re_(n), im_(n) {
    double windowPower = 0;
    for (size_t i = 0; i < n; ++i) {
      window_[i] = 0.5 - 0.5 * std::cos(2 * Pi * static_cast<double>(i) / static_cast<double>(n));
      windowPower += window_[i] * window_[i];
    }
    for (size_t k = 0; k < n / 2; ++k) {
      const std::complex<double> twiddle =
          std::polar(1.0, -2 * Pi * static_cast<double>(k) / static_cast<double>(n));
      cosines_[k] = twiddle.real();
      sines_[k] = twiddle.imag();
    }
    for (size_t i = 1, j = 0; i < n; ++i) {
      size_t bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      reversed_[i] = j;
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
    const size_t width = static_cast<size_t>(channels);
    // Frames past the end of the signal are silence.
    const size_t present = first < frames ? std::min(n_, frames - first) : 0;
    out.resize(width);
    for (int c = 0; c < channels; c += 2) {
      const size_t own = static_cast<size_t>(c);
      const bool pair = c + 1 < channels;
      const float* at = interleaved.data() + first * width + own;
      // Each sample goes straight to its bit-reversed place, ready for the butterflies.
      for (size_t i = 0; i < n_; ++i) {
        const size_t to = reversed_[i];
        if (i < present) {
          const float* frame = at + i * width;
          re_[to] = static_cast<double>(frame[0]) * window_[i];
          im_[to] = pair ? static_cast<double>(frame[1]) * window_[i] : 0.0;
        } else {
          re_[to] = 0.0;
          im_[to] = 0.0;
        }
      }
      transform();
      std::vector<double>& mine = out[own];
      mine.resize(n_ / 2);
      std::vector<double>* second = pair ? &out[own + 1] : nullptr;
      if (second != nullptr) second->resize(n_ / 2);
      for (size_t k = 0; k < n_ / 2; ++k) {
        // The spectrum of the real part and of the imaginary part, each from bin k and its
        // mirror.
        const size_t m = k == 0 ? 0 : n_ - k;
        const double sumRe = 0.5 * (re_[k] + re_[m]), sumIm = 0.5 * (im_[k] - im_[m]);
        mine[k] = (sumRe * sumRe + sumIm * sumIm) * scale_;
        if (second != nullptr) {
          const double diffRe = 0.5 * (re_[k] - re_[m]), diffIm = 0.5 * (im_[k] + im_[m]);
          (*second)[k] = (diffRe * diffRe + diffIm * diffIm) * scale_;
        }
      }
    }
  }

 private:
  // Radix-2 butterflies over re_ and im_, already in bit-reversed order.
  void transform() {
    double* re = re_.data();
    double* im = im_.data();
    for (size_t len = 2; len <= n_; len <<= 1) {
      const size_t half = len / 2;
      const size_t stride = n_ / len;
      for (size_t i = 0; i < n_; i += len) {
        for (size_t k = 0; k < half; ++k) {
          const double wr = cosines_[k * stride], wi = sines_[k * stride];
          const size_t a = i + k, b = a + half;
          const double vr = re[b] * wr - im[b] * wi;
          const double vi = re[b] * wi + im[b] * wr;
          re[b] = re[a] - vr;
          im[b] = im[a] - vi;
          re[a] += vr;
          im[a] += vi;
        }
      }
    }
  }

  size_t n_;
  std::vector<double> window_;
  std::vector<double> cosines_, sines_;  // the twiddle factors
  std::vector<size_t> reversed_;         // the bit-reversed index of each
  std::vector<double> re_, im_;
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
  // The masking of a band by those at or below it, then by those above it, each carried one
  // band on at a time: the same maxima as over every pair, in a pass each way.
  std::vector<double> fromBelow(SpectrogramBands), fromAbove(SpectrogramBands);
  for (int f = 0; f < s.frames; ++f) {
    for (int c = 0; c < s.channels; ++c) {
      const float* level = s.levels.data() + cellIndex(f, c, 0, s.channels);
      double carried = -HUGE_VAL;
      for (int band = 0; band < SpectrogramBands; ++band) {
        carried = std::max(carried - MaskSlopeAboveDb, level[band] - MaskOffsetDb);
        fromBelow[static_cast<size_t>(band)] = carried;
      }
      carried = -HUGE_VAL;
      for (int band = SpectrogramBands - 1; band >= 0; --band) {
        fromAbove[static_cast<size_t>(band)] = carried;
        carried = std::max(carried, level[band] - MaskOffsetDb) - MaskSlopeBelowDb;
      }
      float* floor = floors.data() + cellIndex(f, c, 0, s.channels);
      for (int band = 0; band < SpectrogramBands; ++band) {
        const size_t b = static_cast<size_t>(band);
        floor[band] = static_cast<float>(std::max({AbsoluteFloorDb, fromBelow[b], fromAbove[b]}));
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

std::vector<Spectrogram> spectrogramsOf(const std::vector<std::vector<float>>& signals,
                                        int channels, int rate) {
  std::vector<Spectrogram> out(signals.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < signals.size(); i = next++) {
      out[i] = spectrogramOf(signals[i], channels, rate);
    }
  };
  // The processors this process may run on (a CI job may be given two of many).
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const size_t processors =
      sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  const size_t workers = std::min({signals.size(), MostWorkers, std::max<size_t>(1, processors)});
  std::vector<std::thread> threads;
  for (size_t w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return out;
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
