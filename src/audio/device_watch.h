// Looks for the default output device again, on a thread of its own and at most once a
// second, while the game plays on the silent output; hands over a device ready to mix, with
// its sources made and the layer's sounds already uploaded, so that taking it costs the game
// next to nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/mixer_buffer.h"
#include "audio/output.h"
#include "audio/source_pair.h"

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
  // Stops looking and frees a device that was made ready but not taken.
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
  void run();
  // Opens and fills a device; false when there is none yet.
  bool prepare(PreparedOutput& ready, std::vector<SoundCopy> sounds) const;
  static void discard(PreparedOutput& ready);

  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool running_ = false;
  int sources_ = 0;
  int pairs_ = 0;
  std::vector<SoundCopy> sounds_;
  std::unique_ptr<PreparedOutput> ready_;
  std::unique_ptr<PreparedOutput> retired_;
};

}  // namespace audio::detail
