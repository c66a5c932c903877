// The audio layer: one system, sounds decoded into memory, and channels that play them with
// volume, constant-power pan, pitch and pause. The only target the rest of the program links
// for sound; its rooms and threads are told in src/audio/README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

// Every layer call returns one of these; 0 is success. describe() gives the text of each. The
// calls are [[nodiscard]]: a caller that drops a result on purpose says why with (void).
enum Result : int {
  Ok = 0,
  ErrInvalidHandle = 1,        // an empty or released sound handle, or a system not created
  ErrInvalidParam = 2,         // a value the call cannot use (NaN, a channel count out of range)
  ErrFileNotFound = 3,         // the sound file cannot be opened
  ErrFileFormat = 4,           // the file is not a sound that can be decoded
  ErrFileTooLarge = 5,         // more than MaxSoundFrames frames
  ErrNoMemory = 6,             // the decoded sound cannot be held
  ErrOutputDevice = 7,         // no output device could be opened, not even the silent one
  ErrOutputContext = 8,        // the mixer could not be set up on the device
  ErrNotInitialised = 9,       // a call that needs init() before it
  ErrAlreadyInitialised = 10,  // init() twice
  ErrMixer = 11,               // the mixer refused an operation (out of sources or buffers)
  ErrUnsupported = 12,         // the mixer lacks a feature this call needs (loopback rendering)
  ErrOutputTimeout = 13,       // the sound server took the connection and never answered
  ResultCount                  // one past the last code: the text table holds this many texts
};

// The text of a result; "Unknown error." for a code outside the table.
const char* describe(int result);

// True when an OpenAL Soft configuration text sets the mixing period (period_size or periods
// in its [general] section); the layer then leaves the user's latency alone.
bool configSetsPeriod(const std::string& configText);

// True when an OpenAL Soft driver list (ALSOFT_DRIVERS, or `drivers` in a configuration) leads
// to the desktop's sound server: empty, or "pulse" first among the drivers it names, and
// "-pulse" nowhere. The layer then writes to the server itself.
bool driversLeadToServer(const std::string& drivers);

// The layer's own version, reported by System::getVersion.
constexpr std::uint32_t LayerVersion = 0x00050000;

// Mode bits of createSound and Sound::setMode.
constexpr int ModeLoopOff = 1;  // play once and stop
constexpr int ModeLoopNormal = 2;
constexpr int ModeLoopBidi = 4;  // played as a normal loop: the mixer has no ping-pong loop
constexpr int Mode2D = 8;        // no effect: every sound is heard without 3D placement

// Longest sound held decoded in memory: 2^25 frames, about 12 minutes at 48 kHz (64 MiB held).
// createSoundFromSamples and files of unknown length refuse more.
constexpr std::int64_t MaxSoundFrames = std::int64_t{1} << 25;

// createSound decodes a longer file as it plays (streamed), with about 320 kB held per play,
// and its length has no bound but the file format's.
constexpr double StreamedSoundSeconds = 30.0;

// Gain of the whole mix a player hears: -4 dB. The default pack at its loudest (both players
// next to walls) sums to about +3.2 dBFS without it, and stays under full scale with it; a
// limiter brings down for a moment whatever a louder pack still sends beyond.
constexpr float MixHeadroom = 0.63f;

// Loudest volume a channel takes: 4, 12 dB above the sound as recorded (the player's volume
// settings go beyond the sounds' own levels).
constexpr float MaxVolume = 4.0f;

// Largest channel count init accepts.
constexpr int MaxVoices = 64;

namespace detail {
class Engine;
}

// A handle to a sound held by the system. An empty handle (default) names no sound.
class Sound {
 public:
  bool empty() const { return engine_ == nullptr; }

  // The sound's default playback frequency in Hz (the file's sample rate).
  [[nodiscard]] int getDefaults(float& frequency) const;
  // Replaces the loop bits: ModeLoopOff makes every play of the sound end at its last frame.
  [[nodiscard]] int setMode(int mode);
  // Frees the sound; channels playing it stop first. The handle is empty afterwards.
  [[nodiscard]] int release();
  // Bytes of samples the layer holds for this sound (its decoded copy and the mixer's).
  [[nodiscard]] int heldBytes(std::size_t& bytes) const;

 private:
  friend class detail::Engine;
  detail::Engine* engine_ = nullptr;
  int index_ = -1;
  std::uint32_t generation_ = 0;
};

// A handle to one play of a sound on one voice. An empty handle (never played), a channel
// whose sound has ended or was stopped, and a stale one (its voice now plays a later sound)
// all report not playing; every call on them succeeds and changes nothing (getFrequency
// gives 0). A stale handle never controls the later sound. The questions (isPlaying,
// timeToEnd, getFrequency) change nothing: between a device's loss and the update() that
// notices it, a sound plays on where the layer's estimate of its place says.
class Channel {
 public:
  [[nodiscard]] int isPlaying(bool& playing) const;  // true while playing or paused
  // Seconds of real time until the sound plays its last frame at the current pitch; 0 when
  // not playing, infinity when paused or looping.
  [[nodiscard]] int timeToEnd(double& seconds) const;
  // Fades the voice out over a few milliseconds; reports not playing from this call on.
  [[nodiscard]] int stop();
  [[nodiscard]] int setPaused(bool paused);  // holds the sound in place, or resumes it where it was
  [[nodiscard]] int setVolume(
      float volume);  // 0 silent .. 1 as recorded .. MaxVolume; below 0 silent
  [[nodiscard]] int setPan(
      float pan);  // -1 left .. +1 right, constant power; beyond +-1 is full left/right
  [[nodiscard]] int getFrequency(float& frequency) const;  // in Hz
  // In Hz, relative to the sound's own rate; 0 or less is clamped to the lowest pitch possible.
  [[nodiscard]] int setFrequency(float frequency);
  // A protected play keeps its voice when every voice is busy and a new play needs one (a
  // level's timer, a sound the game waits on). Each play starts unprotected.
  [[nodiscard]] int setProtected(bool protect);

 private:
  friend class detail::Engine;
  detail::Engine* engine_ = nullptr;
  int voice_ = -1;
  std::uint32_t generation_ = 0;
};

// The audio system: created, initialised with a number of voices, updated, closed, released.
// The destructor closes and releases whatever is still open, so a scope always cleans up.
class System {
 public:
  System();
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // Allocates the system's state; nothing is opened yet.
  [[nodiscard]] int create();
  [[nodiscard]] int getVersion(std::uint32_t& version) const;
  // Opens the output with `voices` voices (1..MaxVoices): the desktop's sound server, else
  // OpenAL Soft's default device, else the silent output (one line on stderr), whose sounds
  // still end in real time, until a device opens; the whole rule is in
  // server/output_route.h. The mix has 4 dB of headroom and a limiter, so that it never clips.
  // Must come before any other use of OpenAL in the process, which reads its configuration once.
  [[nodiscard]] int init(int voices);
  // Opens no device: the mix is rendered on demand by renderLoopback (tests, benchmarks), as
  // it is, or `asHeard`: with the headroom and the limiter that keep a device's mix under
  // full scale.
  [[nodiscard]] int initLoopback(int voices, int sampleRate, bool asHeard = false);
  // Renders `frames` stereo frames (interleaved left, right floats) of a loopback system.
  [[nodiscard]] int renderLoopback(float* stereo, int frames);
  // Finishes stop fades that are due, notices a lost device (the game then goes on in
  // silence, as with no device, and is told so once on stderr) and takes a device that came
  // back (one line on stderr); the only call that moves the voices to another output by
  // itself. Cheap, call it often.
  [[nodiscard]] int update();
  // Moves every sound and playing voice onto a new output of the same kind, each voice at its
  // place, pitch, pan, volume, pause and loop, as the layer does itself when its device is
  // lost or comes back. Loopback and silent outputs only (ErrUnsupported on a device).
  [[nodiscard]] int rebuildOutput();
  // Stops every voice, frees every sound and closes the device.
  [[nodiscard]] int close();
  // Frees the system's state; the object can be created again afterwards.
  [[nodiscard]] int release();

  // Decodes the whole file into memory (mixed down to mono), or streams it when it lasts more
  // than StreamedSoundSeconds; a streamed file found truncated or corrupt as it plays ends that
  // sound there, with one line on stderr. `mode` as in Sound::setMode. Only
  // an ordinary file is read: a folder, a device or a FIFO gives ErrFileFormat, and opening
  // never waits on a FIFO's writer.
  [[nodiscard]] int createSound(const std::string& path, int mode, Sound& sound);
  // Decoded samples already in memory: mono floats -1..+1 at `sampleRate` Hz.
  [[nodiscard]] int createSoundFromSamples(const std::vector<float>& samples, int sampleRate,
                                           int mode, Sound& sound);
  // Starts the sound at once, unpaused, at its default frequency, centred, at full volume, on
  // a free voice; when all are busy, on the unprotected voice with the least time left to play
  // (a loop or a paused voice has no end), the one that started first among equals; ErrMixer
  // when every busy voice is protected. An empty sound gives ErrInvalidHandle and leaves
  // `channel` unchanged.
  [[nodiscard]] int playSound(const Sound& sound, Channel& channel);

  // True from the loss of the device the game played on until update() takes a device again;
  // false on a system that started without any device and plays silently.
  [[nodiscard]] int outputLost(bool& lost) const;
  // Whether update() tells a lost device and its return in a line on stderr, as it does until
  // told otherwise; a program with lines of its own for them turns this off. A device found
  // after a start without any is told either way.
  [[nodiscard]] int setLossNotices(bool on);

  // The output latency the device reports, in seconds (0 on a loopback system).
  [[nodiscard]] int outputLatency(double& seconds) const;
  // The device's mixing rate in Hz.
  [[nodiscard]] int outputRate(int& hz) const;
  // Seconds of real time between two mixes of the output (0 on a loopback system). A
  // channel's position is the one of the last mix, so a sound may end up to this much sooner
  // than its timeToEnd says.
  [[nodiscard]] int mixPeriod(double& seconds) const;

 private:
  std::unique_ptr<detail::Engine> engine_;
};

}  // namespace audio
