// The timer sound, made for any length.
#include "pack/timer_sound.h"

#include <cstddef>
#include <cstdint>

namespace pack {

namespace {

// A fixed seed: the timer's noise is the same on every run.
constexpr std::uint32_t TimerSeed = 0x5eed0000;

}  // namespace

PackSound timerSound(int seconds) {
  // Ticks on a grid of quarter seconds: one a second, two in the last UrgentSeconds, four in
  // the last five, rising in pitch and loudness; then the final tone closes the file.
  constexpr int Quarters = 4;
  constexpr int FrantickSeconds = 5;
  PackSound s;
  s.samples = synth::silence(seconds, CueRate);
  synth::Noise noise(TimerSeed);
  const double finalStart = seconds - TimerFinalToneSeconds;
  for (int q = 0; q < seconds * Quarters; ++q) {
    const double t = static_cast<double>(q) / Quarters;
    if (t > finalStart - 0.1) break;
    const double remaining = seconds - t;
    const bool urgent = remaining <= UrgentSeconds;
    const int every = !urgent ? Quarters : remaining > FrantickSeconds ? 2 : 1;
    if (q % every != 0) continue;
    if (!urgent) {
      synth::addPartial(s.samples, CueRate, {t, 0.03, 1800, 1800, 0.12, 0.001, 0.008});
      synth::addNoise(s.samples, CueRate, {t, 0.01, 0.04, 0.0005, 0.003, 0, 3000}, noise);
    } else {
      const double u = 1.0 - remaining / UrgentSeconds;  // 0 .. 1 towards the end
      const double hz = 2400 + 600 * u;
      const double amplitude = 0.25 + 0.3 * u;
      synth::addPartial(s.samples, CueRate, {t, 0.05, hz, hz, amplitude, 0.001, 0.015});
      synth::addPartial(s.samples, CueRate,
                        {t, 0.05, 1.5 * hz, 1.5 * hz, 0.3 * amplitude, 0.001, 0.01});
      synth::addNoise(s.samples, CueRate, {t, 0.01, 0.1, 0.0005, 0.003, 0, 3000}, noise);
    }
  }
  // A low, full chord falling a little: unmistakably the end.
  const double d = TimerFinalToneSeconds;
  synth::addPartial(s.samples, CueRate, {finalStart, d, 523, 494, 0.35, 0.005, 0.5});
  synth::addPartial(s.samples, CueRate, {finalStart, d, 659, 622, 0.25, 0.005, 0.45});
  synth::addPartial(s.samples, CueRate, {finalStart, d, 262, 247, 0.3, 0.005, 0.6});
  s.samples.resize(static_cast<std::size_t>(seconds) * CueRate);
  synth::fadeEdges(s.samples, 0.002, CueRate);
  return s;
}

}  // namespace pack
