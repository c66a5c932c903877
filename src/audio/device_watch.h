// Looks for the default output device again, on a thread of its own and at most once a
// second, while the game plays on the silent output; hands over a device ready to mix, with
// its sources made and the layer's sounds already uploaded, so that taking it costs the game
// next to nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "audio/mix/mixer_buffer.h"
#include "audio/mix/output.h"
#include "audio/mix/source_pair.h"

namespace audio::detail {

// A sound as the watch uploads it: which record it is, its samples, and its buffer on the
// prepared device once uploaded.
struct SoundCopy {
  int index = -1;
  std::uint32_t generation = 0;
  std::shared_ptr<const Pcm> pcm;
  int rate = 0;  // Hz
  unsigned buffer = 0;
};

struct PreparedOutput {
  std::unique_ptr<Output> output;
  std::vector<SourcePair> pairs;
  std::vector<SoundCopy> sounds;
};

class DeviceWatch {
 public:
  DeviceWatch() = default;
  ~DeviceWatch();
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // Starts looking, a second from now: a device with room for `sources` sources, `pairs`
  // pairs of them made on it, and `sounds` uploaded.
  void start(int sources, int pairs, std::vector<SoundCopy> sounds);
  // Stops looking; a device made ready but not taken is freed. A look under way is waited for
  // a moment only: the open of a device that never answers (a frozen sound server) lasts as
  // long as its driver's own timeout, half a minute for PulseAudio, and the game's shutdown
  // must not wait on it. Such a look is left to end by itself, and frees what it made.
  void stop();
  bool running() const { return thread_.joinable(); }
  // The layer's sounds changed: the next device gets these.
  void setSounds(std::vector<SoundCopy> sounds);
  // Takes the ready device, if there is one. Never waits on the watch's thread.
  bool take(PreparedOutput& ready);
  // Hands over the output the layer left for the one it took: the watch's thread frees it
  // and ends, so that the game's pass never waits for a device to close.
  void retire(PreparedOutput old);

 private:
  // What the watch's thread and the game's share; the thread holds it too, so that it can
  // outlive a watch that stopped without it.
  struct Shared;
  static void run(std::shared_ptr<Shared> shared);
  // Whether the game still wants a device: stop() has not been called.
  static bool wanted(Shared& shared);
  // Opens and fills a device; false when there is none yet, or when the watch was stopped
  // during the look.
  static bool prepare(PreparedOutput& ready, int sources, int pairs, std::vector<SoundCopy> sounds,
                      Shared& shared);
  static void discard(PreparedOutput& ready);

  std::thread thread_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace audio::detail
