// Where the player's speech-dispatcher listens, found as its client library finds it:
// SPEECHD_ADDRESS ("unix_socket:PATH" or "inet_socket:HOST:PORT"), or else the socket in the
// player's runtime folder. Pure logic: the caller hands in the variables.
#pragma once

#include <string>

namespace speech {

constexpr int DefaultSpeechPort = 6560;  // speech-dispatcher's TCP port
constexpr const char* DefaultSpeechHost = "127.0.0.1";

struct SpeechAddress {
  enum class Kind { UnixSocket, InetSocket };
  Kind kind = Kind::UnixSocket;
  std::string path;  // UnixSocket
  std::string host;  // InetSocket: a name or a numeric address
  int port = DefaultSpeechPort;
};

// What the address reads from: the values of SPEECHD_ADDRESS, XDG_RUNTIME_DIR,
// XDG_CACHE_HOME and HOME, null when unset.
struct AddressVariables {
  const char* speechdAddress = nullptr;
  const char* runtimeDir = nullptr;
  const char* cacheHome = nullptr;
  const char* home = nullptr;
};

// False when SPEECHD_ADDRESS names a method the game cannot speak (only the two above), or
// a port that is no number. Without a runtime folder the socket is looked for in the cache
// folder, as GLib's runtime folder falls back.
bool findSpeechAddress(const AddressVariables& variables, SpeechAddress& address);

}  // namespace speech
