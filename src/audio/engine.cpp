#include "audio/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "audio/sound_file.h"

namespace audio::detail {

namespace {

// OpenAL takes a pitch of 0, but its resampler never steps by less than 1/4096 of a sample:
// that is the lowest pitch really played, and the one getFrequency then reports.
constexpr float MinPitch = 1.0f / 4096.0f;

// A stopped voice keeps sounding at gain 0 for this long of mixed time, so that the mixer's
// gain smoothing has ramped it down before it is cut (one or two mixing periods suffice).
constexpr std::int64_t StopFadeNanoseconds = 100'000'000;

// Each voice has a spare pair of sources, so that a voice taken over while playing can fade
// out on the old pair while the new sound starts on a fresh one.
constexpr int SourcePairsPerVoice = 2;

// A loopback output is rendered in slices this long, the streams fed before each: short
// enough that no queue runs dry within one, even at ten times a sound's pitch.
constexpr int LoopbackSliceFrames = 1024;

constexpr const char* NoOutputWarning =
    "Attention : aucune sortie audio disponible, le jeu continue sans son.";
constexpr const char* LostOutputWarning =
    "Attention : la sortie audio est perdue ; le jeu continue sans son et essaie de la "
    "retrouver.";
constexpr const char* OutputBackNotice = "La sortie audio est revenue ; le son reprend.";

// How often a pass asks the device whether it is still there.
constexpr std::int64_t ConnectionCheckNanoseconds = 50'000'000;

std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool loopsIn(int mode) {
  return (mode & ModeLoopOff) == 0 && (mode & (ModeLoopNormal | ModeLoopBidi)) != 0;
}

}  // namespace

std::uint32_t Engine::newGeneration() {
  if (nextGeneration == 0) ++nextGeneration;
  return nextGeneration++;
}

int Engine::makePairs(Output& on, std::vector<SourcePair>& made) const {
  on.bind();
  made.assign(voices.size(), SourcePair{});
  for (SourcePair& pair : made) {
    if (pair.create() == Ok) continue;
    for (SourcePair& undo : made) undo.destroy();
    made.clear();
    return ErrMixer;
  }
  return Ok;
}

int Engine::openDefault(int voiceCount) {
  const int sources = voiceCount * SourcePairsPerVoice * 2;
  sourcesPerOutput = sources;
  voices.assign(static_cast<size_t>(voiceCount) * SourcePairsPerVoice, VoiceRecord{});
  std::unique_ptr<Output> next(new (std::nothrow) Output);
  if (next == nullptr) return ErrNoMemory;
  if (next->openDevice(sources) == Ok && makePairs(*next, pairs) == Ok) {
    output = std::move(next);
    voiceLimit = voiceCount;
    attachFeeder();
    return Ok;
  }
  next->close();
  if (next->openSilent(sources) != Ok || makePairs(*next, pairs) != Ok) {
    next.reset();
    voices.clear();
    return ErrOutputDevice;
  }
  output = std::move(next);
  voiceLimit = voiceCount;
  attachFeeder();
  std::fprintf(stderr, "%s\n", NoOutputWarning);
  // A sound server started later is picked up as a lost one would be.
  startWatch();
  return Ok;
}

int Engine::openLoopback(int voiceCount, int rate, bool mastered) {
  std::unique_ptr<Output> next(new (std::nothrow) Output);
  if (next == nullptr) return ErrNoMemory;
  sourcesPerOutput = voiceCount * SourcePairsPerVoice * 2;
  const int result = next->openLoopback(sourcesPerOutput, rate, mastered);
  if (result != Ok) return result;
  voices.assign(static_cast<size_t>(voiceCount) * SourcePairsPerVoice, VoiceRecord{});
  if (makePairs(*next, pairs) != Ok) {
    voices.clear();
    return ErrMixer;
  }
  output = std::move(next);
  voiceLimit = voiceCount;
  attachFeeder();
  return Ok;
}

std::vector<double> Engine::placesNow(std::int64_t now) {
  std::vector<double> places(voices.size(), -1.0);
  bind();
  // From the sources while the device still mixes, else from the estimate of the place.
  const bool mixed = output->connected();
  for (size_t i = 0; i < voices.size(); ++i) {
    const VoiceRecord& voice = voices[i];
    if (voice.generation == 0 || voice.fading) continue;
    const std::int64_t frames = sounds[voice.sound].frames;
    if (mixed) {
      if (voiceState(static_cast<int>(i)) == PairState::Stopped) continue;
      places[i] = voiceOffset(static_cast<int>(i));
      // A stream whose mixer ran dry goes on from where it was last seen.
      if (std::isnan(places[i])) places[i] = estimatedPosition(voice, frames, now);
    } else {
      const double place = estimatedPosition(voice, frames, now);
      if (!voice.loops && place >= static_cast<double>(frames)) continue;
      places[i] = place;
    }
  }
  return places;
}

int Engine::moveTo(std::unique_ptr<Output> next) {
  if (!initialised() || next == nullptr || !next->isOpen()) return ErrNotInitialised;
  PreparedOutput prepared;
  prepared.output = std::move(next);
  return switchTo(prepared);
}

int Engine::switchTo(PreparedOutput& next, PreparedOutput* retired) {
  const std::int64_t now = steadyNanoseconds();
  const std::vector<double> places = placesNow(now);

  // Everything is made on the new output before the old one is let go, so that a failure
  // leaves the game where it was. Sounds added or freed since the new output was prepared are
  // uploaded or let go here.
  std::vector<unsigned> nextBuffers(sounds.size(), 0);
  const auto undo = [&] {
    next.output->bind();
    for (unsigned buffer : nextBuffers) {
      if (buffer != 0) deleteBuffer(buffer);
    }
    for (const SoundCopy& copy : next.sounds) {
      if (copy.buffer != 0) deleteBuffer(copy.buffer);
    }
    for (SourcePair& pair : next.pairs) pair.destroy();
    next.output.reset();
    bind();
  };
  if (next.pairs.empty() && makePairs(*next.output, next.pairs) != Ok) {
    undo();
    return ErrMixer;
  }
  next.output->bind();
  for (SoundCopy& copy : next.sounds) {
    if (copy.index < 0 || copy.index >= static_cast<int>(sounds.size())) continue;
    const SoundRecord& sound = sounds[copy.index];
    if (!sound.held || sound.generation != copy.generation) continue;
    nextBuffers[copy.index] = copy.buffer;
    copy.buffer = 0;
  }
  for (size_t s = 0; s < sounds.size(); ++s) {
    if (!sounds[s].held || nextBuffers[s] != 0) continue;
    const int uploaded = uploadBuffer(*sounds[s].pcm, sounds[s].rate, nextBuffers[s]);
    if (uploaded == Ok) continue;
    undo();
    return uploaded;
  }
  for (SoundCopy& copy : next.sounds) {
    if (copy.buffer != 0) deleteBuffer(copy.buffer);
  }

  bind();
  feeder.detach();
  if (retired != nullptr) {
    retired->sounds.clear();
    for (const SoundRecord& sound : sounds) {
      SoundCopy copy;
      copy.buffer = sound.held ? sound.buffer : 0;
      retired->sounds.push_back(copy);
    }
    retired->pairs = std::move(pairs);
    retired->output = std::move(output);
  } else {
    for (SourcePair& pair : pairs) pair.destroy();
    for (SoundRecord& sound : sounds) {
      if (sound.held) deleteBuffer(sound.buffer);
    }
  }
  output = std::move(next.output);
  pairs = std::move(next.pairs);
  bind();
  attachFeeder();
  for (size_t s = 0; s < sounds.size(); ++s) sounds[s].buffer = nextBuffers[s];

  for (size_t i = 0; i < voices.size(); ++i) {
    VoiceRecord& voice = voices[i];
    if (voice.fading) {
      voice.fading = false;
      voice.generation = 0;
    }
    if (places[i] < 0.0) continue;
    const SoundRecord& sound = sounds[voice.sound];
    voice.anchorFrames = places[i];
    voice.anchorNanoseconds = now;
    PairStart how;
    how.buffer = sound.buffer;
    how.loops = voice.loops;
    how.pitch = voice.frequency / static_cast<float>(sound.rate);
    panGains(voice.pan, voice.volume, how.leftGain, how.rightGain);
    how.offset = places[i];
    how.paused = voice.paused;
    // A voice the new mixer refuses ends here, and its channel reports it ended.
    startVoice(static_cast<int>(i), how);
  }
  return Ok;
}

int Engine::rebuild() {
  if (!initialised()) return ErrNotInitialised;
  std::unique_ptr<Output> next(new (std::nothrow) Output);
  if (next == nullptr) return ErrNoMemory;
  int opened = ErrUnsupported;
  if (output->kind() == OutputKind::Loopback) {
    opened = next->openLoopback(sourcesPerOutput, output->rate(), output->mastered());
  } else if (output->kind() == OutputKind::Silent) {
    opened = next->openSilent(sourcesPerOutput);
  }
  if (opened != Ok) return opened;
  return moveTo(std::move(next));
}

void Engine::checkOutput() {
  if (!initialised()) return;
  if (output->kind() == OutputKind::Device) {
    const std::int64_t now = steadyNanoseconds();
    if (now < nextConnectionCheck) return;
    nextConnectionCheck = now + ConnectionCheckNanoseconds;
    if (!output->connected()) loseDevice();
    return;
  }
  PreparedOutput ready;
  if (watch == nullptr || !watch->take(ready)) return;
  PreparedOutput old;
  if (switchTo(ready, &old) != Ok) {
    startWatch();
    return;
  }
  watch->retire(std::move(old));
  deviceLost = false;
  std::fprintf(stderr, "%s\n", OutputBackNotice);
}

void Engine::loseDevice() {
  std::unique_ptr<Output> silent(new (std::nothrow) Output);
  // Without even the silent output the game stays on the dead device; the next check tries
  // again.
  if (silent == nullptr || silent->openSilent(sourcesPerOutput) != Ok) return;
  if (moveTo(std::move(silent)) != Ok) return;
  deviceLost = true;
  std::fprintf(stderr, "%s\n", LostOutputWarning);
  startWatch();
}

void Engine::startWatch() {
  if (watch == nullptr) watch.reset(new (std::nothrow) DeviceWatch);
  if (watch == nullptr) return;
  watch->start(sourcesPerOutput, static_cast<int>(voices.size()), soundCopies());
}

std::vector<SoundCopy> Engine::soundCopies() const {
  std::vector<SoundCopy> copies;
  for (size_t s = 0; s < sounds.size(); ++s) {
    if (!sounds[s].held) continue;
    SoundCopy copy;
    copy.index = static_cast<int>(s);
    copy.generation = sounds[s].generation;
    copy.pcm = sounds[s].pcm;
    copy.rate = sounds[s].rate;
    copies.push_back(copy);
  }
  return copies;
}

void Engine::soundsChanged() {
  if (watch != nullptr && watch->running()) watch->setSounds(soundCopies());
}

void Engine::shutDown() {
  watch.reset();
  deviceLost = false;
  if (output != nullptr) {
    if (output->isOpen()) {
      bind();
      feeder.stop();
      for (SourcePair& pair : pairs) pair.destroy();
      for (SoundRecord& record : sounds) {
        if (record.held) deleteBuffer(record.buffer);
      }
    }
    output.reset();
  }
  pairs.clear();
  voiceLimit = 0;
  voices.clear();
  sounds.clear();
}

const SoundRecord* Engine::soundOf(const Sound& sound) const {
  if (sound.engine_ != this || sound.index_ < 0 ||
      sound.index_ >= static_cast<int>(sounds.size())) {
    return nullptr;
  }
  const SoundRecord& record = sounds[sound.index_];
  return record.held && record.generation == sound.generation_ ? &record : nullptr;
}

SoundRecord* Engine::soundOf(const Sound& sound) {
  return const_cast<SoundRecord*>(static_cast<const Engine*>(this)->soundOf(sound));
}

int Engine::addSound(const std::vector<float>& samples, int rate, int mode, Sound& sound,
                     std::shared_ptr<StreamSource> stream) {
  if (!initialised()) return ErrNotInitialised;
  if (rate < 1 || (mode & ~(ModeLoopOff | ModeLoopNormal | ModeLoopBidi | Mode2D)) != 0) {
    return ErrInvalidParam;
  }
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
  bind();
  unsigned buffer = 0;
  const int uploaded = uploadBuffer(*pcm, rate, buffer);
  if (uploaded != Ok) return uploaded;
  int index = 0;
  while (index < static_cast<int>(sounds.size()) && sounds[index].held) ++index;
  if (index == static_cast<int>(sounds.size())) sounds.emplace_back();
  SoundRecord& record = sounds[index];
  record.frames = stream != nullptr ? stream->frames : static_cast<std::int64_t>(pcm->size());
  record.stream = std::move(stream);
  record.pcm = std::move(pcm);
  record.buffer = buffer;
  record.rate = rate;
  record.mode = mode;
  record.generation = newGeneration();
  record.held = true;
  sound.engine_ = this;
  sound.index_ = index;
  sound.generation_ = record.generation;
  soundsChanged();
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

void Engine::freeSound(int index) {
  bind();
  for (size_t i = 0; i < voices.size(); ++i) {
    if (voices[i].sound != index) continue;
    cut(static_cast<int>(i));
    voices[i].sound = -1;
  }
  deleteBuffer(sounds[index].buffer);
  sounds[index] = SoundRecord{};
  soundsChanged();
}

int Engine::heldBytes(const SoundRecord& record, std::size_t& bytes) const {
  // The mixer's buffer holds as many bytes as the layer's own copy.
  bytes =
      record.stream != nullptr ? StreamHeldBytes : 2 * record.pcm->size() * sizeof(Pcm::value_type);
  return Ok;
}

int Engine::index(const VoiceRecord& voice) const { return static_cast<int>(&voice - &voices[0]); }

VoiceRecord* Engine::liveVoice(const Channel& channel) {
  if (channel.engine_ != this || !initialised() || channel.voice_ < 0 ||
      channel.voice_ >= static_cast<int>(voices.size())) {
    return nullptr;
  }
  VoiceRecord& voice = voices[channel.voice_];
  if (voice.generation == 0 || voice.generation != channel.generation_) return nullptr;
  bind();
  if (voiceState(channel.voice_) != PairState::Stopped) return &voice;
  // A lost device stops every source: that is no end of the sound. The state is read before
  // the connection, since a device once gone never comes back.
  if (!output->connected()) {
    loseDevice();
    return voiceState(channel.voice_) != PairState::Stopped ? &voice : nullptr;
  }
  // Ended: the voice is free, and the device need not be asked again for this channel.
  voice.generation = 0;
  return nullptr;
}

bool Engine::isLive(int voice) const {
  return voices[voice].generation != 0 && voiceState(voice) != PairState::Stopped;
}

int Engine::takeVoice() {
  int live = 0;
  int oldest = -1;
  for (int i = 0; i < static_cast<int>(voices.size()); ++i) {
    if (!isLive(i)) continue;
    ++live;
    if (voices[i].protectedPlay) continue;
    if (oldest < 0 || voices[i].started < voices[oldest].started) oldest = i;
  }
  if (live >= voiceLimit) {
    // Only protected plays are left: the new one gets no voice rather than take theirs.
    if (oldest < 0) return -1;
    fadeOut(oldest);
  }
  int fading = -1;
  for (int i = 0; i < static_cast<int>(voices.size()); ++i) {
    const VoiceRecord& voice = voices[i];
    if (voice.fading) {
      if (fading < 0 || voice.fadeEnds < voices[fading].fadeEnds) fading = i;
    } else if (!isLive(i)) {
      return i;
    }
  }
  return fading;
}

int Engine::play(const Sound& sound, Channel& channel) {
  if (!initialised()) return ErrNotInitialised;
  const SoundRecord* record = soundOf(sound);
  if (record == nullptr) return ErrInvalidHandle;
  bind();
  finishFades();
  const int i = takeVoice();
  if (i < 0) return ErrMixer;
  VoiceRecord& voice = voices[i];
  voice = VoiceRecord{};
  voice.sound = sound.index_;
  voice.frequency = static_cast<float>(record->rate);
  voice.loops = loopsIn(record->mode);
  voice.anchorNanoseconds = steadyNanoseconds();
  PairStart how;
  how.buffer = record->buffer;
  how.loops = voice.loops;
  panGains(voice.pan, voice.volume, how.leftGain, how.rightGain);
  if (startVoice(i, how) != Ok) return ErrMixer;
  voice.generation = newGeneration();
  voice.started = ++playCount;
  channel.engine_ = this;
  channel.voice_ = i;
  channel.generation_ = voice.generation;
  return Ok;
}

void Engine::anchor(int i) {
  const double place = voiceOffset(i);
  // A source that stopped meanwhile reads as at its start: that is no place to go on from.
  if (voiceState(i) == PairState::Stopped || std::isnan(place)) return;
  voices[i].anchorFrames = place;
  voices[i].anchorNanoseconds = steadyNanoseconds();
}

double Engine::timeToEnd(VoiceRecord& voice) {
  const int i = index(voice);
  if (voice.paused || voice.loops) return std::numeric_limits<double>::infinity();
  anchor(i);
  const double left = static_cast<double>(sounds[voice.sound].frames) - voice.anchorFrames;
  return std::max(left, 0.0) / voice.frequency;
}

void Engine::applyGains(int i) {
  float left = 0.0f;
  float right = 0.0f;
  panGains(voices[i].pan, voices[i].volume, left, right);
  pairs[i].setGains(left, right);
}

void Engine::cut(int i) {
  cutVoice(i);
  voices[i].generation = 0;
  voices[i].fading = false;
}

void Engine::fadeOut(int i) {
  pairs[i].setGains(0.0f, 0.0f);
  voices[i].generation = 0;
  voices[i].fading = true;
  voices[i].fadeEnds = output->clockNanoseconds() + StopFadeNanoseconds;
}

void Engine::stop(VoiceRecord& voice) { fadeOut(index(voice)); }

void Engine::setPaused(VoiceRecord& voice, bool paused) {
  const int i = index(voice);
  if (paused) {
    anchor(i);
    if (feeder.active(i)) {
      feeder.pause(i);
    } else {
      pairs[i].pause();
    }
    voice.paused = voiceState(i) == PairState::Paused;
  } else if (voice.paused) {
    if (feeder.active(i)) {
      feeder.resume(i);
    } else {
      pairs[i].resume();
    }
    voice.paused = false;
    voice.anchorNanoseconds = steadyNanoseconds();
  }
}

void Engine::setVolumeAndPan(VoiceRecord& voice, float volume, float pan) {
  voice.volume = std::clamp(volume, 0.0f, MaxVolume);
  voice.pan = std::clamp(pan, -1.0f, 1.0f);
  applyGains(index(voice));
}

void Engine::setFrequency(VoiceRecord& voice, float frequency) {
  const int i = index(voice);
  anchor(i);
  const float rate = static_cast<float>(sounds[voice.sound].rate);
  const float pitch = std::max(frequency / rate, MinPitch);
  voice.frequency = pitch * rate;
  pairs[i].setPitch(pitch);
}

PairState Engine::voiceState(int i) const {
  return feeder.active(i) ? feeder.state(i) : pairs[i].state();
}

double Engine::voiceOffset(int i) const {
  return feeder.active(i) ? feeder.position(i) : pairs[i].offset();
}

int Engine::startVoice(int i, const PairStart& how) {
  feeder.release(i);
  const SoundRecord& sound = sounds[voices[i].sound];
  if (sound.stream == nullptr) return pairs[i].start(how);
  StreamStart streamed;
  streamed.pair = how;
  streamed.offset = how.offset;
  return feeder.start(i, pairs[i], sound.stream, streamed);
}

void Engine::cutVoice(int i) {
  feeder.release(i);
  pairs[i].cut();
}

void Engine::attachFeeder() {
  feeder.attach(*output, static_cast<int>(pairs.size()), output->kind() != OutputKind::Loopback);
}

void Engine::render(float* stereo, int frames) {
  for (int done = 0; done < frames; done += LoopbackSliceFrames) {
    feeder.pump();
    output->render(stereo + static_cast<std::ptrdiff_t>(done) * 2,
                   std::min(LoopbackSliceFrames, frames - done));
  }
}

void Engine::setProtected(VoiceRecord& voice, bool protect) { voice.protectedPlay = protect; }

void Engine::finishFades() {
  // The game calls update() in a loop without sleeping; ask the device's clock only when
  // there is a fade to finish.
  if (std::none_of(voices.begin(), voices.end(), [](const VoiceRecord& v) { return v.fading; })) {
    return;
  }
  const std::int64_t now = output->clockNanoseconds();
  for (int i = 0; i < static_cast<int>(voices.size()); ++i) {
    if (!voices[i].fading) continue;
    if (now >= voices[i].fadeEnds || voiceState(i) == PairState::Stopped) cut(i);
  }
}

}  // namespace audio::detail
