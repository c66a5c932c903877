// The part of an idle level's processor time that is the layer's own on a sound server: the
// render of the heard mix (OpenAL Soft's loopback mix and the layer's limiter) in the slices a
// server asks for, on this one thread, free of the server's wakes that desktop_cpu also counts.
// An idle level's voices: the timer's tone, looped, and the beacon, played again whenever it
// ends, its volume, pan and frequency set again before each slice as a pass of the game does.
// Beside it, the same mix without the heard mix's headroom and limiter.
//   desktop_cpu_render [frames per slice]   (default 170, about what a server asks at 13 ms)
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/audio.h"
#include "figures.h"

namespace {

constexpr int Rate = 48000;
constexpr int SoundRate = 22050;  // the default pack's
constexpr int Voices = 32;        // as the game's
constexpr int DefaultSlice = 170;
constexpr double RunSeconds = 10;  // of audio per run
constexpr int Runs = 5;
constexpr double Pi = 3.14159265358979323846;
constexpr double TimerHz = 1320;
constexpr double BeaconHz = 2000;
constexpr double BeaconSeconds = 1.0;  // as the default pack's

// Seconds of this thread's processor time that rendering `seconds` of the mix takes.
double renderSeconds(bool heard, int slice) {
  audio::System system;
  if (system.create() != audio::Ok || system.initLoopback(Voices, Rate, heard) != audio::Ok) {
    return -1;
  }
  std::vector<float> timer(SoundRate * 2);
  std::vector<float> beacon(static_cast<size_t>(SoundRate * BeaconSeconds));
  for (size_t i = 0; i < timer.size(); ++i) {
    timer[i] = 0.5f * static_cast<float>(std::sin(2 * Pi * TimerHz * i / SoundRate));
  }
  for (size_t i = 0; i < beacon.size(); ++i) {
    beacon[i] = 0.5f * static_cast<float>(std::sin(2 * Pi * BeaconHz * i / SoundRate) *
                                          std::exp(-3.0 * i / SoundRate));
  }
  audio::Sound timerSound, beaconSound;
  audio::Channel timerChannel, beaconChannel;
  if (system.createSoundFromSamples(timer, SoundRate, audio::ModeLoopNormal, timerSound) !=
          audio::Ok ||
      system.createSoundFromSamples(beacon, SoundRate, audio::ModeLoopOff, beaconSound) !=
          audio::Ok ||
      system.playSound(timerSound, timerChannel) != audio::Ok) {
    return -1;
  }
  std::vector<float> stereo(static_cast<size_t>(slice) * 2);
  double used = 0;
  const long slices = static_cast<long>(Rate * RunSeconds / slice);
  for (long i = 0; i < slices; ++i) {
    bool playing = false;
    (void)beaconChannel.isPlaying(playing);
    if (!playing && system.playSound(beaconSound, beaconChannel) != audio::Ok) return -1;
    (void)beaconChannel.setVolume(0.3f);
    (void)beaconChannel.setPan(0.4f);
    (void)beaconChannel.setFrequency(SoundRate * 1.2f);
    const double before = bench::threadCpuSeconds();
    if (system.renderLoopback(stereo.data(), slice) != audio::Ok) return -1;
    used += bench::threadCpuSeconds() - before;
    (void)system.update();
  }
  return used;
}

void report(const char* what, bool heard, int slice) {
  std::vector<double> percent;
  for (int r = 0; r < Runs; ++r) percent.push_back(100 * renderSeconds(heard, slice) / RunSeconds);
  std::printf("%-34s median %.3f (%.3f-%.3f) %% of one core\n", what, bench::median(percent),
              *std::min_element(percent.begin(), percent.end()),
              *std::max_element(percent.begin(), percent.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int slice = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultSlice;
  std::printf("an idle level's mix in slices of %d frames at %d Hz, %d runs of %.0f s:\n", slice,
              Rate, Runs, RunSeconds);
  report("  heard (headroom and limiter)", true, slice);
  report("  plain loopback", false, slice);
  return 0;
}
