#include "audio/audio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <thread>

#include "audio/sound_file.h"

namespace audio {

namespace {

constexpr float Pi = 3.14159265358979f;

// OpenAL takes a pitch of 0, but its resampler never steps by less than 1/4096 of a sample:
// that is the lowest pitch really played, and the one getFrequency then reports.
constexpr float MinPitch = 1.0f / 4096.0f;

// A stopped voice keeps sounding at gain 0 for this long of mixed time, so that the mixer's
// gain smoothing has ramped it down before it is cut (one or two mixing periods suffice).
constexpr std::int64_t StopFadeNanoseconds = 100'000'000;

// Each voice has a spare pair of sources, so that a voice taken over while playing can fade
// out on the old pair while the new sound starts on a fresh one.
constexpr int SourcePairsPerVoice = 2;

// The period of our own low-latency configuration: 3 periods of 256 frames, about 16 ms at
// 48 kHz.
constexpr const char* LowLatencyConfig = "[general]\nperiod_size = 256\nperiods = 3\n";

// The silent output renders this many frames at a time, paced by the clock. Nobody hears it,
// so it mixes at a low rate: the mix costs less than half of what it would at 48 kHz.
constexpr int SilentPeriodFrames = 256;
constexpr int SilentOutputRate = 22050;  // Hz

constexpr const char* NoOutputWarning =
    "Attention : aucune sortie audio disponible, le jeu continue sans son.";

const char* const ResultTexts[] = {
    "No errors.",
    "An invalid object handle was used.",
    "An invalid parameter was passed to this function.",
    "File not found.",
    "Unsupported file or audio format.",
    "The sound file is too long to be held in memory.",
    "Not enough memory or resources.",
    "Error initializing output device.",
    "Error creating the mixer on the output device.",
    "Cannot call this command before System::init.",
    "Cannot call this command after System::init.",
    "The mixer refused the operation (out of sources or buffers).",
    "A command issued was not supported by the mixer.",
};
static_assert(sizeof(ResultTexts) / sizeof(ResultTexts[0]) == ResultCount,
              "every result code needs its own text");

bool isNan(float value) { return std::isnan(value); }

// Left and right gains of the constant-power pan law; `pan` is clamped to -1..+1.
void panGains(float pan, float volume, float& left, float& right) {
  const float p = std::clamp(pan, -1.0f, 1.0f);
  const float angle = (p + 1.0f) * Pi / 4.0f;
  const float v = std::clamp(volume, 0.0f, 1.0f);
  // cos(pi/2) is a hair below zero in floats, and OpenAL refuses a negative gain.
  left = std::max(std::cos(angle), 0.0f) * v;
  right = std::max(std::sin(angle), 0.0f) * v;
}

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = getenv(name);
  return value != nullptr && value[0] != '\0' ? std::string(value) : fallback;
}

// The configuration files OpenAL Soft reads, in its own order.
std::vector<std::string> userConfigFiles() {
  std::vector<std::string> files{"/etc/openal/alsoft.conf"};
  std::stringstream dirs(envOr("XDG_CONFIG_DIRS", "/etc/xdg"));
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty()) files.push_back(dir + "/alsoft.conf");
  }
  const std::string home = envOr("HOME", "");
  if (!home.empty()) files.push_back(home + "/.alsoftrc");
  const std::string configHome = envOr("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
  if (!configHome.empty()) files.push_back(configHome + "/alsoft.conf");
  return files;
}

// Points ALSOFT_CONF at a low-latency configuration of our own for as long as it lives, unless
// the user already chose one or set the period in their own files.
class LowLatencyOverride {
 public:
  LowLatencyOverride() {
    if (getenv("ALSOFT_CONF") != nullptr) return;
    for (const std::string& file : userConfigFiles()) {
      if (configSetsPeriod(readWholeFile(file))) return;
    }
    const std::string dir = envOr("TMPDIR", "/tmp");
    std::string pattern = dir + "/dedale-alsoft-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    const std::string text = LowLatencyConfig;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written) {
      unlink(pattern.c_str());
      return;
    }
    path_ = pattern;
    setenv("ALSOFT_CONF", path_.c_str(), 1);
  }
  ~LowLatencyOverride() {
    if (path_.empty()) return;
    unsetenv("ALSOFT_CONF");
    unlink(path_.c_str());
  }
  LowLatencyOverride(const LowLatencyOverride&) = delete;
  LowLatencyOverride& operator=(const LowLatencyOverride&) = delete;

 private:
  std::string path_;
};

// Sends stderr to /dev/null while it lives: the sound drivers print their own complaints while
// the device is looked for, and a player with a screen reader should hear one line, not ten.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool configSetsPeriod(const std::string& configText) {
  std::istringstream lines(configText);
  std::string line;
  bool general = true;  // keys before any section belong to [general]
  while (std::getline(lines, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    if (line[0] == '[') {
      const auto close = line.find(']');
      const std::string section = line.substr(1, close == std::string::npos ? close : close - 1);
      general = section == "general";
      continue;
    }
    if (!general) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    key.erase(key.find_last_not_of(" \t") + 1);
    std::string value = line.substr(equals + 1);
    value.erase(0, std::min(value.size(), value.find_first_not_of(" \t")));
    value.erase(value.find_last_not_of(" \t\r") + 1);
    if ((key == "period_size" || key == "periods") && !value.empty()) return true;
  }
  return false;
}

const char* describe(int result) {
  constexpr int count = static_cast<int>(sizeof(ResultTexts) / sizeof(ResultTexts[0]));
  if (result < 0 || result >= count) return "Unknown error.";
  return ResultTexts[result];
}

namespace detail {

struct SoundRecord {
  // The layer's own copy of the samples, as uploaded: a new device gets them from here.
  std::vector<ALshort> pcm;
  ALuint buffer = 0;
  int rate = 0;  // Hz
  std::int64_t frames = 0;
  int mode = ModeLoopOff;
  std::uint32_t generation = 0;
  bool held = false;
};

// One pair of sources, hard left and hard right, playing the same mono buffer in step.
struct Voice {
  ALuint sources[2] = {0, 0};
  std::uint32_t generation = 0;  // of the channel that owns it; 0 when none does
  std::uint64_t started = 0;     // play order, to find the voice that started longest ago
  int sound = -1;
  float volume = 1.0f;     // 0 .. 1
  float pan = 0.0f;        // -1 left .. +1 right
  float frequency = 0.0f;  // Hz
  bool fading = false;
  std::int64_t fadeEnds = 0;  // device clock, ns
};

struct Engine {
  bool created = false;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;      // rendered on demand by renderLoopback
  bool silentOutput = false;  // a loopback device rendered into nothing by our own thread
  int voiceLimit = 0;
  std::vector<SoundRecord> sounds;
  std::vector<Voice> voices;
  std::uint32_t nextGeneration = 1;
  std::uint64_t playCount = 0;
  std::thread silentThread;
  std::atomic<bool> silentRunning{false};

  bool initialised() const { return context != nullptr; }

  void bind() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  std::uint32_t newGeneration() {
    if (nextGeneration == 0) ++nextGeneration;
    return nextGeneration++;
  }

  std::int64_t clock() const {
    ALCint64SOFT now = 0;
    alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &now);
    return now;
  }

  ALint state(const Voice& voice) const {
    ALint value = AL_STOPPED;
    alGetSourcei(voice.sources[0], AL_SOURCE_STATE, &value);
    return value;
  }

  SoundRecord* soundOf(const Sound& sound) {
    if (sound.engine_ != this || sound.index_ < 0 ||
        sound.index_ >= static_cast<int>(sounds.size())) {
      return nullptr;
    }
    SoundRecord& record = sounds[sound.index_];
    return record.held && record.generation == sound.generation_ ? &record : nullptr;
  }

  // The voice a channel still owns and that plays or is paused; null for an empty, ended,
  // stopped or stale channel.
  Voice* liveVoice(const Channel& channel) {
    if (channel.engine_ != this || !initialised() || channel.voice_ < 0 ||
        channel.voice_ >= static_cast<int>(voices.size())) {
      return nullptr;
    }
    Voice& voice = voices[channel.voice_];
    if (voice.generation == 0 || voice.generation != channel.generation_) return nullptr;
    bind();
    const ALint now = state(voice);
    return now == AL_PLAYING || now == AL_PAUSED ? &voice : nullptr;
  }

  // Seconds until a live voice has played its last frame. The offset is where the mixer
  // stopped last, so the figure is as fresh as the last mixing period.
  double timeToEnd(const Voice& voice) const {
    ALint looping = AL_FALSE;
    alGetSourcei(voice.sources[0], AL_LOOPING, &looping);
    if (state(voice) == AL_PAUSED || looping == AL_TRUE) {
      return std::numeric_limits<double>::infinity();
    }
    ALfloat offset = 0.0f;  // frames, with the fraction the resampler has reached
    alGetSourcef(voice.sources[0], AL_SAMPLE_OFFSET, &offset);
    const double left = static_cast<double>(sounds[voice.sound].frames) - offset;
    return std::max(left, 0.0) / voice.frequency;
  }

  void applyGains(const Voice& voice) {
    float left = 0.0f;
    float right = 0.0f;
    panGains(voice.pan, voice.volume, left, right);
    alSourcef(voice.sources[0], AL_GAIN, left);
    alSourcef(voice.sources[1], AL_GAIN, right);
  }

  // Cuts the voice at once; it is free afterwards.
  void cut(Voice& voice) {
    alSourceStopv(2, voice.sources);
    voice.generation = 0;
    voice.fading = false;
  }

  // Ramps the voice down through the mixer's gain smoothing; update() or a later play cuts it
  // once the ramp is over. Its channel loses it from now on.
  void fadeOut(Voice& voice) {
    alSourcef(voice.sources[0], AL_GAIN, 0.0f);
    alSourcef(voice.sources[1], AL_GAIN, 0.0f);
    voice.generation = 0;
    voice.fading = true;
    voice.fadeEnds = clock() + StopFadeNanoseconds;
  }

  void finishFades() {
    // The game calls update() in a loop without sleeping; ask the device's clock only when
    // there is a fade to finish.
    if (std::none_of(voices.begin(), voices.end(), [](const Voice& v) { return v.fading; })) {
      return;
    }
    const std::int64_t now = clock();
    for (Voice& voice : voices) {
      if (voice.fading && (now >= voice.fadeEnds || state(voice) == AL_STOPPED)) cut(voice);
    }
  }

  bool isLive(const Voice& voice) const {
    if (voice.generation == 0) return false;
    const ALint now = state(voice);
    return now == AL_PLAYING || now == AL_PAUSED;
  }

  // A voice for a new play: a free one, else the fading one that began its fade first. Before
  // that, when every voice the caller asked for is in use, the oldest play gives its voice up.
  int takeVoice() {
    int live = 0;
    int oldest = -1;
    for (int i = 0; i < static_cast<int>(voices.size()); ++i) {
      if (!isLive(voices[i])) continue;
      ++live;
      if (oldest < 0 || voices[i].started < voices[oldest].started) oldest = i;
    }
    if (live >= voiceLimit && oldest >= 0) fadeOut(voices[oldest]);
    int fading = -1;
    for (int i = 0; i < static_cast<int>(voices.size()); ++i) {
      const Voice& voice = voices[i];
      if (voice.fading) {
        if (fading < 0 || voice.fadeEnds < voices[fading].fadeEnds) fading = i;
      } else if (!isLive(voice)) {
        return i;
      }
    }
    return fading;
  }

  int play(const Sound& sound, Channel& channel) {
    if (!initialised()) return ErrNotInitialised;
    SoundRecord* record = soundOf(sound);
    if (record == nullptr) return ErrInvalidHandle;
    bind();
    finishFades();
    const int index = takeVoice();
    if (index < 0) return ErrMixer;
    Voice& voice = voices[index];
    alSourceStopv(2, voice.sources);
    alGetError();
    const bool loops =
        (record->mode & ModeLoopOff) == 0 && (record->mode & (ModeLoopNormal | ModeLoopBidi)) != 0;
    voice.sound = sound.index_;
    voice.volume = 1.0f;
    voice.pan = 0.0f;
    voice.frequency = static_cast<float>(record->rate);
    voice.fading = false;
    for (ALuint source : voice.sources) {
      alSourcei(source, AL_BUFFER, static_cast<ALint>(record->buffer));
      alSourcei(source, AL_LOOPING, loops ? AL_TRUE : AL_FALSE);
      alSourcef(source, AL_PITCH, 1.0f);
    }
    applyGains(voice);
    alSourcePlayv(2, voice.sources);
    if (alGetError() != AL_NO_ERROR) {
      cut(voice);
      return ErrMixer;
    }
    voice.generation = newGeneration();
    voice.started = ++playCount;
    channel.engine_ = this;
    channel.voice_ = index;
    channel.generation_ = voice.generation;
    return Ok;
  }

  int addSound(const std::vector<float>& samples, int rate, int mode, Sound& sound) {
    if (!initialised()) return ErrNotInitialised;
    if (rate < 1 || (mode & ~(ModeLoopOff | ModeLoopNormal | ModeLoopBidi | Mode2D)) != 0) {
      return ErrInvalidParam;
    }
    if (static_cast<std::int64_t>(samples.size()) > MaxSoundFrames) return ErrFileTooLarge;
    std::vector<ALshort> pcm;
    try {
      // A sound without samples still gets one silent frame, so that it plays and ends.
      pcm.resize(std::max<size_t>(samples.size(), 1), 0);
    } catch (const std::bad_alloc&) {
      return ErrNoMemory;
    }
    for (size_t i = 0; i < samples.size(); ++i) {
      const float s = isNan(samples[i]) ? 0.0f : std::clamp(samples[i], -1.0f, 1.0f);
      pcm[i] = static_cast<ALshort>(std::lrint(s * 32767.0f));
    }
    bind();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return ErrMixer;
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), rate);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return error == AL_OUT_OF_MEMORY ? ErrNoMemory : ErrMixer;
    }
    int index = 0;
    while (index < static_cast<int>(sounds.size()) && sounds[index].held) ++index;
    if (index == static_cast<int>(sounds.size())) sounds.emplace_back();
    SoundRecord& record = sounds[index];
    record.buffer = buffer;
    record.rate = rate;
    record.frames = static_cast<std::int64_t>(pcm.size());
    record.pcm = std::move(pcm);
    record.mode = mode;
    record.generation = newGeneration();
    record.held = true;
    sound.engine_ = this;
    sound.index_ = index;
    sound.generation_ = record.generation;
    return Ok;
  }

  void freeSound(int index) {
    SoundRecord& record = sounds[index];
    for (Voice& voice : voices) {
      if (voice.sound != index) continue;
      cut(voice);
      alSourcei(voice.sources[0], AL_BUFFER, 0);
      alSourcei(voice.sources[1], AL_BUFFER, 0);
      voice.sound = -1;
    }
    alDeleteBuffers(1, &record.buffer);
    record = SoundRecord{};
  }

  void stopSilentOutput() {
    if (!silentThread.joinable()) return;
    silentRunning = false;
    silentThread.join();
  }

  // Renders the mix of the silent output in real time, so that sounds end when they would on
  // a sound card.
  void startSilentOutput(int rate) {
    silentRunning = true;
    silentThread = std::thread([this, rate] {
      std::vector<float> scratch(static_cast<size_t>(SilentPeriodFrames) * 2);
      const auto period = std::chrono::nanoseconds(static_cast<std::int64_t>(SilentPeriodFrames) *
                                                   1'000'000'000 / rate);
      auto next = std::chrono::steady_clock::now();
      while (silentRunning) {
        alcRenderSamplesSOFT(device, scratch.data(), SilentPeriodFrames);
        next += period;
        std::this_thread::sleep_until(next);
      }
    });
  }

  int openContext(const std::vector<ALCint>& extra, int voices) {
    std::vector<ALCint> attributes = extra;
    const ALCint sources = voices * SourcePairsPerVoice * 2;
    attributes.insert(attributes.end(),
                      {ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, sources, ALC_STEREO_SOURCES, 0});
    attributes.push_back(0);
    context = alcCreateContext(device, attributes.data());
    if (context == nullptr) return ErrOutputContext;
    bind();
    alDistanceModel(AL_NONE);
    this->voices.assign(static_cast<size_t>(voices) * SourcePairsPerVoice, Voice{});
    alGetError();
    for (Voice& voice : this->voices) {
      alGenSources(2, voice.sources);
      if (alGetError() != AL_NO_ERROR) {
        voice.sources[0] = voice.sources[1] = 0;
        shutDown();
        return ErrMixer;
      }
      for (int side = 0; side < 2; ++side) {
        // Straight to one side, at distance 1, with no attenuation: exactly one speaker.
        alSourcei(voice.sources[side], AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice.sources[side], AL_POSITION, side == 0 ? -1.0f : 1.0f, 0.0f, 0.0f);
        alSourcef(voice.sources[side], AL_ROLLOFF_FACTOR, 0.0f);
      }
    }
    voiceLimit = voices;
    return Ok;
  }

  // Opens a loopback device; its mix is rendered by renderLoopback or the silent output.
  int openLoopback(int voices, int rate) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return ErrUnsupported;
    device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device == nullptr) return ErrOutputDevice;
    loopback = true;
    const int result =
        openContext({ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                     ALC_FLOAT_SOFT, ALC_FREQUENCY, rate, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE},
                    voices);
    if (result != Ok) shutDown();
    return result;
  }

  int openOutput(int voices) {
    {
      LowLatencyOverride lowLatency;
      QuietStderr quiet;
      device = alcOpenDevice(nullptr);
      if (device != nullptr && openContext({}, voices) != Ok) shutDown();
    }
    if (context != nullptr) return Ok;
    const int result = openLoopback(voices, SilentOutputRate);
    if (result != Ok) return ErrOutputDevice;
    silentOutput = true;
    startSilentOutput(SilentOutputRate);
    std::fprintf(stderr, "%s\n", NoOutputWarning);
    return Ok;
  }

  // Stops every voice, frees every sound and closes the device; handles go stale.
  void shutDown() {
    stopSilentOutput();
    if (context != nullptr) {
      bind();
      for (Voice& voice : voices) {
        if (voice.sources[0] == 0) continue;
        alSourceStopv(2, voice.sources);
        alDeleteSources(2, voice.sources);
      }
      for (SoundRecord& record : sounds) {
        if (record.held) alDeleteBuffers(1, &record.buffer);
      }
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device != nullptr) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
    loopback = false;
    silentOutput = false;
    voiceLimit = 0;
    voices.clear();
    sounds.clear();
  }
};

}  // namespace detail

// ----- Sound -----

int Sound::getDefaults(float& frequency) const {
  if (engine_ == nullptr) return ErrInvalidHandle;
  const detail::SoundRecord* record = engine_->soundOf(*this);
  if (record == nullptr) return ErrInvalidHandle;
  frequency = static_cast<float>(record->rate);
  return Ok;
}

int Sound::setMode(int mode) {
  if (engine_ == nullptr) return ErrInvalidHandle;
  detail::SoundRecord* record = engine_->soundOf(*this);
  if (record == nullptr) return ErrInvalidHandle;
  if ((mode & ~(ModeLoopOff | ModeLoopNormal | ModeLoopBidi | Mode2D)) != 0) {
    return ErrInvalidParam;
  }
  record->mode = mode;
  return Ok;
}

int Sound::release() {
  if (engine_ == nullptr) return ErrInvalidHandle;
  detail::Engine* engine = engine_;
  const detail::SoundRecord* record = engine->soundOf(*this);
  const int index = index_;
  *this = Sound{};
  if (record == nullptr) return ErrInvalidHandle;
  engine->bind();
  engine->freeSound(index);
  return Ok;
}

int Sound::heldBytes(std::size_t& bytes) const {
  if (engine_ == nullptr) return ErrInvalidHandle;
  const detail::SoundRecord* record = engine_->soundOf(*this);
  if (record == nullptr) return ErrInvalidHandle;
  // The mixer's buffer holds as many bytes as the layer's own copy.
  bytes = 2 * record->pcm.size() * sizeof(ALshort);
  return Ok;
}

// ----- Channel -----

int Channel::isPlaying(bool& playing) const {
  playing = engine_ != nullptr && engine_->liveVoice(*this) != nullptr;
  return Ok;
}

int Channel::timeToEnd(double& seconds) const {
  seconds = 0.0;
  if (engine_ == nullptr) return Ok;
  const detail::Voice* voice = engine_->liveVoice(*this);
  if (voice != nullptr) seconds = engine_->timeToEnd(*voice);
  return Ok;
}

int Channel::stop() {
  if (engine_ == nullptr) return Ok;
  detail::Voice* voice = engine_->liveVoice(*this);
  if (voice != nullptr) engine_->fadeOut(*voice);
  return Ok;
}

int Channel::setPaused(bool paused) {
  if (engine_ == nullptr) return Ok;
  detail::Voice* voice = engine_->liveVoice(*this);
  if (voice == nullptr) return Ok;
  if (paused) {
    alSourcePausev(2, voice->sources);
  } else if (engine_->state(*voice) == AL_PAUSED) {
    // Playing a source that already plays would start it again from the top.
    alSourcePlayv(2, voice->sources);
  }
  return Ok;
}

int Channel::setVolume(float volume) {
  if (isNan(volume)) return ErrInvalidParam;
  if (engine_ == nullptr) return Ok;
  detail::Voice* voice = engine_->liveVoice(*this);
  if (voice == nullptr) return Ok;
  voice->volume = std::clamp(volume, 0.0f, 1.0f);
  engine_->applyGains(*voice);
  return Ok;
}

int Channel::setPan(float pan) {
  if (isNan(pan)) return ErrInvalidParam;
  if (engine_ == nullptr) return Ok;
  detail::Voice* voice = engine_->liveVoice(*this);
  if (voice == nullptr) return Ok;
  voice->pan = std::clamp(pan, -1.0f, 1.0f);
  engine_->applyGains(*voice);
  return Ok;
}

int Channel::getFrequency(float& frequency) const {
  frequency = 0.0f;
  if (engine_ == nullptr) return Ok;
  const detail::Voice* voice = engine_->liveVoice(*this);
  if (voice != nullptr) frequency = voice->frequency;
  return Ok;
}

int Channel::setFrequency(float frequency) {
  if (isNan(frequency)) return ErrInvalidParam;
  if (engine_ == nullptr) return Ok;
  detail::Voice* voice = engine_->liveVoice(*this);
  if (voice == nullptr) return Ok;
  const float rate = static_cast<float>(engine_->sounds[voice->sound].rate);
  const float pitch = std::max(frequency / rate, MinPitch);
  voice->frequency = pitch * rate;
  alSourcef(voice->sources[0], AL_PITCH, pitch);
  alSourcef(voice->sources[1], AL_PITCH, pitch);
  return Ok;
}

// ----- System -----

System::System() = default;

System::~System() {
  if (engine_ != nullptr) engine_->shutDown();
}

int System::create() {
  // The engine's memory outlives release(), so that handles kept by the game never point at
  // freed memory; they only go stale.
  if (engine_ == nullptr) {
    engine_.reset(new (std::nothrow) detail::Engine);
    if (engine_ == nullptr) return ErrNoMemory;
  }
  engine_->created = true;
  return Ok;
}

int System::getVersion(std::uint32_t& version) const {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  version = LayerVersion;
  return Ok;
}

int System::init(int voices) {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  if (engine_->initialised()) return ErrAlreadyInitialised;
  if (voices < 1 || voices > MaxVoices) return ErrInvalidParam;
  return engine_->openOutput(voices);
}

int System::initLoopback(int voices, int sampleRate) {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  if (engine_->initialised()) return ErrAlreadyInitialised;
  if (voices < 1 || voices > MaxVoices || sampleRate < 1) return ErrInvalidParam;
  return engine_->openLoopback(voices, sampleRate);
}

int System::renderLoopback(float* stereo, int frames) {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  if (!engine_->loopback || engine_->silentOutput) return ErrUnsupported;
  if (stereo == nullptr || frames < 0) return ErrInvalidParam;
  alcRenderSamplesSOFT(engine_->device, stereo, frames);
  return Ok;
}

int System::update() {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  engine_->bind();
  engine_->finishFades();
  return Ok;
}

int System::close() {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  engine_->shutDown();
  return Ok;
}

int System::release() {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  engine_->shutDown();
  engine_->created = false;
  return Ok;
}

int System::createSound(const std::string& path, int mode, Sound& sound) {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  DecodedSound decoded;
  const int result = decodeSoundFile(path, decoded);
  if (result != Ok) return result;
  return engine_->addSound(decoded.samples, decoded.sampleRate, mode, sound);
}

int System::createSoundFromSamples(const std::vector<float>& samples, int sampleRate, int mode,
                                   Sound& sound) {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  return engine_->addSound(samples, sampleRate, mode, sound);
}

int System::playSound(const Sound& sound, Channel& channel) {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  return engine_->play(sound, channel);
}

int System::outputLatency(double& seconds) const {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  seconds = 0.0;
  if (engine_->silentOutput) {
    ALCint rate = SilentOutputRate;
    alcGetIntegerv(engine_->device, ALC_FREQUENCY, 1, &rate);
    seconds = static_cast<double>(SilentPeriodFrames) / rate;
  } else if (!engine_->loopback) {
    ALCint64SOFT nanoseconds = 0;
    alcGetInteger64vSOFT(engine_->device, ALC_DEVICE_LATENCY_SOFT, 1, &nanoseconds);
    seconds = static_cast<double>(nanoseconds) / 1e9;
  }
  return Ok;
}

int System::outputRate(int& hz) const {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  ALCint rate = 0;
  alcGetIntegerv(engine_->device, ALC_FREQUENCY, 1, &rate);
  hz = rate;
  return Ok;
}

int System::mixPeriod(double& seconds) const {
  if (engine_ == nullptr || !engine_->created) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  seconds = 0.0;
  if (engine_->silentOutput) {
    seconds = static_cast<double>(SilentPeriodFrames) / SilentOutputRate;
  } else if (!engine_->loopback) {
    ALCint refresh = 0;  // mixes per second
    alcGetIntegerv(engine_->device, ALC_REFRESH, 1, &refresh);
    if (refresh > 0) seconds = 1.0 / refresh;
  }
  return Ok;
}

}  // namespace audio
