#include "audio/engine.h"

#include <algorithm>
#include <limits>
#include <new>

#include "audio/decode/sound_file.h"

namespace audio::detail {

namespace {

// OpenAL takes a pitch of 0, but its resampler never steps by less than 1/4096 of a sample:
// that is the lowest pitch really played, and the one getFrequency then reports.
constexpr float MinPitch = 1.0f / 4096.0f;

constexpr int KnownModes = ModeLoopOff | ModeLoopNormal | ModeLoopBidi | Mode2D;

bool loopsIn(int mode) {
  return (mode & ModeLoopOff) == 0 && (mode & (ModeLoopNormal | ModeLoopBidi)) != 0;
}

}  // namespace

int Engine::openDefault(int voiceCount) {
  voices_.reset(voiceCount);
  const int opened = output_.openDefault(voices_.slots());
  if (opened != Ok) voices_.clear();
  return opened;
}

int Engine::openLoopback(int voiceCount, int rate, bool mastered) {
  voices_.reset(voiceCount);
  const int opened = output_.openLoopback(voices_.slots(), rate, mastered);
  if (opened != Ok) voices_.clear();
  return opened;
}

void Engine::update() {
  output_.bind();
  std::vector<unsigned> moved;
  if (output_.check(sounds_, voices_, moved)) sounds_.rebind(moved);
  finishFades();
}

int Engine::rebuild() {
  if (!initialised()) return ErrNotInitialised;
  std::vector<unsigned> moved;
  const int rebuilt = output_.rebuild(sounds_, voices_, moved);
  if (rebuilt == Ok) sounds_.rebind(moved);
  return rebuilt;
}

void Engine::render(float* stereo, int frames) { output_.render(stereo, frames); }

void Engine::shutDown() {
  output_.close(sounds_);
  voices_.clear();
  sounds_.clear();
}

const SoundRecord* Engine::soundOf(const Sound& sound) const {
  if (sound.engine_ != this) return nullptr;
  return sounds_.find(sound.index_, sound.generation_);
}

SoundRecord* Engine::soundOf(const Sound& sound) {
  return const_cast<SoundRecord*>(static_cast<const Engine*>(this)->soundOf(sound));
}

int Engine::addSound(const std::vector<float>& samples, int rate, int mode, Sound& sound,
                     std::shared_ptr<StreamSource> stream) {
  if (!initialised()) return ErrNotInitialised;
  if (rate < 1 || (mode & ~KnownModes) != 0) return ErrInvalidParam;
  if (stream == nullptr && static_cast<std::int64_t>(samples.size()) > MaxSoundFrames) {
    return ErrFileTooLarge;
  }
  std::shared_ptr<Pcm> pcm;
  try {
    // A sound without samples still gets one silent frame, so that it plays and ends.
    pcm = std::make_shared<Pcm>(std::max<size_t>(samples.size(), 1), 0);
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
  for (size_t i = 0; i < samples.size(); ++i) (*pcm)[i] = pcmSample(samples[i]);
  output_.bind();
  SoundRecord record;
  const int uploaded = uploadBuffer(*pcm, rate, record.buffer);
  if (uploaded != Ok) return uploaded;
  record.frames = stream != nullptr ? stream->frames : static_cast<std::int64_t>(pcm->size());
  record.stream = std::move(stream);
  record.pcm = std::move(pcm);
  record.rate = rate;
  record.mode = mode;
  const int index = sounds_.add(std::move(record));
  sound.engine_ = this;
  sound.index_ = index;
  sound.generation_ = sounds_[index].generation;
  output_.soundsChanged(sounds_);
  return Ok;
}

int Engine::addSoundFile(const std::string& path, int mode, Sound& sound) {
  // A long sound is only opened here: its head is read, and the rest as it plays.
  SoundFileReader reader;
  const int opened = reader.open(path);
  if (opened != Ok) return opened;
  const double seconds = static_cast<double>(reader.frames()) / reader.sampleRate();
  if (reader.frames() > StreamHeadFrames && seconds > StreamedSoundSeconds) {
    auto stream = std::make_shared<StreamSource>();
    stream->path = path;
    stream->rate = reader.sampleRate();
    stream->frames = reader.frames();
    stream->headFrames = StreamHeadFrames;
    std::vector<float> head;
    if (reader.read(stream->headFrames, head) != stream->headFrames) return ErrFileFormat;
    const int rate = stream->rate;
    return addSound(head, rate, mode, sound, std::move(stream));
  }
  DecodedSound decoded;
  const int result = decodeSoundFile(path, decoded);
  if (result != Ok) return result;
  return addSound(decoded.samples, decoded.sampleRate, mode, sound);
}

void Engine::freeSound(const Sound& sound) {
  const int index = sound.index_;
  output_.bind();
  for (int slot = 0; slot < voices_.slots(); ++slot) {
    if (voices_[slot].sound != index) continue;
    cut(slot);
    voices_[slot].sound = -1;
  }
  deleteBuffer(sounds_[index].buffer);
  sounds_.free(index);
  output_.soundsChanged(sounds_);
}

bool Engine::stillPlays(int slot) const {
  // The state is read before the connection, since a device once gone never comes back.
  const bool stopped = output_.state(slot) == PairState::Stopped;
  if (output_.mixing()) return !stopped;
  // A lost device stops every source, and a server's stream that is gone no longer moves
  // them: neither is the end of the sound.
  return voices_.secondsLeft(slot, steadyNanoseconds()) > 0.0;
}

int Engine::liveSlot(const Channel& channel) const {
  if (channel.engine_ != this || !initialised() ||
      !voices_.owns(channel.voice_, channel.generation_)) {
    return -1;
  }
  output_.bind();
  return stillPlays(channel.voice_) ? channel.voice_ : -1;
}

int Engine::play(const Sound& sound, Channel& channel) {
  if (!initialised()) return ErrNotInitialised;
  const SoundRecord* record = soundOf(sound);
  if (record == nullptr) return ErrInvalidHandle;
  output_.bind();
  finishFades();
  const std::int64_t now = steadyNanoseconds();
  std::vector<bool> busy(static_cast<size_t>(voices_.slots()));
  for (int slot = 0; slot < voices_.slots(); ++slot) {
    busy[slot] = voices_[slot].generation != 0 && stillPlays(slot);
  }
  const VoiceChoice choice = voices_.choose(busy, now);
  if (choice.slot < 0) return ErrMixer;
  if (choice.giveUp >= 0) fadeOut(choice.giveUp);
  VoiceRecord voice;
  voice.sound = sound.index_;
  voice.length = record->frames;
  voice.frequency = static_cast<float>(record->rate);
  voice.loops = loopsIn(record->mode);
  voice.anchorNanoseconds = now;
  PairStart how;
  how.buffer = record->buffer;
  how.loops = voice.loops;
  panGains(voice.pan, voice.volume, how.leftGain, how.rightGain);
  if (output_.start(choice.slot, how, record->stream) != Ok) {
    voices_[choice.slot] = VoiceRecord{};
    return ErrMixer;
  }
  channel.engine_ = this;
  channel.voice_ = choice.slot;
  channel.generation_ = voices_.begin(choice.slot, voice);
  return Ok;
}

double Engine::timeToEnd(int slot) const {
  const VoiceRecord& voice = voices_[slot];
  if (voice.paused || voice.loops) return std::numeric_limits<double>::infinity();
  const double left =
      static_cast<double>(voice.length) - output_.placeNow(slot, voices_, steadyNanoseconds());
  return std::max(left, 0.0) / voice.frequency;
}

void Engine::applyGains(int slot) {
  float left = 0.0f;
  float right = 0.0f;
  panGains(voices_[slot].pan, voices_[slot].volume, left, right);
  output_.setGains(slot, left, right);
}

void Engine::cut(int slot) {
  output_.cut(slot);
  voices_.free(slot);
}

void Engine::fadeOut(int slot) {
  output_.setGains(slot, 0.0f, 0.0f);
  voices_.fadeOut(slot, output_.clockNanoseconds());
}

void Engine::setPaused(int slot, bool paused) {
  VoiceRecord& voice = voices_[slot];
  const std::int64_t now = steadyNanoseconds();
  if (paused) {
    voices_.anchor(slot, output_.placeNow(slot, voices_, now), now);
    output_.pause(slot);
    // On a lost device the sources are stopped already; the record alone holds the pause.
    voice.paused = !output_.mixing() || output_.state(slot) == PairState::Paused;
  } else if (voice.paused) {
    output_.resume(slot);
    voice.paused = false;
    voice.anchorNanoseconds = now;
  }
}

void Engine::setVolumeAndPan(int slot, float volume, float pan) {
  const float v = std::clamp(volume, 0.0f, MaxVolume);
  const float p = std::clamp(pan, -1.0f, 1.0f);
  // The game sets its cues again on every pass: the sources already have these gains, and the
  // mixer would work them out again at its next period for nothing.
  if (v == voices_[slot].volume && p == voices_[slot].pan) return;
  voices_[slot].volume = v;
  voices_[slot].pan = p;
  applyGains(slot);
}

void Engine::setFrequency(int slot, float frequency) {
  VoiceRecord& voice = voices_[slot];
  const float rate = static_cast<float>(sounds_[voice.sound].rate);
  const float pitch = std::max(frequency / rate, MinPitch);
  // The same pitch again leaves the source, and the place its anchor tells, as they are.
  if (pitch * rate == voice.frequency) return;
  const std::int64_t now = steadyNanoseconds();
  voices_.anchor(slot, output_.placeNow(slot, voices_, now), now);
  voice.frequency = pitch * rate;
  output_.setPitch(slot, pitch);
}

void Engine::finishFades() {
  // The game calls update() in a loop without sleeping; ask the device's clock only when
  // there is a fade to finish.
  if (!voices_.anyFading()) return;
  const std::int64_t now = output_.clockNanoseconds();
  for (int slot = 0; slot < voices_.slots(); ++slot) {
    if (!voices_[slot].fading) continue;
    if (voices_.fadeOver(slot, now) || output_.state(slot) == PairState::Stopped) cut(slot);
  }
}

}  // namespace audio::detail
