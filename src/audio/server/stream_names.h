// The names the desktop's volume control shows for the game's stream, as PulseAudio's client
// library takes them from the environment.
#pragma once

namespace audio::detail {

// Names the game's stream for the desktop's volume control: "Dédale", in the role of a game.
// OpenAL Soft gives PulseAudio (and PipeWire's server for it) no such names, but PulseAudio's
// client library takes them from the environment when it connects. A user who set those
// variables keeps their own. Call it before any thread starts: it sets the environment.
void nameStreamForTheMixer();
// Whether the user named the stream for PulseAudio's client library themselves (PULSE_PROP or
// PULSE_PROP_OVERRIDE other than the layer's own): names that only libpulse reads.
bool userNamedTheStream();

}  // namespace audio::detail
