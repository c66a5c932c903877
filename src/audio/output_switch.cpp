/*
 * Once an output is open, each change to another goes through switchTo(): the voices' places are
 * read, the next output is filled, the old one is left, and the voices start again from those
 * places. check() and rebuild() both lead there, while the open functions set output_ and pairs_
 * themselves and attach the feeder after that. OpenAL calls act on the bound context, so filling
 * an output binds it first, and switchTo() binds the old one again before leaving it. A slot that
 * streams is driven through feeder_, the others straight through their pair.
 */
#include "audio/output_switch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>

#include "audio/mix/openal_config.h"
#include "audio/server/output_route.h"
#include "i18n/translation.h"

namespace audio::detail {

namespace {

// Two mono sources for each pair, hard left and hard right.
constexpr int SourcesPerPair = 2;

// A loopback output is rendered in slices this long, the streams fed before each: short
// enough that no queue runs dry within one, even at ten times a sound's pitch.
constexpr int LoopbackSliceFrames = 1024;

constexpr const char* NoOutputWarning =
    i18n::trLater("Attention : aucune sortie audio disponible, le jeu continue sans son.");
constexpr const char* LostOutputWarning = i18n::trLater(
    "Attention : la sortie audio est perdue ; le jeu continue sans son et essaie "
    "de la retrouver.");
constexpr const char* OutputBackNotice =
    i18n::trLater("La sortie audio est revenue ; le son reprend.");
constexpr const char* OutputFoundNotice =
    i18n::trLater("Une sortie audio est trouvée ; le son commence.");

// How often a pass asks the device whether it is still there.
constexpr std::int64_t ConnectionCheckNanoseconds = 50'000'000;

// Entries not held are skipped, so a copy's position is not its sound's index: with sounds 0 and 2
// held, the second copy carries index 2. The generation lets fill() tell later whether that index
// still holds the same sound.
std::vector<SoundCopy> soundCopies(const SoundTable& sounds) {
  std::vector<SoundCopy> copies;
  for (int s = 0; s < sounds.size(); ++s) {
    if (!sounds[s].held) continue;
    SoundCopy copy;
    copy.index = s;
    copy.generation = sounds[s].generation;
    copy.pcm = sounds[s].pcm;
    copy.rate = sounds[s].rate;
    copies.push_back(copy);
  }
  return copies;
}

}  // namespace

// Leaves `on` bound whatever the result, so a caller that goes on with another output must bind
// that one again. After a failure `made` is empty, which fill() reads as pairs still to be made.
int OutputSwitch::makePairs(Output& on, int slots, std::vector<SourcePair>& made) const {
  on.bind();
  made.assign(static_cast<size_t>(slots), SourcePair{});
  for (SourcePair& pair : made) {
    if (pair.create() == Ok) continue;
    for (SourcePair& undo : made) undo.destroy();
    made.clear();
    return ErrMixer;
  }
  return Ok;
}

// An open's own error is passed on unchanged, because nextRouteStep() treats ErrOutputTimeout
// apart from other failures. Closing `on` lets openDefault() try the next step with the same
// Output object.
int OutputSwitch::withPairs(Output& on, int opened, int slots) {
  if (opened == Ok && makePairs(on, slots, pairs_) == Ok) return Ok;
  on.close();
  return opened != Ok ? opened : ErrMixer;
}

int OutputSwitch::openDefault(int slots) {
  // Kept for the outputs made later, by rebuild(), loseDevice() and the watch: 32 slots ask for 64
  // sources on each.
  sources_ = slots * SourcesPerPair;
  std::unique_ptr<Output> next(new (std::nothrow) Output);
  if (next == nullptr) return ErrNoMemory;
  RouteFacts facts;
  facts.openAlSteered = !serverRouteChosen();
  // Each attempt replaces a NotTried with its result, so no open is tried twice and the loop ends
  // after two at most. A server that gives ErrMixer and a device that gives Ok lead through
  // TryServer, TryDevice and Take.
  for (;;) {
    const RouteStep step = nextRouteStep(facts);
    switch (step) {
      case RouteStep::TryServer:
        facts.server = withPairs(*next, next->openServer(sources_), slots);
        break;
      case RouteStep::TryDevice:
        facts.device = withPairs(*next, next->openDevice(sources_), slots);
        break;
      case RouteStep::Take:
        output_ = std::move(next);
        attachFeeder();
        return Ok;
      case RouteStep::Silent:
      case RouteStep::SilentWithoutPulseDriver:
      case RouteStep::LookAgain:  // only a later look gets it
        return openSilent(std::move(next), slots, step == RouteStep::SilentWithoutPulseDriver);
    }
  }
}

int OutputSwitch::openSilent(std::unique_ptr<Output> next, int slots, bool withoutPulseDriver) {
  int silent = ErrOutputDevice;
  {
    // Only while OpenAL Soft starts: the watch, started below, reads the user's own drivers.
    std::optional<PulseDriverLeftOut> notThatServer;
    if (withoutPulseDriver) notThatServer.emplace();
    silent = next->openSilent(sources_);
  }
  // output_ is assigned only once the pairs exist; on failure `next` is destroyed on return and
  // takes its output with it.
  if (silent != Ok || makePairs(*next, slots, pairs_) != Ok) return ErrOutputDevice;
  output_ = std::move(next);
  attachFeeder();
  std::fprintf(stderr, "%s\n", i18n::tr(NoOutputWarning));
  // A sound server started later is picked up as a lost one would be.
  startWatch(SoundTable{});
  return Ok;
}

// No watch is started here: with watch_ null, check() returns false for a loopback output.
int OutputSwitch::openLoopback(int slots, int rate, bool mastered) {
  std::unique_ptr<Output> next(new (std::nothrow) Output);
  if (next == nullptr) return ErrNoMemory;
  sources_ = slots * SourcesPerPair;
  const int result = next->openLoopback(sources_, rate, mastered);
  if (result != Ok) return result;
  if (makePairs(*next, slots, pairs_) != Ok) return ErrMixer;
  output_ = std::move(next);
  attachFeeder();
  return Ok;
}

void OutputSwitch::close(const SoundTable& sounds) {
  watch_.reset();
  lost_ = false;
  if (output_ != nullptr) {
    if (output_->isOpen()) {
      bind();
      // The feeder is stopped while the pairs it plays on still exist. The pairs go before the
      // buffers, since OpenAL refuses to delete a buffer still attached to a source.
      feeder_.stop();
      for (SourcePair& pair : pairs_) pair.destroy();
      for (int s = 0; s < sounds.size(); ++s) {
        if (sounds[s].held) deleteBuffer(sounds[s].buffer);
      }
    }
    output_.reset();
  }
  pairs_.clear();
}

// Binds nothing itself: the current output must already be bound, as placesNow() sees to before
// its loop.
double OutputSwitch::placeNow(int slot, const VoicePool& voices, std::int64_t now) const {
  // The place first, then whether it still played when read: a source that stopped meanwhile
  // reads as at its start, and a stream whose mixer ran dry cannot tell.
  const double place = offset(slot);
  // Only Stopped is turned away, so a paused voice still gets its place from its sources.
  if (state(slot) != PairState::Stopped && !std::isnan(place) && mixing()) return place;
  return voices.place(slot, now);
}

std::vector<double> OutputSwitch::placesNow(const VoicePool& voices, std::int64_t now) const {
  std::vector<double> places(static_cast<size_t>(voices.slots()), -1.0);
  bind();
  // Read once, so that one rule decides for all the voices whether they have ended.
  const bool mixed = mixing();
  for (int i = 0; i < voices.slots(); ++i) {
    const VoiceRecord& voice = voices[i];
    if (voice.generation == 0 || voice.fading) continue;
    const double place = placeNow(i, voices, now);
    // Ended: its sources stopped on a device that mixes, or past its end by the estimate.
    const bool ended = mixed ? state(i) == PairState::Stopped
                             : !voice.loops && place >= static_cast<double>(voice.length);
    // On a dead device, a voice of 48000 frames without a loop has ended once its estimate reaches
    // 48000, and stays at -1. A looping voice never ends by the estimate.
    if (!ended) places[i] = place;
  }
  return places;
}

int OutputSwitch::moveTo(std::unique_ptr<Output> next, const SoundTable& sounds, VoicePool& voices,
                         std::vector<unsigned>& buffers) {
  // Both outputs must be open, as switchTo() does not check: it reads places from one and uploads
  // to the other.
  if (!isOpen() || next == nullptr || !next->isOpen()) return ErrNotInitialised;
  PreparedOutput prepared;
  // The pairs and sounds stay empty, so fill() makes every pair and uploads every held sound.
  prepared.output = std::move(next);
  return switchTo(prepared, nullptr, sounds, voices, buffers);
}

int OutputSwitch::switchTo(PreparedOutput& next, PreparedOutput* retired, const SoundTable& sounds,
                           VoicePool& voices, std::vector<unsigned>& buffers) {
  // The same instant goes to placesNow() and to the anchors in restart(), so each place stays tied
  // to the time it was read.
  const std::int64_t now = steadyNanoseconds();
  const std::vector<double> places = placesNow(voices, now);
  // Everything is made on the new output before the old one is let go, so that a failure
  // leaves the game where it was.
  std::vector<unsigned> nextBuffers;
  const int filled = fill(next, sounds, voices.slots(), nextBuffers);
  if (filled != Ok) return filled;

  // fill() leaves the next output bound, but leave() deletes sources and buffers of the old one.
  bind();
  feeder_.detach();
  leave(retired, sounds);
  // When nothing is retired, leave() keeps output_ in place, and this assignment destroys the old
  // output after its sources and buffers are gone.
  output_ = std::move(next.output);
  pairs_ = std::move(next.pairs);
  bind();
  attachFeeder();
  restart(places, now, sounds, nextBuffers, voices);
  // Written only on success. Until the owner stores these ids, the sound table still names the old
  // output's buffers, which is why restart() is given nextBuffers.
  buffers = std::move(nextBuffers);
  return Ok;
}

int OutputSwitch::fill(PreparedOutput& next, const SoundTable& sounds, int slots,
                       std::vector<unsigned>& buffers) const {
  // Sounds added or freed since the new output was prepared are uploaded or let go here.
  buffers.assign(static_cast<size_t>(sounds.size()), 0);
  // A buffer is in `buffers` or in its copy, never in both, so nothing is deleted twice. The
  // current output is bound again at the end, since the voices go on playing there.
  const auto undo = [&] {
    next.output->bind();
    for (unsigned buffer : buffers) {
      if (buffer != 0) deleteBuffer(buffer);
    }
    for (const SoundCopy& copy : next.sounds) {
      if (copy.buffer != 0) deleteBuffer(copy.buffer);
    }
    for (SourcePair& pair : next.pairs) pair.destroy();
    next.output.reset();
    bind();
  };
  if (next.pairs.empty() && makePairs(*next.output, slots, next.pairs) != Ok) {
    undo();
    return ErrMixer;
  }
  // makePairs() is skipped when the pairs came ready made, so the binding cannot be left to it.
  next.output->bind();
  for (SoundCopy& copy : next.sounds) {
    if (copy.index < 0 || copy.index >= sounds.size()) continue;
    const SoundRecord& sound = sounds[copy.index];
    // If index 4 was copied at generation 2 and now holds generation 3, the old buffer stays with
    // the copy and the new sound is uploaded below.
    if (!sound.held || sound.generation != copy.generation) continue;
    buffers[copy.index] = copy.buffer;
    // Zero marks the buffer as handed over; the last loop and undo() both pass over it.
    copy.buffer = 0;
  }
  for (int s = 0; s < sounds.size(); ++s) {
    if (!sounds[s].held || buffers[s] != 0) continue;
    const int uploaded = uploadBuffer(*sounds[s].pcm, sounds[s].rate, buffers[s]);
    if (uploaded == Ok) continue;
    undo();
    return uploaded;
  }
  // What the copies still hold belongs to sounds freed or replaced since they were made.
  for (SoundCopy& copy : next.sounds) {
    if (copy.buffer != 0) deleteBuffer(copy.buffer);
  }
  return Ok;
}

// Expects the old output bound and the feeder detached.
void OutputSwitch::leave(PreparedOutput* retired, const SoundTable& sounds) {
  if (retired == nullptr) {
    for (SourcePair& pair : pairs_) pair.destroy();
    for (int s = 0; s < sounds.size(); ++s) {
      if (sounds[s].held) deleteBuffer(sounds[s].buffer);
    }
    return;
  }
  // The copies only carry buffer ids here: one entry for each index of the table, 0 where no sound
  // is held, with index and generation left at their defaults.
  retired->sounds.clear();
  for (int s = 0; s < sounds.size(); ++s) {
    SoundCopy copy;
    copy.buffer = sounds[s].held ? sounds[s].buffer : 0;
    retired->sounds.push_back(copy);
  }
  retired->pairs = std::move(pairs_);
  retired->output = std::move(output_);
}

void OutputSwitch::restart(const std::vector<double>& places, std::int64_t now,
                           const SoundTable& sounds, const std::vector<unsigned>& buffers,
                           VoicePool& voices) {
  for (int i = 0; i < voices.slots(); ++i) {
    VoiceRecord& voice = voices[i];
    // A fading voice has a negative place from placesNow(), so the next line skips it once freed.
    // An ended voice is skipped too, but its record is not freed here.
    if (voice.fading) voices.free(i);
    if (places[i] < 0.0) continue;
    const SoundRecord& sound = sounds[voice.sound];
    voices.anchor(i, places[i], now);
    PairStart how;
    how.buffer = buffers[voice.sound];
    how.loops = voice.loops;
    // A voice at 44100 Hz on a sound of 22050 Hz gets a pitch of 2.
    how.pitch = voice.frequency / static_cast<float>(sound.rate);
    panGains(voice.pan, voice.volume, how.leftGain, how.rightGain);
    how.offset = places[i];
    how.paused = voice.paused;
    // A voice the new mixer refuses ends here, and its channel reports it ended.
    if (start(i, how, sound.stream) != Ok) voices.free(i);
  }
}

int OutputSwitch::rebuild(const SoundTable& sounds, VoicePool& voices,
                          std::vector<unsigned>& buffers) {
  if (!isOpen()) return ErrNotInitialised;
  std::unique_ptr<Output> next(new (std::nothrow) Output);
  if (next == nullptr) return ErrNoMemory;
  // Stays as the result for a Device or Server output, which neither branch below reopens.
  int opened = ErrUnsupported;
  if (output_->kind() == OutputKind::Loopback) {
    opened = next->openLoopback(sources_, output_->rate(), output_->mastered());
  } else if (output_->kind() == OutputKind::Silent) {
    opened = next->openSilent(sources_);
  }
  if (opened != Ok) return opened;
  return moveTo(std::move(next), sounds, voices, buffers);
}

bool OutputSwitch::check(const SoundTable& sounds, VoicePool& voices,
                         std::vector<unsigned>& buffers) {
  if (!isOpen()) return false;
  if (output_->kind() == OutputKind::Device || output_->kind() == OutputKind::Server) {
    const std::int64_t now = steadyNanoseconds();
    // With a pass every 20 ms, those at 0, 60 and 120 ms ask the device and the others return
    // here.
    if (now < nextConnectionCheck_) return false;
    nextConnectionCheck_ = now + ConnectionCheckNanoseconds;
    return !output_->connected() && loseDevice(sounds, voices, buffers);
  }
  PreparedOutput ready;
  if (watch_ == nullptr || !watch_->take(ready)) return false;
  PreparedOutput old;
  // A failed switch has already freed `ready` in fill(), so the watch has to start over; the
  // voices play on where they were.
  if (switchTo(ready, &old, sounds, voices, buffers) != Ok) {
    startWatch(sounds);
    return false;
  }
  watch_->retire(std::move(old));
  // A game that started without any output finds one; a lost one comes back.
  if (!lost_) {
    std::fprintf(stderr, "%s\n", i18n::tr(OutputFoundNotice));
  } else if (lossNotices_) {
    std::fprintf(stderr, "%s\n", i18n::tr(OutputBackNotice));
  }
  lost_ = false;
  return true;
}

bool OutputSwitch::loseDevice(const SoundTable& sounds, VoicePool& voices,
                              std::vector<unsigned>& buffers) {
  std::unique_ptr<Output> silent(new (std::nothrow) Output);
  // Without even the silent output the game stays on the dead device; the next check tries
  // again.
  if (silent == nullptr || silent->openSilent(sources_) != Ok) return false;
  if (moveTo(std::move(silent), sounds, voices, buffers) != Ok) return false;
  // Set only after the move: if the silent output cannot be opened or filled, lost_ keeps its
  // value and check() comes back here after its interval.
  lost_ = true;
  if (lossNotices_) std::fprintf(stderr, "%s\n", i18n::tr(LostOutputWarning));
  // The table still names the old output's buffers, which does no harm: soundCopies() takes no
  // buffer ids.
  startWatch(sounds);
  return true;
}

void OutputSwitch::startWatch(const SoundTable& sounds) {
  if (watch_ == nullptr) watch_.reset(new (std::nothrow) DeviceWatch);
  if (watch_ == nullptr) return;
  // The slot count comes from pairs_, so the pairs must be in place before the watch starts.
  watch_->start(sources_, static_cast<int>(pairs_.size()), soundCopies(sounds));
}

void OutputSwitch::soundsChanged(const SoundTable& sounds) {
  // A watch that is not running needs no update, as startWatch() gives it fresh copies.
  if (watch_ != nullptr && watch_->running()) watch_->setSounds(soundCopies(sounds));
}

PairState OutputSwitch::state(int slot) const {
  return feeder_.active(slot) ? feeder_.state(slot) : pairs_[slot].state();
}

double OutputSwitch::offset(int slot) const {
  return feeder_.active(slot) ? feeder_.position(slot) : pairs_[slot].offset();
}

int OutputSwitch::start(int slot, const PairStart& how,
                        const std::shared_ptr<StreamSource>& stream) {
  // The slot may have streamed before. While the feeder counts it as active, state(), offset(),
  // pause() and resume() go to the feeder instead of the pair.
  feeder_.release(slot);
  if (stream == nullptr) return pairs_[slot].start(how);
  StreamStart streamed;
  streamed.pair = how;
  streamed.offset = how.offset;
  return feeder_.start(slot, pairs_[slot], stream, streamed);
}

void OutputSwitch::cut(int slot) {
  feeder_.release(slot);
  pairs_[slot].cut();
}

void OutputSwitch::setPitch(int slot, float pitch) {
  pairs_[slot].setPitch(pitch);
  // A stream that plays faster runs through its queue sooner than the feeder reckoned.
  if (feeder_.active(slot)) feeder_.nudge();
}

void OutputSwitch::pause(int slot) {
  if (feeder_.active(slot)) {
    feeder_.pause(slot);
  } else {
    pairs_[slot].pause();
  }
}

void OutputSwitch::resume(int slot) {
  if (feeder_.active(slot)) {
    feeder_.resume(slot);
  } else {
    pairs_[slot].resume();
  }
}

// Call it after output_ and pairs_ are set, since it reads both. The flag is false for a loopback
// output, whose render() pumps the feeder itself.
void OutputSwitch::attachFeeder() {
  feeder_.attach(*output_, static_cast<int>(pairs_.size()),
                 output_->kind() != OutputKind::Loopback);
}

void OutputSwitch::render(float* stereo, int frames) {
  // 2500 frames are rendered as 1024, 1024 and 452, each slice starting two floats per frame
  // further on. Zero frames neither pump nor render.
  for (int done = 0; done < frames; done += LoopbackSliceFrames) {
    feeder_.pump();
    output_->render(stereo + static_cast<std::ptrdiff_t>(done) * 2,
                    std::min(LoopbackSliceFrames, frames - done));
  }
}

}  // namespace audio::detail
