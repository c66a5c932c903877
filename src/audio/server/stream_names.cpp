#include "audio/server/stream_names.h"

#include <stdlib.h>

#include <cstring>

namespace audio::detail {

namespace {

// PulseAudio's client library merges PULSE_PROP into what the program names, and lets
// PULSE_PROP_OVERRIDE replace it: OpenAL Soft names the client after the program file.
constexpr const char* StreamProperties = "application.name='Dédale' media.role=game";

}  // namespace

void nameStreamForTheMixer() {
  if (getenv("PULSE_PROP") != nullptr || getenv("PULSE_PROP_OVERRIDE") != nullptr) return;
  setenv("PULSE_PROP_OVERRIDE", StreamProperties, 1);
}

bool userNamedTheStream() {
  const char* override = getenv("PULSE_PROP_OVERRIDE");
  return getenv("PULSE_PROP") != nullptr ||
         (override != nullptr && std::strcmp(override, StreamProperties) != 0);
}

}  // namespace audio::detail
