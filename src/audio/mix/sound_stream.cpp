#include "audio/mix/sound_stream.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "i18n/translation.h"
#include "text/printable.h"

namespace audio::detail {

// A play's own reader on the file, opened by the feeder on its first need and closed by the
// last one holding it: a decode under way keeps it open after the play has gone.
struct StreamReader {
  SoundFileReader file;
  bool opened = false;
  std::int64_t at = 0;  // the frame the file reads next
  std::vector<float> mono;
};

struct StreamFeeder::Job {
  struct Chunk {
    Pcm pcm;
    std::int64_t start = 0;
    bool head = false;  // the sound's head buffer comes round again
  };
  int voice = 0;
  std::uint64_t generation = 0;
  std::shared_ptr<StreamReader> reader;
  std::shared_ptr<StreamSource> source;
  bool loops = false;
  int count = 0;  // buffers wanted
  std::int64_t next = 0;
  std::vector<Chunk> chunks;
  bool final = false;
  const char* fault = nullptr;  // what went wrong with the file, for its stderr line
};

namespace {

// The feeder's thread as the system's tools list it.
constexpr const char* FeederThreadName = "dedale-feed";

// How long the feeding thread sleeps between two looks at the queues while a stream plays: at
// least the shortest (a queue about to run dry, or a first buffer still to come), at most the
// longest, which a queue of a few buffers of a third of a second each outlasts many times over.
constexpr auto ShortestFeedWait = std::chrono::milliseconds(20);
constexpr auto LongestFeedWait = std::chrono::milliseconds(500);
// The share of what the shortest queue lasts that the thread sleeps: most of the queue is still
// there to play while a busy machine keeps the thread from its decoding.
constexpr double QueueShares = 4;

constexpr const char* FaultUnreadable = i18n::trLater("ne s'ouvre plus");
constexpr const char* FaultCorrupt = i18n::trLater("est abîmé");
constexpr const char* FaultTruncated = i18n::trLater("est plus court que prévu");

}  // namespace

StreamFeeder::~StreamFeeder() { stopThread(); }

void StreamFeeder::attach(Output& output, int slots, bool threaded) {
  MutexLock hold(lock_);
  output_ = &output;
  threaded_ = threaded;
  slots_.assign(static_cast<size_t>(slots), Slot{});
}

void StreamFeeder::stop() {
  detach();
  stopThread();
}

void StreamFeeder::detach() {
  MutexLock hold(lock_);
  for (Slot& slot : slots_) {
    if (slot.active) dropQueue(slot);
  }
  slots_.clear();
  output_ = nullptr;
}

int StreamFeeder::start(int voice, const SourcePair& pair,
                        const std::shared_ptr<StreamSource>& source, const StreamStart& how) {
  MutexLock hold(lock_);
  if (output_ == nullptr || voice < 0 || voice >= static_cast<int>(slots_.size())) {
    return ErrMixer;
  }
  Slot& slot = slots_[voice];
  if (slot.active) dropQueue(slot);
  slot = Slot{};
  slot.generation = ++generations_;
  slot.pair = pair;
  slot.source = source;
  slot.head = how.pair.buffer;
  slot.loops = how.pair.loops;
  slot.paused = how.pair.paused;
  if (slot.pair.prepare(how.pair) != Ok) return ErrMixer;
  const double offset = std::max(how.offset, 0.0);
  if (offset < static_cast<double>(source->headFrames)) {
    slot.queued.push_back(Entry{slot.head, 0, source->headFrames, false});
    slot.next = source->headFrames;
    if (slot.pair.queue(slot.head) != Ok || slot.pair.play(offset, slot.paused) != Ok) {
      dropQueue(slot);
      return ErrMixer;
    }
  } else {
    // Past the head, the first buffer has to be read from the file first.
    slot.next = static_cast<std::int64_t>(offset);
    slot.pending = true;
    slot.pendingOffset = offset - static_cast<double>(slot.next);
  }
  slot.active = true;
  if (threaded_ && !thread_.joinable()) startThread();
  hold.unlock();
  wake_.notify_all();
  return Ok;
}

void StreamFeeder::release(int voice) {
  MutexLock hold(lock_);
  if (voice < 0 || voice >= static_cast<int>(slots_.size())) return;
  Slot& slot = slots_[voice];
  if (!slot.active) return;
  dropQueue(slot);
  slot = Slot{};
}

bool StreamFeeder::active(int voice) const {
  MutexLock hold(lock_);
  return voice >= 0 && voice < static_cast<int>(slots_.size()) && slots_[voice].active;
}

PairState StreamFeeder::state(int voice) const {
  MutexLock hold(lock_);
  if (voice < 0 || voice >= static_cast<int>(slots_.size())) return PairState::Stopped;
  const Slot& slot = slots_[voice];
  if (!slot.active || slot.ended) return PairState::Stopped;
  const PairState held = slot.paused ? PairState::Paused : PairState::Playing;
  if (slot.pending) return held;
  // One look at one source: a mix between two looks may stop it between them.
  const PairState mixed = slot.pair.state();
  if (mixed == PairState::Stopped) return slot.final ? PairState::Stopped : held;
  return mixed;
}

double StreamFeeder::position(int voice) const {
  MutexLock hold(lock_);
  if (voice < 0 || voice >= static_cast<int>(slots_.size())) return 0.0;
  const Slot& slot = slots_[voice];
  if (!slot.active) return 0.0;
  const double length = static_cast<double>(slot.source->frames);
  if (slot.ended) return length;
  if (slot.pending) return static_cast<double>(slot.next) + slot.pendingOffset;
  // The place first, then whether it still played when read: a stopped source reads 0.
  double offset = slot.pair.offset();
  if (slot.pair.state() == PairState::Stopped) {
    return slot.final ? length : std::numeric_limits<double>::quiet_NaN();
  }
  // The mixer counts from the front of the queue, buffers already played included.
  for (const Entry& entry : slot.queued) {
    const double frames = static_cast<double>(entry.frames);
    if (offset < frames) return static_cast<double>(entry.start) + offset;
    offset -= frames;
  }
  return static_cast<double>(slot.next);
}

void StreamFeeder::pause(int voice) {
  MutexLock hold(lock_);
  if (voice < 0 || voice >= static_cast<int>(slots_.size()) || !slots_[voice].active) return;
  slots_[voice].paused = true;
  slots_[voice].pair.pause();
}

void StreamFeeder::resume(int voice) {
  {
    MutexLock hold(lock_);
    if (voice < 0 || voice >= static_cast<int>(slots_.size()) || !slots_[voice].active) return;
    slots_[voice].paused = false;
    // A pair that ran dry is started again by the feeder, now unpaused.
    slots_[voice].pair.resume();
  }
  nudge();
}

void StreamFeeder::nudge() {
  {
    MutexLock hold(lock_);
    nudged_ = true;
  }
  wake_.notify_all();
}

std::chrono::nanoseconds StreamFeeder::feedWait() const {
  // A loopback output's streams are fed before each render, not by the thread.
  if (output_ == nullptr || !threaded_) return LongestFeedWait;
  double seconds = std::chrono::duration<double>(LongestFeedWait).count();
  bindOutput();
  for (const Slot& slot : slots_) {
    if (!slot.active || slot.ended || slot.paused) continue;
    if (slot.pending || slot.queued.empty()) {
      seconds = 0;
      continue;
    }
    // The mixer counts from the front of the queue, and played buffers are off it by now.
    double frames = -slot.pair.offset();
    for (const Entry& entry : slot.queued) frames += static_cast<double>(entry.frames);
    const double rate = slot.source->rate * static_cast<double>(slot.pair.pitch());
    if (rate > 0) seconds = std::min(seconds, std::max(frames, 0.0) / rate / QueueShares);
  }
  unbindOutput();
  const auto wait =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
  return std::clamp<std::chrono::nanoseconds>(wait, ShortestFeedWait, LongestFeedWait);
}

int StreamFeeder::service(Slot& slot) {
  if (slot.pending) return slot.busy ? 0 : StreamQueueChunks;
  const bool stopped = slot.pair.stopped();
  if (stopped && slot.final) {
    dropQueue(slot);
    slot.ended = true;
    return 0;
  }
  // A pair that ran dry has played every buffer: all of them come off, and it starts again
  // once new ones are queued.
  const int played = stopped ? static_cast<int>(slot.queued.size()) : slot.pair.processed();
  if (played > 0) {
    slot.pair.unqueue(played);
    for (int i = 0; i < played; ++i) {
      if (slot.queued[i].owned) slot.spare.push_back(slot.queued[i].buffer);
    }
    slot.queued.erase(slot.queued.begin(), slot.queued.begin() + played);
  }
  if (slot.final || slot.busy) return 0;
  return StreamQueueChunks - static_cast<int>(slot.queued.size());
}

void StreamFeeder::queueDecoded(Slot& slot, Job& job, std::string& fault) {
  slot.busy = false;
  for (Job::Chunk& chunk : job.chunks) {
    Entry entry{slot.head, 0, slot.source->headFrames, false};
    if (!chunk.head) {
      entry.start = chunk.start;
      entry.frames = static_cast<std::int64_t>(chunk.pcm.size());
      entry.owned = true;
      int filled = ErrMixer;
      if (!slot.spare.empty()) {
        entry.buffer = slot.spare.back();
        slot.spare.pop_back();
        filled = refillBuffer(entry.buffer, chunk.pcm, slot.source->rate);
        if (filled != Ok) deleteBuffer(entry.buffer);
      } else {
        filled = uploadBuffer(chunk.pcm, slot.source->rate, entry.buffer);
      }
      if (filled != Ok) {
        job.final = true;
        break;
      }
    }
    if (slot.pair.queue(entry.buffer) != Ok) {
      if (entry.owned) slot.spare.push_back(entry.buffer);
      job.final = true;
      break;
    }
    slot.queued.push_back(entry);
  }
  slot.next = job.next;
  slot.final = job.final;
  if (job.fault != nullptr && !slot.source->reported.exchange(true)) {
    // TRANSLATORS: the file, then what went wrong with it: "est abîmé".
    fault = i18n::format(i18n::tr("Attention : le fichier son « %s » %s ; ce son s'arrête là, le "
                                  "jeu continue."),
                         text::printable(slot.source->path).c_str(), i18n::tr(job.fault));
  }
  if (slot.queued.empty()) {
    if (slot.final) slot.ended = true;
    return;
  }
  if (slot.pending) {
    slot.pending = false;
    slot.pair.play(slot.pendingOffset, slot.paused);
  } else if (slot.pair.stopped()) {
    slot.pair.play(0.0, slot.paused);
  }
}

void StreamFeeder::dropQueue(Slot& slot) {
  slot.pair.cut();
  for (const Entry& entry : slot.queued) {
    if (entry.owned) deleteBuffer(entry.buffer);
  }
  for (unsigned buffer : slot.spare) deleteBuffer(buffer);
  slot.queued.clear();
  slot.spare.clear();
}

void StreamFeeder::bindOutput() const {
  if (threaded_) {
    output_->bindThisThread();
  } else {
    output_->bind();
  }
}

void StreamFeeder::unbindOutput() const {
  if (threaded_) Output::unbindThisThread();
}

void StreamFeeder::pump() {
  MutexLock hold(lock_);
  // An output with a feeding thread is fed there.
  if (output_ == nullptr || threaded_) return;
  feed();
}

void StreamFeeder::feed() {
  std::vector<Job> jobs;
  bindOutput();
  // A device that is gone has stopped every source: nothing is fed until the voices are
  // moved to another output, so that no stream runs through its file meanwhile.
  if (output_->connected()) {
    for (int v = 0; v < static_cast<int>(slots_.size()); ++v) {
      Slot& slot = slots_[v];
      if (!slot.active || slot.ended) continue;
      const int wanted = service(slot);
      if (wanted <= 0) continue;
      if (slot.reader == nullptr) slot.reader = std::make_shared<StreamReader>();
      Job job;
      job.voice = v;
      job.generation = slot.generation;
      job.reader = slot.reader;
      job.source = slot.source;
      job.loops = slot.loops;
      job.count = wanted;
      job.next = slot.next;
      slot.busy = true;
      jobs.push_back(std::move(job));
    }
  }
  unbindOutput();
  if (jobs.empty()) return;
  // Decoding takes the longest, and is done without holding the game's calls back.
  lock_.unlock();
  for (Job& job : jobs) decode(job);
  lock_.lock();
  // The voices may have moved to another output meanwhile: their slots then have new
  // generations, and what was decoded for the old ones is dropped.
  if (output_ == nullptr) return;
  std::vector<std::string> faults;
  bindOutput();
  for (Job& job : jobs) {
    if (job.voice >= static_cast<int>(slots_.size())) continue;
    Slot& slot = slots_[job.voice];
    if (!slot.active || slot.generation != job.generation) continue;
    std::string fault;
    queueDecoded(slot, job, fault);
    if (!fault.empty()) faults.push_back(std::move(fault));
  }
  unbindOutput();
  if (faults.empty()) return;
  lock_.unlock();
  for (const std::string& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
  lock_.lock();
}

void StreamFeeder::run() {
  MutexLock hold(lock_);
  while (running_) {
    // A loopback output is fed by pump(), before each of its renders.
    nudged_ = false;
    if (output_ != nullptr && threaded_) feed();
    if (!running_) break;
    if (nudged_) continue;
    bool feeding = false;
    for (const Slot& slot : slots_) feeding = feeding || (slot.active && !slot.ended);
    // With nothing to feed the thread sleeps until a stream starts.
    if (feeding) {
      hold.waitFor(wake_, feedWait());
    } else {
      hold.wait(wake_);
    }
  }
}

void StreamFeeder::startThread() {
  running_ = true;
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), FeederThreadName);
    run();
  });
}

void StreamFeeder::stopThread() {
  {
    MutexLock hold(lock_);
    if (!thread_.joinable()) return;
    running_ = false;
  }
  wake_.notify_all();
  thread_.join();
}

// From `job.next` on; a loop comes round to the head.
void StreamFeeder::decode(Job& job) {
  StreamReader& reader = *job.reader;
  const StreamSource& source = *job.source;
  std::int64_t at = job.next;
  for (int k = 0; k < job.count; ++k) {
    if (at >= source.frames) {
      if (!job.loops) break;
      Job::Chunk head;
      head.head = true;
      job.chunks.push_back(std::move(head));
      at = source.headFrames;
      continue;
    }
    if (!reader.opened) {
      // The file may have been changed since the sound was made: the same rate or nothing.
      reader.opened = reader.file.open(source.path) == Ok &&
                      reader.file.sampleRate() == source.rate && reader.file.seek(at);
      if (!reader.opened) {
        job.fault = FaultUnreadable;
        break;
      }
      reader.at = at;
    } else if (reader.at != at && !reader.file.seek(at)) {
      job.fault = FaultCorrupt;
      break;
    }
    const std::int64_t wanted = std::min(StreamChunkFrames, source.frames - at);
    const std::int64_t got = reader.file.read(wanted, reader.mono);
    if (got < 0) {
      job.fault = FaultCorrupt;
      break;
    }
    if (got > 0) {
      Job::Chunk chunk;
      chunk.start = at;
      chunk.pcm.resize(static_cast<size_t>(got));
      for (std::int64_t i = 0; i < got; ++i) chunk.pcm[i] = pcmSample(reader.mono[i]);
      job.chunks.push_back(std::move(chunk));
    }
    at += got;
    reader.at = at;
    if (got < wanted) {
      job.fault = FaultTruncated;
      break;
    }
  }
  job.next = at;
  job.final = job.fault != nullptr || (!job.loops && at >= source.frames);
}

}  // namespace audio::detail
