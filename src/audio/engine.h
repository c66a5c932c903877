// The layer's state: the sounds it holds and the voices that play them, each as a record of
// its own, mixed on one output. No device call is made here; the output and the source pairs
// make them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/mixer_buffer.h"
#include "audio/output.h"
#include "audio/sound_stream.h"
#include "audio/source_pair.h"

namespace audio::detail {

struct SoundRecord {
  // The layer's own copy of the samples (of a streamed sound, its head only): a new output
  // gets its buffer from here.
  std::shared_ptr<const Pcm> pcm;
  std::shared_ptr<StreamSource> stream;  // null for a sound decoded whole
  unsigned buffer = 0;                   // on the current output
  int rate = 0;                          // Hz
  std::int64_t frames = 0;
  int mode = ModeLoopOff;
  std::uint32_t generation = 0;
  bool held = false;
};

// One voice as the game set it, kept apart from the sources that play it so that it can be
// played again, where it was, on another output.
struct VoiceRecord {
  std::uint32_t generation = 0;  // of the channel that owns it; 0 when none does
  std::uint64_t started = 0;     // play order, to find the voice that started longest ago
  int sound = -1;
  float volume = 1.0f;     // 0 .. 1
  float pan = 0.0f;        // -1 left .. +1 right
  float frequency = 0.0f;  // Hz
  bool loops = false;
  bool paused = false;
  bool protectedPlay = false;  // never taken for another play
  bool fading = false;
  std::int64_t fadeEnds = 0;  // output clock, ns
  // Where the voice was (frames into its sound) at a moment of the steady clock (ns): the
  // only trace of its place once its device is gone.
  double anchorFrames = 0.0;
  std::int64_t anchorNanoseconds = 0;
};

// Frames into its sound a voice has reached at `now` (steady clock, ns), from its anchor and
// frequency; a looping voice wraps around, one that plays once stops at `frames`.
double estimatedPosition(const VoiceRecord& voice, std::int64_t frames, std::int64_t now);

// Left and right gains of the constant-power pan law; `pan` is clamped to -1..+1.
void panGains(float pan, float volume, float& left, float& right);

struct Engine {
  bool created = false;
  std::unique_ptr<Output> output;
  int voiceLimit = 0;
  std::vector<SoundRecord> sounds;
  std::vector<VoiceRecord> voices;
  std::vector<SourcePair> pairs;  // voices[i] plays on pairs[i] of the current output
  StreamFeeder feeder;            // the voices that play streamed sounds
  std::uint32_t nextGeneration = 1;
  std::uint64_t playCount = 0;

  bool initialised() const { return output != nullptr && output->isOpen(); }
  void bind() const { output->bind(); }
  std::uint32_t newGeneration();

  int openDefault(int voices);
  int openLoopback(int voices, int rate);
  // Moves every sound and every voice still playing onto `next`, each voice at its place,
  // pitch, pan, volume, pause and loop; the old output is closed. Fades under way are cut.
  int moveTo(std::unique_ptr<Output> next);
  // Stops every voice, frees every sound and closes the output; handles go stale.
  void shutDown();

  const SoundRecord* soundOf(const Sound& sound) const;
  SoundRecord* soundOf(const Sound& sound);
  // A sound of `samples`; with `stream`, they are only its head and the rest is read as it
  // plays.
  int addSound(const std::vector<float>& samples, int rate, int mode, Sound& sound,
               std::shared_ptr<StreamSource> stream = nullptr);
  // The sound of a file: decoded whole, or streamed when long.
  int addSoundFile(const std::string& path, int mode, Sound& sound);
  void freeSound(int index);
  int heldBytes(const SoundRecord& record, std::size_t& bytes) const;

  // The voice a channel still owns and that plays or is paused; null for an empty, ended,
  // stopped or stale channel.
  VoiceRecord* liveVoice(const Channel& channel);
  int play(const Sound& sound, Channel& channel);
  double timeToEnd(VoiceRecord& voice);
  void stop(VoiceRecord& voice);
  void setPaused(VoiceRecord& voice, bool paused);
  void setVolumeAndPan(VoiceRecord& voice, float volume, float pan);
  void setFrequency(VoiceRecord& voice, float frequency);
  void setProtected(VoiceRecord& voice, bool protect);
  void finishFades();
  // Renders a loopback output, the streams fed as it goes.
  void render(float* stereo, int frames);

 private:
  // Each voice through its pair of sources, or through the feeder when it plays a stream.
  PairState voiceState(int voice) const;
  double voiceOffset(int voice) const;  // NaN when unknown
  int startVoice(int voice, const PairStart& how);
  void cutVoice(int voice);
  void attachFeeder();
  int index(const VoiceRecord& voice) const;
  bool isLive(int voice) const;
  int takeVoice();
  void applyGains(int voice);
  // Ramps the voice down through the mixer's gain smoothing; finishFades or a later play cuts
  // it once the ramp is over. Its channel loses it from now on.
  void fadeOut(int voice);
  void cut(int voice);
  // Re-reads the voice's place from its sources, for the estimate of a lost device.
  void anchor(int voice);
  int makePairs(Output& on, std::vector<SourcePair>& made) const;
};

}  // namespace audio::detail
