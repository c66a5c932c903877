// One connection to speech-dispatcher's socket: non-blocking, with what is still to be written
// and the reply being read kept between calls, so that every wait on the server ends at a
// deadline, or when the worker is woken, and goes on later where it was. The only code that
// touches the socket.
#pragma once

#include <chrono>
#include <string>

#include "speech/speech_address.h"
#include "speech/ssip_text.h"

namespace speech {

using Clock = std::chrono::steady_clock;

class SsipConnection {
 public:
  enum class Opening {
    Connected,       // or on its way, for a TCP address: its failure comes as Closed
    NothingListens,  // no socket, or nothing accepts: a server may be started
    Failed,          // an address that cannot be reached (no such host, no socket left)
  };
  enum class Status {
    Done,       // the reply is complete: see reader()
    Waiting,    // the deadline passed, or the wake-up came: call again to go on
    Closed,     // the server closed the connection, or it broke
    Malformed,  // the server sent what is no reply (see ReplyReader)
  };

  SsipConnection() = default;
  ~SsipConnection();  // close()
  SsipConnection(const SsipConnection&) = delete;
  SsipConnection& operator=(const SsipConnection&) = delete;

  Opening open(const SpeechAddress& address);
  // Whether `address` is on this machine, where a server may be started for it.
  static bool onThisMachine(const SpeechAddress& address);

  // Starts a request: `bytes` to be written, and a new reply to be read.
  void request(std::string bytes);
  // Writes what is left of the request and reads its reply, until it is done, the connection
  // fails, `deadline` passes or `wakeFd` becomes readable (which it does not read).
  Status exchange(int wakeFd, Clock::time_point deadline);
  const ReplyReader& reader() const { return reader_; }
  // Writes `bytes` if the socket takes them at once, without waiting for any reply.
  void sendAndForget(const std::string& bytes);
  void close();

 private:
  Status readReply(int wakeFd, Clock::time_point deadline);
  Status writeRequest(int wakeFd, Clock::time_point deadline);

  int fd_ = -1;
  bool connecting_ = false;  // a TCP connection not made yet
  std::string toWrite_;
  size_t written_ = 0;
  std::string unread_;  // bytes read past the last reply, fewer than one read's buffer
  ReplyReader reader_;
};

}  // namespace speech
