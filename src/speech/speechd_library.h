// speech-dispatcher's client library (libspeechd.so.2, Debian package libspeechd2), loaded
// with dlopen when speech is asked for: the game builds and runs without it. Only the few
// functions the speaker uses are declared, from the library's documented C API.
#pragma once

namespace speech {

constexpr const char* SpeechdLibraryName = "libspeechd.so.2";

// SSIP's message priorities, with the values of the C API's SPDPriority.
enum SpdPriority {
  SpdImportant = 1,  // never interrupted; cancels what another priority is saying
  SpdMessage = 2,    // queued behind important and message; cancels text
  SpdText = 3,       // the newest text interrupts an older one
};

// SPDConnectionMode: one thread, replies read synchronously, no callbacks.
constexpr int SpdModeSingle = 0;
constexpr int SpdAutospawn = 1;  // start the user's server when none runs, as screen readers do

struct SpdConnection;  // opaque to its users

struct SpeechdFunctions {
  // spd_open2(client, connection, user, mode, address, autospawn, error): a null address takes
  // the default one, which SPEECHD_ADDRESS overrides; the error text is freed with free().
  SpdConnection* (*open2)(const char*, const char*, const char*, int, const void*, int,
                          char**) = nullptr;
  int (*say)(SpdConnection*, int, const char*) = nullptr;  // a message id, or -1
  int (*setLanguage)(SpdConnection*, const char*) = nullptr;
  void (*close)(SpdConnection*) = nullptr;
};

// Loads `libraryName` and looks up the functions; false when the file or any of them is
// missing. The library stays loaded for the life of the process: it brings GLib, which is not
// made to be unloaded, and a worker cut off at exit may still be inside it.
bool loadSpeechd(const char* libraryName, SpeechdFunctions& functions);

}  // namespace speech
