// How OpenAL Soft is configured when the layer opens a device: our short mixing period unless
// the user chose one, and the drivers' own complaints kept off the player's screen.
#pragma once

#include <string>

namespace audio::detail {

// Points ALSOFT_CONF at a low-latency configuration of our own for as long as it lives, unless
// the user already chose one or set the period in their own files.
class LowLatencyOverride {
 public:
  LowLatencyOverride();
  ~LowLatencyOverride();
  LowLatencyOverride(const LowLatencyOverride&) = delete;
  LowLatencyOverride& operator=(const LowLatencyOverride&) = delete;

 private:
  std::string path_;
};

// Names the game's stream for the desktop's volume control: "Dédale", in the role of a game.
// OpenAL Soft gives PulseAudio (and PipeWire's server for it) no such names, but PulseAudio's
// client library takes them from the environment when it connects. A user who set those
// variables keeps their own. Call it before any thread starts: it sets the environment.
void nameStreamForTheMixer();

// Turns OpenAL Soft's own log off for the rest of the process, unless the user set its level:
// a device lost while the game runs makes its drivers print errors from their own threads,
// where no QuietStderr can reach, and the layer already says in one line what happened.
// OpenAL Soft reads the level once, at its first device: call this before.
void quietOpenAlLog();

// Sends stderr to /dev/null while it lives: the sound drivers print their own complaints while
// the device is looked for, and a player with a screen reader should hear one line, not ten.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace audio::detail
