/*
 * Puts a thin checking layer between the public handles and the engine: a call tests its state and
 * arguments, looks its handle up, then passes the work on and returns a result code. Sound and
 * Channel keep no pointer to a record or voice, so a handle is looked up again on each call and a
 * stale one is noticed. System owns the engine they point to and must outlive them. Its calls test
 * created before initialised, which gives the order create(), then init() or initLoopback(), then
 * whatever needs an output. A refused Sound or System query leaves its output argument untouched.
 */
#include "audio/audio.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "audio/engine.h"

namespace audio {

namespace {

// Indexed by the result code itself, so the texts must stand in the order of the Result enum. The
// assertion below catches a missing or extra text, not two that are swapped.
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
    "The sound server does not answer.",
};
static_assert(sizeof(ResultTexts) / sizeof(ResultTexts[0]) == ResultCount,
              "every result code needs its own text");

// NaN is refused at the door because comparisons with it are false, so a later range check could
// let it through. Infinities are not refused here.
bool isNan(float value) { return std::isnan(value); }

}  // namespace

const char* describe(int result) {
  // Any int may come in, so both ends are tested before indexing: with 14 codes, 13 is the last
  // that has a text, while -1 and 14 get the fallback.
  if (result < 0 || result >= ResultCount) return "Unknown error.";
  return ResultTexts[result];
}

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
  // The four mode bits are 1, 2, 4 and 8, so values 0 to 15 pass and 16 is refused. Contradictory
  // bits, such as loop off with loop normal, are not refused here.
  if ((mode & ~(ModeLoopOff | ModeLoopNormal | ModeLoopBidi | Mode2D)) != 0) {
    return ErrInvalidParam;
  }
  record->mode = mode;
  return Ok;
}

int Sound::release() {
  if (engine_ == nullptr) return ErrInvalidHandle;
  detail::Engine* engine = engine_;
  const bool held = engine->soundOf(*this) != nullptr;
  // The engine pointer and a copy of the handle are taken before the handle is emptied, because
  // freeSound still needs to know which sound is meant. Even a stale handle ends up empty, so a
  // second release() gives ErrInvalidHandle.
  const Sound released = *this;
  *this = Sound{};
  if (!held) return ErrInvalidHandle;
  engine->freeSound(released);
  return Ok;
}

int Sound::heldBytes(std::size_t& bytes) const {
  if (engine_ == nullptr) return ErrInvalidHandle;
  const detail::SoundRecord* record = engine_->soundOf(*this);
  if (record == nullptr) return ErrInvalidHandle;
  // The detail:: prefix is needed: inside this method the bare name would find the method itself
  // and hide the free function.
  bytes = detail::heldBytes(*record);
  return Ok;
}

// ----- Channel -----
// A channel's calls ask the engine for its live slot first; every call on a channel that has
// none succeeds and changes nothing.

int Channel::isPlaying(bool& playing) const {
  // An empty handle and one without a live slot both read as not playing, so callers need no
  // separate error path.
  playing = engine_ != nullptr && engine_->liveSlot(*this) >= 0;
  return Ok;
}

int Channel::timeToEnd(double& seconds) const {
  // Written before any check, so an empty or ended channel gives 0 rather than the caller's old
  // value.
  seconds = 0.0;
  if (engine_ == nullptr) return Ok;
  const int slot = engine_->liveSlot(*this);
  if (slot >= 0) seconds = engine_->timeToEnd(slot);
  return Ok;
}

int Channel::stop() {
  if (engine_ == nullptr) return Ok;
  const int slot = engine_->liveSlot(*this);
  if (slot >= 0) engine_->fadeOut(slot);
  return Ok;
}

int Channel::setPaused(bool paused) {
  if (engine_ == nullptr) return Ok;
  const int slot = engine_->liveSlot(*this);
  if (slot >= 0) engine_->setPaused(slot, paused);
  return Ok;
}

int Channel::setVolume(float volume) {
  // Tested before the handle, so NaN gives ErrInvalidParam even on an empty or ended channel,
  // where other values succeed without effect.
  if (isNan(volume)) return ErrInvalidParam;
  if (engine_ == nullptr) return Ok;
  const int slot = engine_->liveSlot(*this);
  // The engine sets volume and pan in one call, so the voice's present pan is read back and passed
  // along; setPan does the same with the volume.
  if (slot >= 0) engine_->setVolumeAndPan(slot, volume, engine_->voice(slot).pan);
  return Ok;
}

int Channel::setPan(float pan) {
  if (isNan(pan)) return ErrInvalidParam;
  if (engine_ == nullptr) return Ok;
  const int slot = engine_->liveSlot(*this);
  if (slot >= 0) engine_->setVolumeAndPan(slot, engine_->voice(slot).volume, pan);
  return Ok;
}

int Channel::getFrequency(float& frequency) const {
  frequency = 0.0f;
  if (engine_ == nullptr) return Ok;
  const int slot = engine_->liveSlot(*this);
  if (slot >= 0) frequency = engine_->voice(slot).frequency;
  return Ok;
}

int Channel::setFrequency(float frequency) {
  if (isNan(frequency)) return ErrInvalidParam;
  if (engine_ == nullptr) return Ok;
  const int slot = engine_->liveSlot(*this);
  if (slot >= 0) engine_->setFrequency(slot, frequency);
  return Ok;
}

int Channel::setProtected(bool protect) {
  if (engine_ == nullptr) return Ok;
  const int slot = engine_->liveSlot(*this);
  if (slot >= 0) engine_->setProtected(slot, protect);
  return Ok;
}

// ----- System -----

System::System() = default;

System::~System() {
  // Runs whether or not release() came before, and even if init() never did, so shutDown() must
  // bear being called again and on an engine with no output.
  if (engine_ != nullptr) engine_->shutDown();
}

int System::create() {
  // The engine's memory outlives release(), so that handles kept by the game never point at
  // freed memory; they only go stale.
  if (engine_ == nullptr) {
    engine_.reset(new (std::nothrow) detail::Engine);
    if (engine_ == nullptr) return ErrNoMemory;
  }
  // A second create() keeps the existing engine with its sounds and output and just succeeds;
  // after release() it puts the same engine back in use.
  engine_->setCreated(true);
  return Ok;
}

int System::getVersion(std::uint32_t& version) const {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  version = LayerVersion;
  return Ok;
}

int System::init(int voices) {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  if (engine_->initialised()) return ErrAlreadyInitialised;
  // Checked last, so a second init() reports ErrAlreadyInitialised even with a bad count. 1 and 64
  // are accepted, 0 and 65 are not.
  if (voices < 1 || voices > MaxVoices) return ErrInvalidParam;
  return engine_->openDefault(voices);
}

int System::initLoopback(int voices, int sampleRate, bool asHeard) {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  // Both ways of opening share this one state, so a system runs either on a device or as loopback
  // until it is closed.
  if (engine_->initialised()) return ErrAlreadyInitialised;
  if (voices < 1 || voices > MaxVoices || sampleRate < 1) return ErrInvalidParam;
  return engine_->openLoopback(voices, sampleRate, asHeard);
}

int System::renderLoopback(float* stereo, int frames) {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  if (engine_->output().kind() != detail::OutputKind::Loopback) return ErrUnsupported;
  // Zero frames is a valid request. The buffer must hold two floats per frame, so 512 frames need
  // 1024 floats; its size cannot be checked here.
  if (stereo == nullptr || frames < 0) return ErrInvalidParam;
  engine_->render(stereo, frames);
  return Ok;
}

int System::update() {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  engine_->update();
  return Ok;
}

int System::outputLost(bool& lost) const {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  lost = engine_->outputLost();
  return Ok;
}

int System::setLossNotices(bool on) {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  engine_->setLossNotices(on);
  return Ok;
}

int System::rebuildOutput() {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  return engine_->rebuild();
}

int System::close() {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  // No test for an open output: closing before init() or closing twice goes through shutDown() and
  // gives Ok. The system stays created, so init() may follow directly.
  engine_->shutDown();
  return Ok;
}

int System::release() {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  engine_->shutDown();
  // Marks the engine unusable instead of deleting it, since Sound and Channel handles still hold
  // its address. From here on, System calls other than create() give ErrInvalidHandle.
  engine_->setCreated(false);
  return Ok;
}

int System::createSound(const std::string& path, int mode, Sound& sound) {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  return engine_->addSoundFile(path, mode, sound);
}

int System::createSoundFromSamples(const std::vector<float>& samples, int sampleRate, int mode,
                                   Sound& sound) {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  // Unlike createSound, this does not test for init() here; the engine's own answer is passed
  // back.
  return engine_->addSound(samples, sampleRate, mode, sound);
}

int System::playSound(const Sound& sound, Channel& channel) {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  return engine_->play(sound, channel);
}

int System::outputLatency(double& seconds) const {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  seconds = engine_->output().latencySeconds();
  return Ok;
}

int System::outputRate(int& hz) const {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  hz = engine_->output().rate();
  return Ok;
}

int System::mixPeriod(double& seconds) const {
  if (engine_ == nullptr || !engine_->created()) return ErrInvalidHandle;
  if (!engine_->initialised()) return ErrNotInitialised;
  seconds = engine_->output().periodSeconds();
  return Ok;
}

}  // namespace audio
