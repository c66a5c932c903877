#include "audio/device_watch.h"

#include <dlfcn.h>

#include <chrono>

#include "audio/audio.h"

namespace audio::detail {

namespace {

constexpr auto RetryInterval = std::chrono::seconds(1);

// A process whose first look found no sound server keeps ALSA as OpenAL Soft's driver, and
// ALSA keeps the configuration it read then, in which "default" leads to no server. Freeing
// that configuration (no ALSA device is open while we play silently) makes ALSA read it again
// on the next open, and its PulseAudio hook then finds a server that started since.
void forgetAlsaConfiguration() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (alsa == nullptr) return;
  using FreeGlobal = int (*)();
  auto freeGlobal = reinterpret_cast<FreeGlobal>(dlsym(alsa, "snd_config_update_free_global"));
  if (freeGlobal != nullptr) freeGlobal();
  dlclose(alsa);
}

}  // namespace

DeviceWatch::~DeviceWatch() { stop(); }

void DeviceWatch::start(int sources, int pairs, std::vector<SoundCopy> sounds) {
  stop();
  sources_ = sources;
  pairs_ = pairs;
  sounds_ = std::move(sounds);
  running_ = true;
  thread_ = std::thread([this] { run(); });
}

void DeviceWatch::stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      running_ = false;
    }
    wake_.notify_all();
    thread_.join();
  }
  for (std::unique_ptr<PreparedOutput>* left : {&ready_, &retired_}) {
    if (*left == nullptr) continue;
    discard(**left);
    left->reset();
  }
}

void DeviceWatch::setSounds(std::vector<SoundCopy> sounds) {
  std::lock_guard<std::mutex> hold(lock_);
  sounds_ = std::move(sounds);
}

bool DeviceWatch::take(PreparedOutput& ready) {
  std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
  if (!hold.owns_lock() || ready_ == nullptr) return false;
  ready = std::move(*ready_);
  ready_.reset();
  return true;
}

void DeviceWatch::retire(PreparedOutput old) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    retired_ = std::make_unique<PreparedOutput>(std::move(old));
  }
  wake_.notify_all();
}

void DeviceWatch::run() {
  std::unique_lock<std::mutex> hold(lock_);
  while (running_) {
    if (wake_.wait_for(hold, RetryInterval, [this] { return !running_; })) break;
    std::vector<SoundCopy> sounds = sounds_;
    hold.unlock();
    auto ready = std::make_unique<PreparedOutput>();
    const bool opened = prepare(*ready, std::move(sounds));
    hold.lock();
    if (!opened) continue;
    ready_ = std::move(ready);
    // One device is enough. The layer takes it and hands back the output it leaves, or stops
    // the watch.
    wake_.wait(hold, [this] { return !running_ || retired_ != nullptr; });
    break;
  }
  if (retired_ == nullptr) return;
  std::unique_ptr<PreparedOutput> old = std::move(retired_);
  hold.unlock();
  discard(*old);
}

bool DeviceWatch::prepare(PreparedOutput& ready, std::vector<SoundCopy> sounds) const {
  forgetAlsaConfiguration();
  ready.output = std::make_unique<Output>();
  if (ready.output->reopenDevice(sources_) != Ok) {
    ready.output.reset();
    return false;
  }
  // The game's thread goes on with its own context; this one works on the new device's.
  ready.output->bindThisThread();
  bool made = true;
  ready.pairs.assign(static_cast<size_t>(pairs_), SourcePair{});
  for (SourcePair& pair : ready.pairs) made = made && pair.create() == Ok;
  for (SoundCopy& sound : sounds) {
    made = made && uploadBuffer(*sound.pcm, sound.rate, sound.buffer) == Ok;
  }
  ready.sounds = std::move(sounds);
  Output::unbindThisThread();
  if (!made) discard(ready);
  return made;
}

void DeviceWatch::discard(PreparedOutput& ready) {
  if (ready.output == nullptr) return;
  ready.output->bindThisThread();
  for (SourcePair& pair : ready.pairs) pair.destroy();
  for (const SoundCopy& sound : ready.sounds) {
    if (sound.buffer != 0) deleteBuffer(sound.buffer);
  }
  Output::unbindThisThread();
  ready.output.reset();
  ready.pairs.clear();
  ready.sounds.clear();
}

}  // namespace audio::detail
