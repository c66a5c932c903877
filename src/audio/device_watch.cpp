#include "audio/device_watch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>

#include "audio/annotated_mutex.h"
#include "audio/audio.h"
#include "audio/mix/openal_config.h"
#include "audio/server/output_route.h"

namespace audio::detail {

namespace {

// The watch's thread as the system's tools list it.
constexpr const char* WatchThreadName = "dedale-watch";

constexpr auto RetryInterval = std::chrono::seconds(1);
// How long stopping waits for a look under way to end before it leaves it to end alone: a
// healthy device opens in a few milliseconds.
constexpr auto StopPatience = std::chrono::milliseconds(250);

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

// The libraries the watch calls tear their own state down as the process exits (OpenAL Soft
// empties its list of drivers), while a look that stop() left to end alone may still be under
// way: a call into them then jumps into what they freed. So every call of the watch's thread
// into them goes through this gate, which the exit shuts: a thread that comes to it after
// that calls nothing more and waits there for the process's end. The exit waits a moment for
// the quick calls under way (uploads, a device's close), never for a look that waits on a
// frozen server. The gate is the process's own, like the libraries it guards: made at the
// first watch, never freed, so that it outlives every thread that may wait at it.
class LibraryGate {
 public:
  static LibraryGate& process() {
    static LibraryGate* const gate = [] {
      auto* made = new LibraryGate;
      std::atexit(shutAtExit);
      return made;
    }();
    return *gate;
  }

  // Lets the caller in, or never returns once the gate is shut. `waitedFor`: the exit waits
  // for the caller to leave (false for a look, which may last the server's whole patience).
  void enter(bool waitedFor) {
    MutexLock hold(lock_);
    while (shut_) hold.wait(changed_);  // the process ends around this wait
    if (waitedFor) ++inside_;
  }
  void leave(bool waitedFor) {
    MutexLock hold(lock_);
    if (waitedFor) --inside_;
    changed_.notify_all();
  }

 private:
  LibraryGate() = default;

  static void shutAtExit() {
    LibraryGate& gate = process();
    MutexLock hold(gate.lock_);
    gate.shut_ = true;
    const auto patience = std::chrono::steady_clock::now() + StopPatience;
    while (gate.inside_ > 0 && std::chrono::steady_clock::now() < patience) {
      hold.waitUntil(gate.changed_, patience);
    }
  }

  Mutex lock_;
  std::condition_variable changed_;
  int inside_ GUARDED_BY(lock_) = 0;  // callers the exit waits for
  bool shut_ GUARDED_BY(lock_) = false;
};

// One pass through the gate, for as long as it lives.
class LibraryPass {
 public:
  explicit LibraryPass(bool waitedFor = true) : waitedFor_(waitedFor) {
    LibraryGate::process().enter(waitedFor_);
  }
  ~LibraryPass() { LibraryGate::process().leave(waitedFor_); }
  LibraryPass(const LibraryPass&) = delete;
  LibraryPass& operator=(const LibraryPass&) = delete;

 private:
  bool waitedFor_;
};

}  // namespace

struct DeviceWatch::Shared {
  Mutex lock;
  std::condition_variable wake;
  bool running GUARDED_BY(lock) = true;
  // The thread has freed all it made, and ends.
  bool finished GUARDED_BY(lock) = false;
  int sources GUARDED_BY(lock) = 0;
  int pairs GUARDED_BY(lock) = 0;
  std::vector<SoundCopy> sounds GUARDED_BY(lock);
  std::unique_ptr<PreparedOutput> ready GUARDED_BY(lock);
  std::unique_ptr<PreparedOutput> retired GUARDED_BY(lock);
};

DeviceWatch::~DeviceWatch() { stop(); }

void DeviceWatch::start(int sources, int pairs, std::vector<SoundCopy> sounds) {
  stop();
  // Made here, on the game's thread, before any watch's thread may need it.
  LibraryGate::process();
  shared_ = std::make_shared<Shared>();
  {
    MutexLock hold(shared_->lock);
    shared_->sources = sources;
    shared_->pairs = pairs;
    shared_->sounds = std::move(sounds);
  }
  thread_ = std::thread(run, shared_);
}

void DeviceWatch::stop() {
  if (!thread_.joinable()) return;
  Shared& shared = *shared_;
  bool finished = false;
  {
    MutexLock hold(shared.lock);
    shared.running = false;
    shared.wake.notify_all();
    const auto patience = std::chrono::steady_clock::now() + StopPatience;
    while (!shared.finished && std::chrono::steady_clock::now() < patience) {
      hold.waitUntil(shared.wake, patience);
    }
    finished = shared.finished;
  }
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
  shared_.reset();
}

void DeviceWatch::setSounds(std::vector<SoundCopy> sounds) {
  if (shared_ == nullptr) return;
  MutexLock hold(shared_->lock);
  shared_->sounds = std::move(sounds);
}

bool DeviceWatch::take(PreparedOutput& ready) {
  if (shared_ == nullptr) return false;
  Shared& shared = *shared_;
  if (!shared.lock.tryLock()) return false;
  const bool got = shared.ready != nullptr;
  if (got) {
    ready = std::move(*shared.ready);
    shared.ready.reset();
  }
  shared.lock.unlock();
  return got;
}

void DeviceWatch::retire(PreparedOutput old) {
  if (shared_ == nullptr) {
    discard(old);
    return;
  }
  MutexLock hold(shared_->lock);
  shared_->retired = std::make_unique<PreparedOutput>(std::move(old));
  shared_->wake.notify_all();
}

void DeviceWatch::run(std::shared_ptr<Shared> held) {
  pthread_setname_np(pthread_self(), WatchThreadName);
  Shared& shared = *held;
  MutexLock hold(shared.lock);
  while (shared.running) {
    const auto next = std::chrono::steady_clock::now() + RetryInterval;
    while (shared.running && std::chrono::steady_clock::now() < next) {
      hold.waitUntil(shared.wake, next);
    }
    if (!shared.running) break;
    std::vector<SoundCopy> sounds = shared.sounds;
    const int sources = shared.sources;
    const int pairs = shared.pairs;
    hold.unlock();
    auto ready = std::make_unique<PreparedOutput>();
    const bool opened = prepare(*ready, sources, pairs, std::move(sounds), shared);
    hold.lock();
    if (!opened) continue;
    shared.ready = std::move(ready);
    // One device is enough. The layer takes it and hands back the output it leaves, or stops
    // the watch.
    while (shared.running && shared.retired == nullptr) hold.wait(shared.wake);
    break;
  }
  // What is left to free: a device made ready but not taken, the output the layer left.
  std::unique_ptr<PreparedOutput> left[] = {std::move(shared.ready), std::move(shared.retired)};
  hold.unlock();
  for (std::unique_ptr<PreparedOutput>& output : left) {
    if (output == nullptr) continue;
    LibraryPass pass;
    discard(*output);
  }
  hold.lock();
  shared.finished = true;
  shared.wake.notify_all();
}

bool DeviceWatch::wanted(Shared& shared) {
  MutexLock hold(shared.lock);
  return shared.running;
}

bool DeviceWatch::prepare(PreparedOutput& ready, int sources, int pairs,
                          std::vector<SoundCopy> sounds, Shared& shared) {
  ready.output = std::make_unique<Output>();
  // The same route as at the start (output_route.h), a look that finds nothing ending there.
  RouteFacts facts;
  facts.openAlSteered = !serverRouteChosen();
  facts.laterLook = true;
  RouteStep step = nextRouteStep(facts);
  for (; step == RouteStep::TryServer || step == RouteStep::TryDevice;
       step = nextRouteStep(facts)) {
    if (step == RouteStep::TryDevice && !wanted(shared)) break;
    // A server's open, and a driver's, may wait on a server as long as a look does.
    LibraryPass look(false);
    if (step == RouteStep::TryServer) {
      facts.server = ready.output->reopenServer(sources);
    } else {
      forgetAlsaConfiguration();
      facts.device = ready.output->reopenDevice(sources);
    }
  }
  LibraryPass pass;
  // A look that ends once the watch is stopped, left to end alone at the layer's close, makes
  // nothing more on what it found: the game no longer wants a device.
  if (step != RouteStep::Take || !wanted(shared)) {
    ready.output.reset();
    return false;
  }
  // The game's thread goes on with its own context; this one works on the new device's.
  ready.output->bindThisThread();
  bool made = true;
  ready.pairs.assign(static_cast<size_t>(pairs), SourcePair{});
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
