// The layer behind its handles: a thin front that Sound, Channel and System call, over the
// sound table, the voice pool and the output switch, each owning one part of the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/output_switch.h"
#include "audio/sound_table.h"
#include "audio/voice_pool.h"

namespace audio::detail {

class Engine {
 public:
  bool created() const { return created_; }
  void setCreated(bool created) { created_ = created; }
  bool initialised() const { return output_.isOpen(); }
  const Output& output() const { return output_.output(); }
  bool outputLost() const { return output_.lost(); }
  void setLossNotices(bool on) { output_.setLossNotices(on); }

  int openDefault(int voices);
  int openLoopback(int voices, int rate, bool mastered);
  // Notices a lost or returned device, then finishes the stop fades that are due: the only
  // place where the output changes by itself.
  void update();
  int rebuild();
  // Renders a loopback output, the streams fed as it goes.
  void render(float* stereo, int frames);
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
  void freeSound(const Sound& sound);

  // The slot a channel still owns and that plays or is paused; -1 for an empty, ended,
  // stopped or stale channel. Asks the output and changes nothing: a device lost meanwhile
  // is noticed by update() alone.
  int liveSlot(const Channel& channel) const;
  const VoiceRecord& voice(int slot) const { return voices_[slot]; }
  int play(const Sound& sound, Channel& channel);
  double timeToEnd(int slot) const;
  // Ramps the voice down through the mixer's gain smoothing; update() or a later play cuts it
  // once the ramp is over. Its channel loses it from now on.
  void fadeOut(int slot);
  void setPaused(int slot, bool paused);
  void setVolumeAndPan(int slot, float volume, float pan);
  void setFrequency(int slot, float frequency);
  void setProtected(int slot, bool protect) { voices_[slot].protectedPlay = protect; }

 private:
  // True while the slot's sound is heard, or would be but for a lost device: then the
  // estimate of its place tells, until update() moves it onto the silent output.
  bool stillPlays(int slot) const;
  void applyGains(int slot);
  void cut(int slot);
  void finishFades();

  bool created_ = false;
  SoundTable sounds_;
  VoicePool voices_;
  OutputSwitch output_;
};

}  // namespace audio::detail
