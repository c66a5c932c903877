// The game's own voice: a connection to the player's speech-dispatcher, driven by a worker
// thread of its own, so that saying something never waits on the server, however slow, stopped
// or gone it is. Failures come back as codes for the caller to tell; nothing is printed here.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "speech/speech_queue.h"
#include "speech/speechd_library.h"

namespace speech {

enum class Problem {
  None,
  NoLibrary,     // libspeechd.so.2 could not be loaded
  NoServer,      // no server could be reached, nor started
  NotAnswering,  // the server has not answered a request in time (a stopped server)
  Lost,          // the server went away after it had been reached
};

// Longest a request may wait for the server's answer before the server counts as not answering;
// the first connection may start the server, which takes longer.
constexpr std::chrono::milliseconds AnswerWait{2000};
constexpr std::chrono::milliseconds ConnectWait{5000};
// Longest the end of the game waits for the last messages to reach the server.
constexpr std::chrono::milliseconds FinishWait{500};

class Speaker {
 public:
  Speaker() = default;
  ~Speaker();  // finish()
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Loads `library` and starts the worker, which connects to the server that SPEECHD_ADDRESS,
  // or else the player's default address, names (starting the player's own server when none
  // runs, as screen readers do) and asks for `language` ("fr"). Returns at once: NoLibrary, or
  // None with the connection on its way; a failure to connect comes later from takeProblem().
  Problem start(const std::string& clientName, const std::string& language,
                const char* library = SpeechdLibraryName);
  bool started() const { return shared_ != nullptr; }

  // Queues `text` for the server and returns at once: the worker never holds the queue's lock
  // while it waits on the server. Does nothing when not started, or once speech has failed.
  void say(Priority priority, std::string text);

  // The first problem not taken yet; None when there is none. A speaker gives at most one
  // problem in its life, so that a failing server costs the player one line.
  Problem takeProblem();

  // Lets the worker send what is queued, close and end, waiting at most `wait`. A worker still
  // blocked on the server after that is left to end with the process.
  void finish(std::chrono::milliseconds wait = FinishWait);

 private:
  struct Shared;
  static void runWorker(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;  // also held by the worker, which may outlive the speaker
  std::thread worker_;
};

}  // namespace speech
