// The game's own voice: a connection to the player's speech-dispatcher, driven by a worker
// thread of its own, so that saying something never waits on the server, however slow,
// stopped, gone or broken it is. The game speaks the server's protocol itself, every read
// bounded in size and time: no server can end the game, hold it up, or make it grow. Failures
// come back as codes for the caller to tell; nothing is printed here.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "speech/speech_queue.h"

namespace speech {

enum class Problem {
  None,
  NoServer,      // no server could be reached, nor started
  NotAnswering,  // the server has not answered a request in time (a stopped server), or
                 // answered with what is no reply
  Lost,          // the server went away after it had been reached, or refused a message
};

// Longest a request may wait for the server's answer before the server counts as not answering
// (the wait goes on: a stopped server that comes back is heard again); the first connection
// may start the server, which takes longer.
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

  // Starts the worker, which connects to the server that SPEECHD_ADDRESS, or else the
  // player's default socket, names (starting the player's own server when none runs, as screen
  // readers do) and asks for `language` ("fr"). Returns at once: None with the connection on
  // its way, or NoServer when not even the worker could start; a failure to connect comes
  // later from takeProblem().
  Problem start(const std::string& clientName, const std::string& language);
  bool started() const { return shared_ != nullptr; }

  // Queues `text` for the server and returns at once: the worker never holds the queue's lock
  // while it waits on the server. Does nothing when not started, or once speech has failed.
  void say(Priority priority, std::string text);

  // The first problem not taken yet; None when there is none. A speaker gives at most one
  // problem in its life, so that a failing server costs the player one line.
  Problem takeProblem();

  // Lets the worker send what is queued, close and end, waiting at most `wait`: every wait of
  // the worker on the server ends by then.
  void finish(std::chrono::milliseconds wait = FinishWait);

 private:
  struct Shared;
  class Worker;
  static void runWorker(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;  // also held by the worker, which may outlive the speaker
  std::thread worker_;
};

}  // namespace speech
