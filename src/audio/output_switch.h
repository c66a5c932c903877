// Where the voices play: the current output with a pair of sources for each voice slot and
// the feeder of streamed sounds, and the device watch. Moves every sound and voice onto a new
// output when the device is lost, when it comes back and when the output is rebuilt; only
// check() notices a loss or takes a device that came back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/device_watch.h"
#include "audio/mix/output.h"
#include "audio/mix/sound_stream.h"
#include "audio/mix/source_pair.h"
#include "audio/sound_table.h"
#include "audio/voice_pool.h"

namespace audio::detail {

class OutputSwitch {
 public:
  OutputSwitch() = default;
  OutputSwitch(const OutputSwitch&) = delete;
  OutputSwitch& operator=(const OutputSwitch&) = delete;

  // Opens the output the route (output_route.h) leads to, with a pair of sources for each of
  // `slots` slots; without any device, the silent output (one line on stderr) and the watch
  // for a device. Ok, ErrNoMemory or ErrOutputDevice.
  int openDefault(int slots);
  int openLoopback(int slots, int rate, bool mastered);
  // Stops every voice, deletes the sounds' buffers and closes the output.
  void close(const SoundTable& sounds);
  bool isOpen() const { return output_ != nullptr && output_->isOpen(); }
  const Output& output() const { return *output_; }
  void bind() const { output_->bind(); }
  // True from a device's loss until a device is taken again; a start without any device is no
  // loss.
  bool lost() const { return lost_; }
  // Whether a lost output and its return get their line on stderr (on at first); a device
  // found after a start without one is told either way.
  void setLossNotices(bool on) { lossNotices_ = on; }

  // Notices a device gone (then plays on silently and looks for it again) or a device found
  // again (then plays on it). Cheap: call it on every pass. True when the voices moved onto
  // another output: `buffers` then holds each sound's buffer on it, by the sound's index, for
  // the owner of the sounds to keep.
  bool check(const SoundTable& sounds, VoicePool& voices, std::vector<unsigned>& buffers);
  // A new output of the current kind (loopback or silent), everything moved onto it; the
  // sounds' buffers on it as check() gives them.
  int rebuild(const SoundTable& sounds, VoicePool& voices, std::vector<unsigned>& buffers);
  // The layer's sounds changed: a device the watch prepares gets them.
  void soundsChanged(const SoundTable& sounds);

  // One slot, through its pair of sources, or through the feeder when it plays a stream.
  PairState state(int slot) const;
  double offset(int slot) const;  // frames; NaN when unknown
  // False once the device is gone, until the voices are moved onto another output.
  bool mixing() const { return output_->connected(); }
  // Where the slot's voice is now, in frames: from its sources while the device mixes and
  // they tell, else from the estimate of its place.
  double placeNow(int slot, const VoicePool& voices, std::int64_t now) const;
  int start(int slot, const PairStart& how, const std::shared_ptr<StreamSource>& stream);
  void cut(int slot);
  void setGains(int slot, float left, float right) { pairs_[slot].setGains(left, right); }
  void setPitch(int slot, float pitch);
  void pause(int slot);
  void resume(int slot);
  std::int64_t clockNanoseconds() const { return output_->clockNanoseconds(); }
  // Renders a loopback output, the streams fed as it goes.
  void render(float* stereo, int frames);

 private:
  int makePairs(Output& on, int slots, std::vector<SourcePair>& made) const;
  // What an open that gave `opened` gives with the slots' pairs made on it; closes `on` on
  // failure.
  int withPairs(Output& on, int opened, int slots);
  int openSilent(std::unique_ptr<Output> next, int slots, bool withoutPulseDriver);
  void attachFeeder();
  // Where each voice goes on from on a new output, in frames; negative for a voice that does
  // not go on (free, fading or ended).
  std::vector<double> placesNow(const VoicePool& voices, std::int64_t now) const;
  // Moves every sound and every voice still playing onto `next`, each voice at its place,
  // pitch, pan, volume, pause and loop; fades under way are cut. The old output is closed
  // here, or handed to `retired` to be closed elsewhere. `buffers` gets the sounds' buffers
  // on `next`. On failure nothing changes.
  int switchTo(PreparedOutput& next, PreparedOutput* retired, const SoundTable& sounds,
               VoicePool& voices, std::vector<unsigned>& buffers);
  // The steps of a switch: `next` given its pairs and every sound's buffer (`buffers`, by the
  // sound's index), freed whole on failure; the current output closed, or handed to
  // `retired`; the voices at `places` started again on the new one.
  int fill(PreparedOutput& next, const SoundTable& sounds, int slots,
           std::vector<unsigned>& buffers) const;
  void leave(PreparedOutput* retired, const SoundTable& sounds);
  void restart(const std::vector<double>& places, std::int64_t now, const SoundTable& sounds,
               const std::vector<unsigned>& buffers, VoicePool& voices);
  int moveTo(std::unique_ptr<Output> next, const SoundTable& sounds, VoicePool& voices,
             std::vector<unsigned>& buffers);
  bool loseDevice(const SoundTable& sounds, VoicePool& voices, std::vector<unsigned>& buffers);
  void startWatch(const SoundTable& sounds);

  std::unique_ptr<Output> output_;
  std::vector<SourcePair> pairs_;  // slot i of the voice pool plays on pairs_[i]
  StreamFeeder feeder_;            // the slots that play streamed sounds
  // Looks for a device while the layer plays silently for want of one.
  std::unique_ptr<DeviceWatch> watch_;
  int sources_ = 0;                       // on every output
  std::int64_t nextConnectionCheck_ = 0;  // steady clock, ns
  bool lost_ = false;
  bool lossNotices_ = true;
};

}  // namespace audio::detail
