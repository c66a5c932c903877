// How OpenAL Soft is configured when the layer opens a device: our short mixing period unless
// the user chose one, and the drivers' own complaints kept off the player's screen.
#pragma once

#include <string>

#include "audio/server/stream_names.h"

namespace audio::detail {

// Why `path` cannot serve as OpenAL Soft's configuration ("n'est pas un fichier ordinaire",
// "introuvable", "illisible (...)", "est trop grand (...)"), or "" when it can. Reads nothing
// and never blocks, whatever the path names.
std::string configFileProblem(const std::string& path);

// Points ALSOFT_CONF at a low-latency configuration of our own for as long as it lives, unless
// the user already chose one or set the period in their own files. A chosen ALSOFT_CONF that
// names no ordinary readable file of a bounded size costs one line on stderr and is replaced
// by the game's own configuration.
class LowLatencyOverride {
 public:
  LowLatencyOverride();
  ~LowLatencyOverride();
  LowLatencyOverride(const LowLatencyOverride&) = delete;
  LowLatencyOverride& operator=(const LowLatencyOverride&) = delete;

 private:
  std::string path_;
};

// Leaves OpenAL Soft's own PulseAudio driver out of the drivers it starts, for as long as it
// lives (ALSOFT_DRIVERS, the user's value given back after). OpenAL Soft starts its drivers
// once, at its first device, and that driver's start connects to the server: a server that
// took the connection and never answers would hold it there half a minute. Sets the
// environment: only on the game's thread, before the layer's own threads start.
class PulseDriverLeftOut {
 public:
  PulseDriverLeftOut();
  ~PulseDriverLeftOut();
  PulseDriverLeftOut(const PulseDriverLeftOut&) = delete;
  PulseDriverLeftOut& operator=(const PulseDriverLeftOut&) = delete;

 private:
  bool userSet_ = false;
  std::string userValue_;
};

// Leaves OpenAL Soft's own drivers for the desktop's sound servers, PulseAudio's and
// PipeWire's, out of the drivers it starts, for as long as it lives, unless the user named the
// drivers (ALSOFT_DRIVERS, or `drivers` in their alsoft.conf files): for a process whose mix
// the layer writes to the server itself. The PipeWire driver's start makes a context with
// PipeWire's real-time module, whose call to the system bus has no time limit, and the
// PulseAudio driver's connects to the server: a bus or a server that never answers would hold
// the game there. ALSA's driver, which leads to either server too, stays. Sets the
// environment: only on the game's thread, before the layer's own threads start.
class ServerDriversLeftOut {
 public:
  ServerDriversLeftOut();
  ~ServerDriversLeftOut();
  ServerDriversLeftOut(const ServerDriversLeftOut&) = delete;
  ServerDriversLeftOut& operator=(const ServerDriversLeftOut&) = delete;
  // False where the user named the drivers, which stay theirs.
  bool leftOut() const { return set_; }

 private:
  bool set_ = false;
};

// False where the user steered OpenAL Soft, which the route then leaves its drivers to
// (server/output_route.h): ALSOFT_CONF names a configuration, or ALSOFT_DRIVERS (else the
// `drivers` of the user's alsoft.conf files) names another driver than "pulse" first or leaves
// "pulse" out. Reads the environment and those files.
bool serverRouteChosen();

// Turns OpenAL Soft's own log off for the rest of the process, unless the user set its level:
// a device lost while the game runs, or looked for where there is none, makes it print errors
// from its own threads, and the layer already says in one line what happened. libpipewire's
// too where no PipeWire runs, which OpenAL Soft's PipeWire driver would make print at its start
// (see pipewire_sink.h). OpenAL Soft reads the level once, at its first device, whichever kind:
// call this before.
void quietOpenAlLog();

// Loads ALSA's library, kept for the process, and turns its error lines off, before a device
// is opened: a look for a device through ALSA where there is none prints several of them, from
// the thread that looks, and OpenAL Soft's mixing thread would print more on a lost device.
// Nothing else is touched: stderr stays the game's own for every other thread. Does nothing on
// a machine without ALSA.
void quietAlsa();

}  // namespace audio::detail
