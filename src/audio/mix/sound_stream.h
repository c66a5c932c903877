// Long sounds played as they are decoded: each play of one holds a short queue of mixer
// buffers on its pair of sources, kept full by the layer's feeding thread (or, on a loopback
// output, before each render) from a reader of its own on the file. A buffer played through is
// filled again and queued anew, so that a play makes only its few buffers.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/annotated_mutex.h"
#include "audio/mix/mixer_buffer.h"
#include "audio/mix/output.h"
#include "audio/mix/source_pair.h"

namespace audio::detail {

struct StreamReader;

// Frames of one queued buffer, and how many a play keeps queued ahead of the mixer.
constexpr std::int64_t StreamChunkFrames = 16384;
constexpr int StreamQueueChunks = 4;
// The first frames of a streamed sound stay in memory, so that a play starts at once while its
// reader opens the file, and a loop comes round to them without a seek.
constexpr std::int64_t StreamHeadFrames = 2 * StreamChunkFrames;

// Bytes a streamed sound holds for one play: its head (the layer's copy and the mixer's), the
// queue and the reader's decoded chunk.
constexpr std::size_t StreamHeldBytes =
    StreamHeadFrames * sizeof(Pcm::value_type) * 2 +
    StreamQueueChunks * StreamChunkFrames * sizeof(Pcm::value_type) +
    StreamChunkFrames * sizeof(float);

// What every play of one streamed sound shares.
struct StreamSource {
  std::string path;
  int rate = 0;  // Hz
  std::int64_t frames = 0;
  std::int64_t headFrames = 0;  // frames of the head buffer
  // The sound's file turned out bad part-way; said once on stderr, not at every play.
  mutable std::atomic<bool> reported{false};
};

// How a play starts: at `offset` frames into the sound, with the pair's pitch, gains, loop and
// pause; `pair.buffer` is the sound's head buffer on the current output.
struct StreamStart {
  PairStart pair;
  double offset = 0.0;
};

class StreamFeeder {
 public:
  StreamFeeder() = default;
  ~StreamFeeder();
  StreamFeeder(const StreamFeeder&) = delete;
  StreamFeeder& operator=(const StreamFeeder&) = delete;

  // The output the streams play on, with room for one on each of `slots` voice slots (the
  // `voice` of the calls below is a slot). A threaded feeder feeds them from a thread of its
  // own; otherwise pump() does, before each render of a loopback.
  void attach(Output& output, int slots, bool threaded) EXCLUDES(lock_);
  // Ends every stream (its buffers are deleted on the current context); the feeder touches
  // the output no more. Its thread is not waited for: a decode under way is dropped when it
  // ends, so that moving to another output never waits on one.
  void detach() EXCLUDES(lock_);
  // Detaches and ends the thread.
  void stop() EXCLUDES(lock_);

  // Starts `source` on voice `voice`, playing on `pair`. Ok or ErrMixer.
  int start(int voice, const SourcePair& pair, const std::shared_ptr<StreamSource>& source,
            const StreamStart& how) EXCLUDES(lock_);
  // Cuts the stream on a voice, if any, and lets its buffers go.
  void release(int voice) EXCLUDES(lock_);
  bool active(int voice) const EXCLUDES(lock_);
  // Playing while the stream has frames left to play, even if the mixer ran dry for a moment.
  PairState state(int voice) const EXCLUDES(lock_);
  // Frames into the sound the voice has reached; NaN when the mixer cannot tell (it ran dry,
  // or its device is gone).
  double position(int voice) const EXCLUDES(lock_);
  void pause(int voice) EXCLUDES(lock_);
  void resume(int voice) EXCLUDES(lock_);
  // Makes the feeding thread look at the queues now: a stream's pitch has changed.
  void nudge() EXCLUDES(lock_);

  // Tops up every queue at once: a loopback output's, which has no thread of the feeder's.
  void pump() EXCLUDES(lock_);

 private:
  struct Entry {
    unsigned buffer = 0;
    std::int64_t start = 0;  // first frame of the sound it holds
    std::int64_t frames = 0;
    bool owned = true;  // false for the head buffer, which the sound owns
  };
  struct Job;
  struct Slot {
    bool active = false;
    std::uint64_t generation = 0;  // a decode made for an earlier stream on the voice is dropped
    SourcePair pair;
    std::shared_ptr<StreamSource> source;
    unsigned head = 0;
    bool loops = false;
    bool paused = false;
    bool pending = false;  // waits for its first buffer before it plays
    double pendingOffset = 0.0;
    std::vector<Entry> queued;
    std::vector<unsigned> spare;  // the play's own buffers, played through and free to refill
    std::int64_t next = 0;        // the frame the next buffer starts at
    bool final = false;           // the last frame is queued
    bool ended = false;           // played out, its buffers gone
    bool busy = false;            // a decode for it is under way
    std::shared_ptr<StreamReader> reader;
  };

  void run() EXCLUDES(lock_);
  // One round: takes played buffers off every queue and decodes what they need with the lock
  // let go for a while (the caller's hold is whole again on return), then queues what was
  // decoded. The output's context is bound
  // for the process on a loopback output (the game's thread) and for this thread only on the
  // others (the feeder's thread).
  void feed() REQUIRES(lock_);
  // How long the feeding thread may sleep after a round: a quarter of the time the shortest queue
  // lasts at its pitch, within bounds, so that it wakes a few times a second rather than at
  // every buffer's share of it.
  std::chrono::nanoseconds feedWait() const REQUIRES(lock_);
  void bindOutput() const REQUIRES(lock_);
  void unbindOutput() const REQUIRES(lock_);
  // Reads a job's buffers from its reader, without the lock.
  static void decode(Job& job);
  // Takes played buffers off a slot, restarts it when the mixer ran dry, and tells how many
  // buffers it needs.
  int service(Slot& slot) REQUIRES(lock_);
  // Queues a job's buffers; `fault` is set to the line to print once the lock is let go.
  void queueDecoded(Slot& slot, Job& job, std::string& fault) REQUIRES(lock_);
  void dropQueue(Slot& slot) REQUIRES(lock_);
  void startThread() REQUIRES(lock_);
  void stopThread() EXCLUDES(lock_);

  mutable Mutex lock_;
  std::condition_variable wake_;
  Output* output_ GUARDED_BY(lock_) = nullptr;
  bool threaded_ GUARDED_BY(lock_) = false;
  std::vector<Slot> slots_ GUARDED_BY(lock_);
  std::uint64_t generations_ GUARDED_BY(lock_) = 0;
  bool running_ GUARDED_BY(lock_) = false;
  bool nudged_ GUARDED_BY(lock_) = false;  // look again at once, without sleeping
  // Started and joined by the game's thread alone.
  std::thread thread_;
};

}  // namespace audio::detail
