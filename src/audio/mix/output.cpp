#include "audio/mix/output.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "audio/audio.h"
#include "audio/mix/openal_config.h"

namespace audio::detail {

namespace {

// The device and context the header holds untyped, so that only the mix sees OpenAL Soft.
ALCdevice* asDevice(void* device) { return static_cast<ALCdevice*>(device); }
ALCcontext* asContext(void* context) { return static_cast<ALCcontext*>(context); }

// The silent output renders this many frames at a time, paced by the clock. Nobody hears it,
// so it mixes at a low rate: the mix costs less than half of what it would at 48 kHz.
constexpr int SilentPeriodFrames = 256;
constexpr int SilentOutputRate = 22050;  // Hz

// How far ahead of the ear the server's stream is kept: about what OpenAL Soft's 3 periods of
// 256 frames gave, with fewer wakes, since the server asks for what it lacks.
constexpr double ServerLatencySeconds = 0.013;
// The stream's name under the game's name in the desktop's volume control.
constexpr const char* ServerStreamName = "Son du jeu";
constexpr const char* ServerApplicationName = "Dédale";
// The name of the silent output's thread.
constexpr const char* SilentThreadName = "dedale-silent";

}  // namespace

Output::~Output() { close(); }

int Output::openContext(const ALCint* extraAttributes, int sources) {
  std::vector<ALCint> attributes;
  // Key and value pairs; a value may well be 0 (ALC_FALSE), only a key of 0 ends the list.
  for (const ALCint* a = extraAttributes; a != nullptr && a[0] != 0; a += 2) {
    attributes.insert(attributes.end(), {a[0], a[1]});
  }
  attributes.insert(attributes.end(),
                    {ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, sources, ALC_STEREO_SOURCES, 0});
  attributes.push_back(0);
  context_ = alcCreateContext(asDevice(device_), attributes.data());
  if (context_ == nullptr) {
    alcCloseDevice(asDevice(device_));
    device_ = nullptr;
    return ErrOutputContext;
  }
  // Every source sits at distance 1 with no roll-off; no distance model applies on top.
  ALCcontext* previous = alcGetThreadContext();
  alcSetThreadContext(asContext(context_));
  alDistanceModel(AL_NONE);
  // Cues that start together may sum beyond full scale. The headroom keeps every level
  // against the others; the limiter brings down for a moment what still goes beyond.
  if (mastered_) alListenerf(AL_GAIN, MixHeadroom);
  alcSetThreadContext(previous);
  return Ok;
}

int Output::openDevice(int sources) {
  nameStreamForTheMixer();
  quietOpenAlLog();
  LowLatencyOverride lowLatency;
  return reopenDevice(sources);
}

int Output::reopenDevice(int sources) {
  if (isOpen()) return ErrAlreadyInitialised;
  quietAlsa();
  device_ = alcOpenDevice(nullptr);
  if (device_ == nullptr) return ErrOutputDevice;
  kind_ = OutputKind::Device;
  mastered_ = true;
  const ALCint limited[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
  return openContext(limited, sources);
}

int Output::openLoopback(int sources, int rate, bool mastered) {
  if (isOpen()) return ErrAlreadyInitialised;
  // A loopback device starts OpenAL Soft's drivers too, which look for their servers.
  quietOpenAlLog();
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return ErrUnsupported;
  device_ = alcLoopbackOpenDeviceSOFT(nullptr);
  if (device_ == nullptr) return ErrOutputDevice;
  kind_ = OutputKind::Loopback;
  mastered_ = mastered;
  const ALCint format[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                           ALC_FLOAT_SOFT,           ALC_FREQUENCY,   rate,
                           ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,       0};
  if (mastered) limiter_.reset(rate);
  return openContext(format, sources);
}

int Output::openSilent(int sources) {
  const int result = openLoopback(sources, SilentOutputRate);
  if (result != Ok) return result;
  kind_ = OutputKind::Silent;
  startSilentThread();
  return Ok;
}

int Output::openServer(int sources) {
  nameStreamForTheMixer();
  // OpenAL Soft reads its configuration at its first device, the loopback one here: ours, for
  // a device of its own that the layer may open later, when the server is gone.
  quietOpenAlLog();
  LowLatencyOverride lowLatency;
  {
    // OpenAL Soft starts its drivers at its first device, whatever its kind: a loopback one
    // here, opened and closed before the server's stream starts threads of its own. Drivers
    // the user named start with the mix's own device, once the server has answered.
    ServerDriversLeftOut notOpenAlsOwn;
    if (notOpenAlsOwn.leftOut() &&
        alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE) {
      ALCdevice* first = alcLoopbackOpenDeviceSOFT(nullptr);
      if (first != nullptr) alcCloseDevice(first);
    }
  }
  return reopenServer(sources);
}

int Output::reopenServer(int sources) {
  if (isOpen()) return ErrAlreadyInitialised;
  int result = server_.open(ServerStreamName, ServerApplicationName, ServerLatencySeconds,
                            renderForServer, this);
  if (result == Ok) result = openLoopback(sources, server_.sink().rate(), true);
  if (result != Ok) {
    server_.close();
    return result;
  }
  kind_ = OutputKind::Server;
  serverMix_ = device_;
  return Ok;
}

void Output::renderForServer(void* self, float* stereo, int frames) {
  Output& output = *static_cast<Output*>(self);
  ALCdevice* mix = asDevice(output.serverMix_);
  if (mix != nullptr) {
    alcRenderSamplesSOFT(mix, stereo, frames);
    output.limiter_.process(stereo, frames);
  } else {
    std::fill(stereo, stereo + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  }
}

void Output::close() {
  // No render may be under way on the server's thread once the device goes.
  server_.close();
  serverMix_ = nullptr;
  stopSilentThread();
  if (context_ != nullptr) {
    if (alcGetCurrentContext() == asContext(context_)) alcMakeContextCurrent(nullptr);
    alcDestroyContext(asContext(context_));
    context_ = nullptr;
  }
  if (device_ != nullptr) alcCloseDevice(asDevice(device_));
  device_ = nullptr;
}

void Output::bind() const {
  if (alcGetCurrentContext() != asContext(context_)) alcMakeContextCurrent(asContext(context_));
}

void Output::bindThisThread() const { alcSetThreadContext(asContext(context_)); }

void Output::unbindThisThread() { alcSetThreadContext(nullptr); }

std::int64_t Output::clockNanoseconds() const {
  ALCint64SOFT now = 0;
  alcGetInteger64vSOFT(asDevice(device_), ALC_DEVICE_CLOCK_SOFT, 1, &now);
  return now;
}

int Output::rate() const {
  ALCint hz = 0;
  alcGetIntegerv(asDevice(device_), ALC_FREQUENCY, 1, &hz);
  return hz;
}

// Each question answered for the four kinds alike, each kind in its own case.
double Output::latencySeconds() const {
  switch (kind_) {
    case OutputKind::Device: {
      ALCint64SOFT nanoseconds = 0;
      alcGetInteger64vSOFT(asDevice(device_), ALC_DEVICE_LATENCY_SOFT, 1, &nanoseconds);
      return static_cast<double>(nanoseconds) / 1e9;
    }
    case OutputKind::Server: {
      const double latency = server_.isOpen() ? server_.sink().latency() : 0.0;
      return latency > 0 ? latency : ServerLatencySeconds;
    }
    case OutputKind::Loopback:
    case OutputKind::Silent:
      // Nothing lies beyond a loopback mix: the silent output is late by its one period.
      return periodSeconds();
  }
  return 0.0;
}

double Output::periodSeconds() const {
  switch (kind_) {
    case OutputKind::Device: {
      ALCint refresh = 0;  // mixes per second
      alcGetIntegerv(asDevice(device_), ALC_REFRESH, 1, &refresh);
      return refresh > 0 ? 1.0 / refresh : 0.0;
    }
    case OutputKind::Server:
      return server_.isOpen() ? server_.sink().requestSeconds() : 0.0;
    case OutputKind::Loopback:
      return 0.0;
    case OutputKind::Silent:
      return static_cast<double>(SilentPeriodFrames) / SilentOutputRate;
  }
  return 0.0;
}

bool Output::connected() const {
  switch (kind_) {
    case OutputKind::Device: {
      ALCint value = ALC_TRUE;
      alcGetIntegerv(asDevice(device_), ALC_CONNECTED, 1, &value);
      return value != ALC_FALSE;
    }
    case OutputKind::Server:
      return server_.isOpen() && server_.sink().connected();
    case OutputKind::Loopback:
    case OutputKind::Silent:
      return true;
  }
  return true;
}

void Output::render(float* stereo, int frames) {
  alcRenderSamplesSOFT(asDevice(device_), stereo, frames);
  if (mastered_) limiter_.process(stereo, frames);
}

void Output::startSilentThread() {
  {
    MutexLock hold(silentLock_);
    silentRunning_ = true;
  }
  silentThread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), SilentThreadName);
    std::vector<float> scratch(static_cast<size_t>(SilentPeriodFrames) * 2);
    const auto period = std::chrono::nanoseconds(static_cast<std::int64_t>(SilentPeriodFrames) *
                                                 1'000'000'000 / SilentOutputRate);
    auto next = std::chrono::steady_clock::now();
    MutexLock hold(silentLock_);
    while (silentRunning_) {
      hold.unlock();
      alcRenderSamplesSOFT(asDevice(device_), scratch.data(), SilentPeriodFrames);
      hold.lock();
      next += period;
      // Woken early when the output closes, so that closing never waits out a period.
      while (silentRunning_ && std::chrono::steady_clock::now() < next) {
        hold.waitUntil(silentWake_, next);
      }
    }
  });
}

void Output::stopSilentThread() {
  if (!silentThread_.joinable()) return;
  {
    MutexLock hold(silentLock_);
    silentRunning_ = false;
  }
  silentWake_.notify_all();
  silentThread_.join();
}

}  // namespace audio::detail
