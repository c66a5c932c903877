#include "speech/speaker.h"

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace speech {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* ConnectionName = "main";

int spdPriority(Priority priority) {
  switch (priority) {
    case Priority::Important:
      return SpdImportant;
    case Priority::Message:
      return SpdMessage;
    case Priority::Text:
      break;
  }
  return SpdText;
}

}  // namespace

struct Speaker::Shared {
  // Set before the worker starts and only read after.
  SpeechdFunctions functions;
  std::string clientName;
  std::string language;

  std::mutex lock;
  std::condition_variable wake;  // a message came, or the stop
  std::condition_variable ended;
  SpeechQueue queue;                // guarded by lock
  bool stopping = false;            // guarded by lock
  bool workerEnded = false;         // guarded by lock
  bool failed = false;              // guarded by lock: no server, or lost; messages are dropped
  Problem problem = Problem::None;  // guarded by lock: a failure not yet taken
  bool problemTaken = false;        // guarded by lock
  bool inRequest = false;           // guarded by lock: the worker waits on the server
  Clock::time_point requestStart;   // guarded by lock
  Clock::duration requestLimit{};   // guarded by lock

  void fail(Problem why) {
    std::lock_guard<std::mutex> guard(lock);
    failed = true;
    if (problem == Problem::None) problem = why;
  }
  void beginRequest(Clock::duration limit) {
    std::lock_guard<std::mutex> guard(lock);
    inRequest = true;
    requestStart = Clock::now();
    requestLimit = limit;
  }
  void endRequest() {
    std::lock_guard<std::mutex> guard(lock);
    inRequest = false;
  }
};

void Speaker::runWorker(std::shared_ptr<Shared> shared) {
  // A write to a server that has gone raises SIGPIPE in the writing thread; blocked here, the
  // write fails instead and the game plays on.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  const SpeechdFunctions& spd = shared->functions;
  shared->beginRequest(ConnectWait);
  char* error = nullptr;
  SpdConnection* connection = spd.open2(shared->clientName.c_str(), ConnectionName, nullptr,
                                        SpdModeSingle, nullptr, SpdAutospawn, &error);
  std::free(error);  // its text is long and in English; the caller says it in a word
  if (connection != nullptr) spd.setLanguage(connection, shared->language.c_str());
  shared->endRequest();
  if (connection == nullptr) shared->fail(Problem::NoServer);

  while (connection != nullptr) {
    SpeechMessage message;
    {
      std::unique_lock<std::mutex> guard(shared->lock);
      shared->wake.wait(guard, [&] { return shared->stopping || !shared->queue.empty(); });
      if (!shared->queue.pop(message)) break;  // stopping, with everything sent
      shared->inRequest = true;
      shared->requestStart = Clock::now();
      shared->requestLimit = AnswerWait;
    }
    const int id = spd.say(connection, spdPriority(message.priority), message.text.c_str());
    shared->endRequest();
    if (id < 0) {
      shared->fail(Problem::Lost);
      break;
    }
  }
  if (connection != nullptr) spd.close(connection);
  std::lock_guard<std::mutex> guard(shared->lock);
  shared->workerEnded = true;
  shared->ended.notify_all();
}

Speaker::~Speaker() { finish(); }

Problem Speaker::start(const std::string& clientName, const std::string& language,
                       const char* library) {
  if (started()) return Problem::None;
  auto shared = std::make_shared<Shared>();
  if (!loadSpeechd(library, shared->functions)) return Problem::NoLibrary;
  shared->clientName = clientName;
  shared->language = language;
  shared_ = shared;
  worker_ = std::thread(runWorker, shared);
  return Problem::None;
}

void Speaker::say(Priority priority, std::string text) {
  if (!started()) return;
  std::lock_guard<std::mutex> guard(shared_->lock);
  if (shared_->failed || shared_->stopping) return;
  shared_->queue.push({priority, std::move(text)});
  shared_->wake.notify_one();
}

Problem Speaker::takeProblem() {
  if (!started()) return Problem::None;
  std::lock_guard<std::mutex> guard(shared_->lock);
  if (shared_->problemTaken) return Problem::None;
  Problem problem = shared_->problem;
  if (problem == Problem::None && shared_->inRequest &&
      Clock::now() - shared_->requestStart > shared_->requestLimit) {
    problem = Problem::NotAnswering;
  }
  if (problem != Problem::None) shared_->problemTaken = true;
  return problem;
}

void Speaker::finish(std::chrono::milliseconds wait) {
  if (!started()) return;
  bool ended = false;
  {
    std::unique_lock<std::mutex> guard(shared_->lock);
    shared_->stopping = true;
    shared_->wake.notify_one();
    ended = shared_->ended.wait_for(guard, wait, [this] { return shared_->workerEnded; });
  }
  if (ended) {
    worker_.join();
  } else {
    worker_.detach();  // it holds its own share of the state
  }
  shared_.reset();
}

}  // namespace speech
