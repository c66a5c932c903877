// Cost of a streamed voice next to a decoded one: the same long FLAC file (a timer of the
// default pack's kind, 22050 Hz), played by 1 and by 8 voices on a loopback system, once
// streamed and once decoded whole. On a loopback the streams are fed on the rendering thread,
// so its processor time holds the decoding too. Prints the medians of several runs, the
// ratio, and the memory each sound holds.
//
//   stream_cost [runs]   (default 7)
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "figures.h"

namespace {

constexpr int OutputRate = 48000;
constexpr int FileRate = 22050;
constexpr double FileSeconds = 40;  // streamed: past StreamedSoundSeconds
constexpr int Chunk = 256;          // frames per render, one period of the game's output
constexpr double RunSeconds = 20;   // of audio per run
constexpr int DefaultRuns = 7;

struct Figures {
  double microsecondsPerAudioSecond = -1;  // processor time to render one second of audio
  std::size_t heldBytes = 0;
};

// Median processor time of `runs` renders of RunSeconds with `voices` plays of the file.
Figures measure(const std::string& path, bool streamed, int voices, int runs) {
  Figures figures;
  audio::System system;
  if (system.create() != audio::Ok || system.initLoopback(voices, OutputRate) != audio::Ok) {
    return figures;
  }
  audio::Sound sound;
  if (streamed) {
    if (system.createSound(path, audio::ModeLoopNormal, sound) != audio::Ok) return figures;
  } else {
    audio::DecodedSound decoded;
    if (audio::decodeSoundFile(path, decoded) != audio::Ok ||
        system.createSoundFromSamples(decoded.samples, decoded.sampleRate, audio::ModeLoopNormal,
                                      sound) != audio::Ok) {
      return figures;
    }
  }
  if (sound.heldBytes(figures.heldBytes) != audio::Ok) return figures;
  std::vector<audio::Channel> channels(voices);
  for (int v = 0; v < voices; ++v) {
    if (system.playSound(sound, channels[v]) != audio::Ok ||
        channels[v].setPan(voices > 1 ? -1.0f + 2.0f * v / (voices - 1) : 0.0f) != audio::Ok ||
        channels[v].setFrequency(FileRate * (0.9f + 0.05f * v)) != audio::Ok ||
        channels[v].setVolume(0.1f) != audio::Ok) {
      return figures;
    }
  }
  std::vector<float> out(static_cast<size_t>(Chunk) * 2);
  const int chunks = static_cast<int>(RunSeconds * OutputRate / Chunk);
  std::vector<double> costs;
  for (int run = 0; run < runs; ++run) {
    const double start = bench::threadCpuSeconds();
    // A render of the system set up above is Ok; the loop measures it, with nothing else.
    for (int c = 0; c < chunks; ++c) (void)system.renderLoopback(out.data(), Chunk);
    costs.push_back((bench::threadCpuSeconds() - start) / RunSeconds * 1e6);
  }
  std::sort(costs.begin(), costs.end());
  figures.microsecondsPerAudioSecond = costs[costs.size() / 2];
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRuns;
  char folder[] = "/tmp/dedale-stream-cost-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string path = std::string(folder) + "/timer.flac";
  std::vector<float> tone(static_cast<size_t>(FileSeconds * FileRate));
  for (size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 0.4f * std::sin(2 * M_PI * 440.0 * i / FileRate) *
              (0.6f + 0.4f * std::sin(2 * M_PI * 0.5 * i / FileRate));
  }
  if (audio::writeSoundFile(path, tone, FileRate, audio::SoundFileFormat::Flac16) != audio::Ok) {
    std::printf("the file could not be written\n");
    return 1;
  }
  std::printf(
      "%.0f s FLAC at %d Hz, looping, rendered at %d Hz in %d-frame periods; %d runs of"
      " %.0f s each, processor time of the rendering thread (decoding included)\n",
      FileSeconds, FileRate, OutputRate, Chunk, runs, RunSeconds);
  for (const int voices : {1, 8}) {
    const Figures decoded = measure(path, false, voices, runs);
    const Figures streamed = measure(path, true, voices, runs);
    if (decoded.microsecondsPerAudioSecond < 0 || streamed.microsecondsPerAudioSecond < 0) {
      std::printf("the sound could not be played\n");
      return 1;
    }
    std::printf(
        "%d voice%s: decoded %.0f us per second of audio, streamed %.0f us "
        "(ratio %.2f); held: decoded %.1f MiB, streamed %.0f KiB a play\n",
        voices, voices > 1 ? "s" : "", decoded.microsecondsPerAudioSecond,
        streamed.microsecondsPerAudioSecond,
        streamed.microsecondsPerAudioSecond / decoded.microsecondsPerAudioSecond,
        decoded.heldBytes / 1048576.0, streamed.heldBytes / 1024.0);
  }
  std::remove(path.c_str());
  rmdir(folder);
  return 0;
}
