// The loudest the default pack's mix gets: the game on level 0 with both players in play
// next to walls, recorded for 30 s by OpenAL Soft's wave writer in floats (so that a sum
// beyond full scale shows instead of being clipped by the file). Prints the peak, in dBFS,
// and how many samples reached full scale.
//   audio_peak [seconds]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/game_runner.h"

namespace {

using game_test::GameRun;

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  GameRun run;
  run.setArguments({"--niveaux", DEDALE_PACK, "--sans-intro"});
  run.setEnvironment("ALSOFT_CONF", run.folder().file("float.conf"));
  run.folder().write("float.conf",
                     "[general]\ndrivers = wave\nsample-type = float32\n[wave]\nfile = " +
                         run.folder().file("mix.wav") + "\n");
  if (!run.start()) {
    std::fprintf(stderr, "audio_peak: the game did not start\n");
    return 1;
  }
  if (run.waitFor("Niveau : 0", 10) == std::string::npos) {
    std::fprintf(stderr, "audio_peak: no level start\n%s", run.transcript().c_str());
    return 1;
  }
  // Both players step along their corridor, towards the goal and back, so that each is in
  // play and its walls and corners sound all along.
  const auto start = std::chrono::steady_clock::now();
  for (int step = 0;
       std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds); ++step) {
    const bool forth = step % 4 < 2;
    run.send(forth ? game_test::ArrowRight : game_test::ArrowLeft);
    run.send(forth ? "v" : "n");
    run.drain(0.7);
  }
  run.quit();
  if (run.waitExit(10) < 0) {
    std::fprintf(stderr, "audio_peak: the game did not end\n");
    return 1;
  }
  game_test::Mix mix;
  if (!run.readMix(mix)) {
    std::fprintf(stderr, "audio_peak: no mix recorded\n");
    return 1;
  }
  float peak = 0;
  long full = 0;
  for (const auto* side : {&mix.left, &mix.right}) {
    for (float s : *side) {
      peak = std::max(peak, std::fabs(s));
      if (std::fabs(s) >= 1.0f) ++full;
    }
  }
  std::printf("recorded %.1f s at %d Hz\n", static_cast<double>(mix.left.size()) / mix.sampleRate,
              mix.sampleRate);
  std::printf("peak %.4f (%.2f dBFS), samples at or beyond full scale: %ld\n", peak,
              20 * std::log10(std::max(peak, 1e-9f)), full);
  return 0;
}
