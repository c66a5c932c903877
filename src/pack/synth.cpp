#include "pack/synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double EdgeFadeSeconds = 0.004;  // long enough to hide a step in the waveform

size_t samplesFor(double seconds, int rate) {
  return seconds <= 0 ? 0 : static_cast<size_t>(std::lround(seconds * rate));
}

// The gain of a shaped event, sample by sample: attack ramp, exponential decay, end fade. The
// decay advances by one factor a sample instead of an exponential each.
class Envelope {
 public:
  Envelope(double duration, double attack, double decay, int rate)
      : duration_(duration),
        attack_(attack),
        fade_(std::min(EdgeFadeSeconds, duration / 2)),
        decayStep_(decay > 0 ? std::exp(-1.0 / (decay * rate)) : 1.0) {}

  // The gain at `t` seconds; called once for each sample, in order.
  double next(double t) {
    double gain = attack_ > 0 && t < attack_ ? t / attack_ : 1.0;
    gain *= decay_;
    decay_ *= decayStep_;
    if (duration_ - t < fade_) gain *= std::max(0.0, (duration_ - t) / fade_);
    return gain;
  }

 private:
  double duration_, attack_, fade_, decayStep_;
  double decay_ = 1.0;
};

// One-pole coefficient for a cut-off frequency.
double onePole(double hz, int rate) { return 1.0 - std::exp(-TwoPi * hz / rate); }

void ensureLength(Buffer& buffer, size_t length) {
  if (buffer.size() < length) buffer.resize(length, 0.0f);
}

}  // namespace

float Noise::next() {
  // xorshift32: tiny, fast and the same on every machine.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ / 2147483648.0 - 1.0);
}

Buffer silence(double seconds, int rate) { return Buffer(samplesFor(seconds, rate), 0.0f); }

void padTo(Buffer& buffer, double seconds, int rate) {
  ensureLength(buffer, samplesFor(seconds, rate));
}

void addPartial(Buffer& buffer, int rate, const Partial& p) {
  const size_t first = samplesFor(p.start, rate);
  const size_t count = samplesFor(p.duration, rate);
  ensureLength(buffer, first + count);
  // The glide is exponential too: one factor a sample.
  const double glideStep = std::pow(p.toHz / p.fromHz, 1.0 / (p.duration * rate));
  Envelope envelope(p.duration, p.attack, p.decay, rate);
  double hz = p.fromHz;
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    buffer[first + i] += static_cast<float>(p.amplitude * envelope.next(t) * std::sin(phase));
    phase += TwoPi * hz / rate;
    if (phase > TwoPi) phase -= TwoPi;
    hz *= glideStep;
  }
}

void addNoise(Buffer& buffer, int rate, const NoiseBurst& b, Noise& noise) {
  const size_t first = samplesFor(b.start, rate);
  const size_t count = samplesFor(b.duration, rate);
  ensureLength(buffer, first + count);
  const double low = b.lowpassHz > 0 ? onePole(b.lowpassHz, rate) : 1.0;
  const double high = b.highpassHz > 0 ? onePole(b.highpassHz, rate) : 0.0;
  // Three low-pass stages give a soft, breathy top rather than hiss.
  double low1 = 0, low2 = 0, low3 = 0, highState = 0;
  Envelope envelope(b.duration, b.attack, b.decay, rate);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    low1 += low * (noise.next() - low1);
    low2 += low * (low1 - low2);
    low3 += low * (low2 - low3);
    highState += high * (low3 - highState);
    const double value = low3 - highState;
    buffer[first + i] += static_cast<float>(b.amplitude * envelope.next(t) * value);
  }
}

void mixInto(Buffer& target, const Buffer& source, double atSeconds, int rate, double gain) {
  const size_t first = samplesFor(atSeconds, rate);
  ensureLength(target, first + source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    target[first + i] += static_cast<float>(gain * source[i]);
  }
}

void append(Buffer& target, const Buffer& source, double gapSeconds, int rate) {
  target.insert(target.end(), source.begin(), source.end());
  target.resize(target.size() + samplesFor(gapSeconds, rate), 0.0f);
}

void fadeEdges(Buffer& buffer, double seconds, int rate) {
  const size_t fade = std::min(samplesFor(seconds, rate), buffer.size() / 2);
  for (size_t i = 0; i < fade; ++i) {
    const float gain = static_cast<float>(i) / static_cast<float>(fade);
    buffer[i] *= gain;
    buffer[buffer.size() - 1 - i] *= gain;
  }
}

float peakOf(const Buffer& buffer) {
  float peak = 0;
  for (float s : buffer) peak = std::max(peak, std::fabs(s));
  return peak;
}

void normalize(Buffer& buffer, double peak) {
  const float current = peakOf(buffer);
  if (current <= 0) return;
  const float scale = static_cast<float>(peak / current);
  for (float& s : buffer) s *= scale;
}

}  // namespace synth
