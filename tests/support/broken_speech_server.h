// A speech server that misbehaves, each in one of the ways a broken or hostile one can: a
// process of its own, forked from the test and doing nothing but system calls, on a Unix socket
// in a temporary folder. It serves one client after another.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

enum class Misbehaviour {
  NoCode,          // answers each request with a line that holds no numeric code
  EndlessLine,     // sends bytes without end, never a line break
  EndlessReply,    // sends reply lines that announce more ("208-"), without end
  Silent,          // accepts, reads everything, never answers
  ClosesMidReply,  // answers as speech-dispatcher would up to a message's data, then sends
                   // the first line of that reply and closes
  Refuses,         // answers every request with an error code
};

const char* nameOf(Misbehaviour misbehaviour);

class BrokenSpeechServer {
 public:
  explicit BrokenSpeechServer(Misbehaviour misbehaviour) : misbehaviour_(misbehaviour) {}
  ~BrokenSpeechServer();  // ends it
  BrokenSpeechServer(const BrokenSpeechServer&) = delete;
  BrokenSpeechServer& operator=(const BrokenSpeechServer&) = delete;

  // Listens, then forks the server; false when the socket could not be made.
  bool start();
  std::string address() const { return "unix_socket:" + dir_.file("speechd.sock"); }
  // The variables a client needs: the address, and no way to start another server.
  std::vector<std::pair<std::string, std::string>> clientEnvironment() const;

 private:
  Misbehaviour misbehaviour_;
  TempDir dir_;
  pid_t pid_ = -1;
};

}  // namespace testing_support
