// Where the layer's mix goes, the whole rule in one place: the start of the game and each look
// of the device watch ask it what to try next, and the server's stream asks it which protocol
// to speak. Pure: the callers gather the facts (the environment, what each open gave).
//
// The desktop's sound server first, written to by the layer itself from OpenAL Soft's
// loopback mix: it costs a fraction of OpenAL Soft's own driver for it. One stream, about
// 13 ms ahead of the ear (up to 80 ms for a while after it ran dry), at the server's rate,
// named "Dédale" in the role of a game (stream_names.h), movable; in PipeWire's own protocol
// where PipeWire serves the desktop (a quantum behind the render, at half the cost of
// pipewire-pulse), else libpulse's. OpenAL Soft's default device where no server answers, or
// where the user steered OpenAL Soft (ALSOFT_CONF, or drivers that do not lead to the server:
// see driversLeadToServer), with our short mixing period unless the user set one
// (openal_config.h). Without either, the silent output, and the device watch looks again once
// a second. A server that took the connection and never answered sends the start to the
// silent output at once: OpenAL Soft's drivers, which lead to it too, would wait on it half a
// minute each.
#pragma once

#include "audio/server/pulse_sink.h"

namespace audio::detail {

// An open not tried yet, beside the layer's result codes.
constexpr int NotTried = -1;

struct RouteFacts {
  bool openAlSteered = false;  // the user chose OpenAL Soft's configuration or drivers
  bool laterLook = false;      // a look of the device watch, not the game's start
  int server = NotTried;       // what opening the server's stream gave
  int device = NotTried;       // what opening OpenAL Soft's default device gave
};

enum class RouteStep {
  TryServer,  // open the layer's own stream on the desktop's sound server
  TryDevice,  // open OpenAL Soft's default device
  Take,       // play on the output just opened
  Silent,     // the start goes on with the silent output, and the watch looks for a device
  // The same, with OpenAL Soft's PulseAudio driver left out while it starts: the server that
  // never answered would hold it there.
  SilentWithoutPulseDriver,
  LookAgain,  // the watch found nothing this time: it looks again a second later
};

RouteStep nextRouteStep(const RouteFacts& facts);

enum class ServerProtocol { None, PipeWire, Pulse };

// Which protocol the layer speaks to the desktop's server, from what it is (PulseServerFacts),
// from PULSE_SERVER (null when unset) and from whether the user named the stream for
// libpulse: PipeWire's own only where the server is PipeWire's, PulseAudio's clients are not
// sent to another machine (whose PipeWire is not the one on this machine's own socket), and
// no names of the user's would be lost. Once reached, PipeWire has the last word: a stream it
// refuses (no sink yet, on a server that has just started) is tried again at the watch's next
// look, in PipeWire's protocol again.
ServerProtocol protocolFor(const PulseServerFacts& facts, const char* pulseServer,
                           bool userNamedTheStream);

}  // namespace audio::detail
