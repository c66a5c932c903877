// Cost of mixing: 32 voices, each panned and pitched differently, rendered through a loopback
// system on this one thread, as a multiple of real time (median of several runs).
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/audio.h"
#include "figures.h"

namespace {

constexpr int Rate = 48000;
constexpr int Voices = 32;
constexpr int Chunk = 256;         // frames per render, one period of the game's output
constexpr double RunSeconds = 10;  // of audio per run
constexpr int Runs = 7;

}  // namespace

int main() {
  audio::System system;
  if (system.create() != audio::Ok || system.initLoopback(Voices, Rate) != audio::Ok) {
    std::printf("no loopback system\n");
    return 1;
  }
  std::vector<float> tone(Rate);
  for (int i = 0; i < Rate; ++i) tone[i] = 0.03f * std::sin(2 * M_PI * 440.0 * i / Rate);
  audio::Sound sound;
  int made = system.createSoundFromSamples(tone, Rate, audio::ModeLoopNormal, sound);
  std::vector<audio::Channel> channels(Voices);
  for (int v = 0; v < Voices && made == audio::Ok; ++v) {
    made = system.playSound(sound, channels[v]);
    if (made != audio::Ok) break;
    made = channels[v].setPan(-1.12f + 2.24f * v / (Voices - 1));
    if (made != audio::Ok) break;
    made = channels[v].setFrequency(Rate * (0.5f + 1.5f * v / (Voices - 1)));  // pitch 0.5 .. 2
    if (made != audio::Ok) break;
    made = channels[v].setVolume(0.8f);
  }
  if (made != audio::Ok) {
    std::printf("the voices could not be set up: %s\n", audio::describe(made));
    return 1;
  }
  std::vector<float> out(static_cast<size_t>(Chunk) * 2);
  const int chunks = static_cast<int>(RunSeconds * Rate / Chunk);
  std::vector<double> multiples;
  for (int run = 0; run < Runs; ++run) {
    const double start = bench::threadCpuSeconds();
    for (int c = 0; c < chunks; ++c) {
      // The game sets pan, pitch and volume of its cues on every pass: move them a little.
      // The loops below measure calls on a system set up and checked above, each one Ok.
      if (c % 8 == 0) (void)channels[c / 8 % Voices].setPan(std::sin(c * 0.01f));
      (void)system.renderLoopback(out.data(), Chunk);
    }
    multiples.push_back(RunSeconds / (bench::threadCpuSeconds() - start));
  }
  std::sort(multiples.begin(), multiples.end());
  std::printf("mixing %d voices with pan and pitch, %d-frame periods at %d Hz, %d runs of %.0f s\n",
              Voices, Chunk, Rate, Runs, RunSeconds);
  std::printf("faster than real time on one core: median %.1fx (min %.1fx, max %.1fx)\n",
              multiples[multiples.size() / 2], multiples.front(), multiples.back());
  std::printf("one core busy for mixing: median %.2f %%\n",
              100.0 / multiples[multiples.size() / 2]);

  // The game's passes ask isPlaying of many channels and call update() without sleeping.
  std::vector<double> callCosts;
  constexpr int Calls = 100000;
  for (int run = 0; run < Runs; ++run) {
    const double start = bench::threadCpuSeconds();
    bool playing = false;
    for (int i = 0; i < Calls; ++i) {
      (void)channels[i % Voices].isPlaying(playing);
      if (i % Voices == 0) (void)system.update();
    }
    callCosts.push_back((bench::threadCpuSeconds() - start) / Calls * 1e9);
  }
  std::sort(callCosts.begin(), callCosts.end());
  std::printf("isPlaying (with an update every %d calls): median %.0f ns a call\n", Voices,
              callCosts[callCosts.size() / 2]);
  return 0;
}
