// The layer's state: the sounds it holds and the voices that play them, each as a record of
// its own, mixed on one output. No device call is made here; the output and the source pairs
// make them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/device_watch.h"
#include "audio/mixer_buffer.h"
#include "audio/output.h"
#include "audio/sound_stream.h"
#include "audio/source_pair.h"
#include "audio/voice_record.h"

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

struct Engine {
  bool created = false;
  std::unique_ptr<Output> output;
  // Looks for a device while the layer plays silently for want of one.
  std::unique_ptr<DeviceWatch> watch;
  int sourcesPerOutput = 0;
  std::int64_t nextConnectionCheck = 0;  // steady clock, ns
  int voiceLimit = 0;
  std::vector<SoundRecord> sounds;
  std::vector<VoiceRecord> voices;
  std::vector<SourcePair> pairs;  // voices[i] plays on pairs[i] of the current output
  StreamFeeder feeder;            // the voices that play streamed sounds
  std::uint32_t nextGeneration = 1;
  std::uint64_t playCount = 0;
  // True from a device's loss until a device is taken again; a start without any device is
  // no loss.
  bool deviceLost = false;

  bool initialised() const { return output != nullptr && output->isOpen(); }
  void bind() const { output->bind(); }
  std::uint32_t newGeneration();

  int openDefault(int voices);
  int openLoopback(int voices, int rate, bool mastered = false);
  // Moves every sound and every voice still playing onto `next`, each voice at its place,
  // pitch, pan, volume, pause and loop; the old output is closed. Fades under way are cut.
  // On failure nothing changes.
  int moveTo(std::unique_ptr<Output> next);
  // A new output of the current kind (loopback or silent), everything moved onto it.
  int rebuild();
  // Notices a device gone (then plays on silently and looks for it again) or a device found
  // again (then plays on it). Cheap: call it on every pass.
  void checkOutput();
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
  // Where each voice goes on from on a new output, in frames; negative for a voice that does
  // not go on (free, fading or ended).
  std::vector<double> placesNow(std::int64_t now);
  // Moves onto `next`; the old output is closed here, or handed to `retired` to be closed
  // elsewhere.
  int switchTo(PreparedOutput& next, PreparedOutput* retired = nullptr);
  void loseDevice();
  void startWatch();
  std::vector<SoundCopy> soundCopies() const;
  void soundsChanged();
};

}  // namespace audio::detail
