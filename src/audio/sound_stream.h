// Long sounds played as they are decoded: each play of one holds a short queue of mixer
// buffers on its pair of sources, kept full by the layer's feeding thread (or, on a loopback
// output, before each render) from a reader of its own on the file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer_buffer.h"
#include "audio/output.h"
#include "audio/source_pair.h"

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

  // The output the streams play on, with room for `voices` of them. A threaded feeder feeds
  // them from a thread of its own; otherwise pump() does, before each render of a loopback.
  void attach(Output& output, int voices, bool threaded);
  // Ends every stream (its buffers are deleted on the current context); the feeder touches
  // the output no more. Its thread is not waited for: a decode under way is dropped when it
  // ends, so that moving to another output never waits on one.
  void detach();
  // Detaches and ends the thread.
  void stop();

  // Starts `source` on voice `voice`, playing on `pair`. Ok or ErrMixer.
  int start(int voice, const SourcePair& pair, const std::shared_ptr<StreamSource>& source,
            const StreamStart& how);
  // Cuts the stream on a voice, if any, and lets its buffers go.
  void release(int voice);
  bool active(int voice) const;
  // Playing while the stream has frames left to play, even if the mixer ran dry for a moment.
  PairState state(int voice) const;
  // Frames into the sound the voice has reached; NaN when the mixer cannot tell (it ran dry,
  // or its device is gone).
  double position(int voice) const;
  void pause(int voice);
  void resume(int voice);

  // Tops up every queue at once (loopback outputs).
  void pump();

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
    std::int64_t next = 0;  // the frame the next buffer starts at
    bool final = false;     // the last frame is queued
    bool ended = false;     // played out, its buffers gone
    bool busy = false;      // a decode for it is under way
    std::shared_ptr<StreamReader> reader;
  };

  void run();
  void pass(bool threaded);
  // Reads a job's buffers from its reader, without the lock.
  static void decode(Job& job);
  // Takes played buffers off a slot, restarts it when the mixer ran dry, and tells how many
  // buffers it needs.
  int service(Slot& slot);
  void queueDecoded(Slot& slot, Job& job);
  void dropQueue(Slot& slot);
  void startThread();
  void stopThread();

  Output* output_ = nullptr;
  bool threaded_ = false;
  std::vector<Slot> slots_;
  std::uint64_t generations_ = 0;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
  bool running_ = false;
};

}  // namespace audio::detail
