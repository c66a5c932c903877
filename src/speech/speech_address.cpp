/*
 * Turns the caller's environment values into one socket address. The text before the first colon
 * picks a Unix socket path or an internet host and port, and parts left out fall back to defaults.
 * The result is built in a local copy, so a refusal leaves the caller's address untouched.
 */
#include "speech/speech_address.h"

#include <cstdlib>

namespace speech {

namespace {

constexpr const char* UnixMethod = "unix_socket";
constexpr const char* InetMethod = "inet_socket";
constexpr const char* SocketInRuntimeDir = "/speech-dispatcher/speechd.sock";
constexpr int MaxPort = 65535;

// An empty value counts as unset, so the next folder is tried.
bool set(const char* value) { return value != nullptr && *value != '\0'; }

std::string defaultSocket(const AddressVariables& v) {
  if (set(v.runtimeDir)) return std::string(v.runtimeDir) + SocketInRuntimeDir;
  if (set(v.cacheHome)) return std::string(v.cacheHome) + SocketInRuntimeDir;
  return std::string(set(v.home) ? v.home : "") + "/.cache" + SocketInRuntimeDir;
}

bool readPort(const std::string& text, int& port) {
  if (text.empty()) return true;  // the default port
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Trailing characters, as in "6560x", are refused; an overflowing number comes back as LONG_MAX
  // or LONG_MIN and fails the range test.
  if (*end != '\0' || value <= 0 || value > MaxPort) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

bool findSpeechAddress(const AddressVariables& variables, SpeechAddress& address) {
  SpeechAddress found;
  if (variables.speechdAddress == nullptr) {
    found.path = defaultSocket(variables);
    address = found;
    return true;
  }
  const std::string text = variables.speechdAddress;
  const size_t colon = text.find(':');
  // Without a colon, npos makes the whole text the method: "unix_socket" alone gives the default
  // socket.
  const std::string method = text.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  if (method.empty() || method == UnixMethod) {
    // The path is all the rest: a colon may be part of it.
    found.path = rest.empty() ? defaultSocket(variables) : rest;
  } else if (method == InetMethod) {
    found.kind = SpeechAddress::Kind::InetSocket;
    const size_t portColon = rest.find(':');
    found.host = rest.substr(0, portColon);
    // "inet_socket::7000" keeps the default host with port 7000.
    if (found.host.empty()) found.host = DefaultSpeechHost;
    if (portColon != std::string::npos && !readPort(rest.substr(portColon + 1), found.port)) {
      return false;
    }
  } else {
    return false;
  }
  address = found;
  return true;
}

}  // namespace speech
