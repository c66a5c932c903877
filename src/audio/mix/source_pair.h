// One voice's pair of OpenAL sources, hard left and hard right, playing the same mono buffer
// in step: the only code of the layer that touches sources.
#pragma once

namespace audio::detail {

enum class PairState { Playing, Paused, Stopped };

// What a pair is started with.
struct PairStart {
  unsigned buffer = 0;
  bool loops = false;
  float pitch = 1.0f;      // ratio to the buffer's own rate
  float leftGain = 0.0f;   // 0 .. 1
  float rightGain = 0.0f;  // 0 .. 1
  double offset = 0.0;     // frames into the buffer
  bool paused = false;
};

class SourcePair {
 public:
  // Generates the two sources on the current context, each placed at one speaker. Returns Ok
  // or ErrMixer (and holds nothing then).
  int create();
  // Stops and deletes the sources; the pair holds nothing afterwards.
  void destroy();
  bool made() const { return sources_[0] != 0; }

  // Attaches the buffer and starts both sources together; ErrMixer when the mixer refuses.
  int start(const PairStart& how);
  // Cuts both sources at once and lets go of their buffer.
  void cut();
  void setGains(float left, float right);
  void setPitch(float pitch);
  void pause();
  void resume();

  // A streamed voice: the pair plays a queue of buffers instead of one. prepare() stops it,
  // empties its queue and sets pitch and gains; buffers are then queued on both sources, in
  // the same order, and play() starts both together. ErrMixer when the mixer refuses.
  int prepare(const PairStart& how);
  int queue(unsigned buffer);
  // Buffers both sources have played through, and taking that many off the front of the queue.
  int processed() const;
  void unqueue(int count);
  // Starts both sources `offset` frames into their queue, paused at once when `paused`.
  int play(double offset, bool paused);
  // True when neither source plays nor is paused (a queue played to its end).
  bool stopped() const;

  PairState state() const;
  float pitch() const;  // ratio to the buffer's own rate
  // Frames played, with the fraction the resampler has reached, as of the last mix.
  double offset() const;

 private:
  unsigned sources_[2] = {0, 0};
};

}  // namespace audio::detail
