// The kit the pack's sounds are made with, by the pack generator and the game: sine partials
// with glides and decays, seeded filtered noise, and mixing, fading and padding mono buffers.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

using Buffer = std::vector<float>;  // mono samples, -1 .. +1

// A sine partial: starts at `start` seconds, lasts `duration`, glides exponentially from
// `fromHz` to `toHz`, rises linearly over `attack` seconds, then decays with time constant
// `decay` seconds (0: no decay). Ends with a short fade so it never clicks.
struct Partial {
  double start = 0;
  double duration = 0.1;
  double fromHz = 440;
  double toHz = 440;
  double amplitude = 0.5;
  double attack = 0.003;
  double decay = 0;
};

// A burst of noise shaped like a partial, band-limited by one-pole filters (0: no filter).
struct NoiseBurst {
  double start = 0;
  double duration = 0.05;
  double amplitude = 0.3;
  double attack = 0.002;
  double decay = 0;
  double lowpassHz = 0;
  double highpassHz = 0;
};

// Deterministic white noise: the same seed always gives the same samples.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 1u : seed) {}
  float next();  // -1 .. +1

 private:
  std::uint32_t state_;
};

// A silent buffer of `seconds`.
Buffer silence(double seconds, int rate);
// Grows the buffer with silence so that it holds at least `seconds`.
void padTo(Buffer& buffer, double seconds, int rate);
void addPartial(Buffer& buffer, int rate, const Partial& partial);
void addNoise(Buffer& buffer, int rate, const NoiseBurst& burst, Noise& noise);
// Adds `source` into `target` from `atSeconds` on, scaled by `gain`, growing `target`.
void mixInto(Buffer& target, const Buffer& source, double atSeconds, int rate, double gain = 1);
// Appends `source` and then `gapSeconds` of silence.
void append(Buffer& target, const Buffer& source, double gapSeconds, int rate);
// Fades the first and last `seconds` in and out.
void fadeEdges(Buffer& buffer, double seconds, int rate);
// Scales the buffer so that its largest magnitude is `peak` (a silent buffer stays silent).
void normalize(Buffer& buffer, double peak);
// Largest magnitude in the buffer.
float peakOf(const Buffer& buffer);

}  // namespace synth
