#include "speech/speaker.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include "speech/server_spawn.h"
#include "speech/speech_address.h"
#include "speech/ssip_connection.h"
#include "speech/ssip_text.h"
#include "speech/starting_environment.h"

namespace speech {

namespace {

constexpr const char* ConnectionName = "main";
constexpr std::chrono::milliseconds SpawnPollStep{20};     // while the spawn command runs
constexpr std::chrono::milliseconds ConnectRetryStep{50};  // while a started server comes up
// Past the finish's wait: what the worker may still take to see it and close.
constexpr std::chrono::milliseconds FinishMargin{100};
constexpr Clock::time_point Never = Clock::time_point::max();

const char* ssipPriority(Priority priority) {
  switch (priority) {
    case Priority::Important:
      return "important";
    case Priority::Message:
      return "message";
    case Priority::Text:
      break;
  }
  return "text";
}

const char* variable(const char* name) { return std::getenv(name); }

// Who the server's client list says the connection is: the player's login name, as the
// environment gives it (no user database lookup, which may hang on a network), or the number.
std::string userName() {
  for (const char* name : {"USER", "LOGNAME"}) {
    const char* value = variable(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return std::to_string(getuid());
}

}  // namespace

struct Speaker::Shared {
  ~Shared() {
    if (wakeRead >= 0) close(wakeRead);
    if (wakeWrite >= 0) close(wakeWrite);
  }

  // Set before the worker starts and only read after.
  std::string clientName;
  std::string language;
  int wakeRead = -1;  // a byte here ends the worker's wait on the server: the game is ending
  int wakeWrite = -1;

  std::mutex lock;
  std::condition_variable wake;  // a message came, or the stop
  std::condition_variable ended;
  SpeechQueue queue;                // guarded by lock
  bool stopping = false;            // guarded by lock
  Clock::time_point finishBy;       // guarded by lock: once stopping, the worker ends by then
  bool workerEnded = false;         // guarded by lock
  bool failed = false;              // guarded by lock: no server, or lost; messages are dropped
  Problem problem = Problem::None;  // guarded by lock: a failure not yet taken
  bool problemTaken = false;        // guarded by lock

  void report(Problem why) {
    std::lock_guard<std::mutex> guard(lock);
    if (problem == Problem::None) problem = why;
  }
  void fail(Problem why) {
    std::lock_guard<std::mutex> guard(lock);
    failed = true;
    if (problem == Problem::None) problem = why;
  }
  // The end of the game's wait, once it has begun; Never before.
  Clock::time_point endBy() {
    std::lock_guard<std::mutex> guard(lock);
    return stopping ? finishBy : Never;
  }
  void drainWake() const {
    char bytes[16];
    while (read(wakeRead, bytes, sizeof bytes) > 0) {
    }
  }
};

// The worker's side of the conversation with the server.
class Speaker::Worker {
 public:
  explicit Worker(Shared& shared) : shared_(shared) {}

  bool connect();
  bool speak(const SpeechMessage& message);
  void quit() {
    connection_.sendAndForget(ssipCommand("QUIT"));
    connection_.close();
  }

 private:
  enum class Outcome { Accepted, Refused, Failed };
  bool reach(const SpeechAddress& address, Clock::time_point deadline);
  // Waits, for the spawn command or a socket, until `deadline`; false once the game ends.
  bool pause(Clock::duration step, Clock::time_point deadline);
  Outcome ask(const std::string& bytes, Clock::duration patience);
  // A server that refuses a message's priority, its start or its data can no longer be
  // relied on to say anything: speech ends there. False.
  bool refused(Outcome outcome) {
    if (outcome == Outcome::Refused) shared_.fail(Problem::Lost);
    return false;
  }

  Shared& shared_;
  SsipConnection connection_;
  bool answered_ = false;  // the server has answered once: a loss from now on is Lost
  bool prioritySet_ = false;
  Priority priority_ = Priority::Text;
};

bool Speaker::Worker::pause(Clock::duration step, Clock::time_point deadline) {
  const Clock::time_point until = std::min({Clock::now() + step, deadline, shared_.endBy()});
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  pollfd wake{shared_.wakeRead, POLLIN, 0};
  if (left.count() > 0) poll(&wake, 1, static_cast<int>(left.count()));
  shared_.drainWake();
  return Clock::now() < shared_.endBy();
}

bool Speaker::Worker::reach(const SpeechAddress& address, Clock::time_point deadline) {
  SsipConnection::Opening opening = connection_.open(address);
  if (opening != SsipConnection::Opening::NothingListens ||
      !SsipConnection::onThisMachine(address)) {
    return opening == SsipConnection::Opening::Connected;
  }
  const char* command = variable("SPEECHD_CMD");
  ServerSpawn spawn;
  if (!spawn.start(command != nullptr ? command : DefaultServerCommand, address,
                   startingEnvironment())) {
    return false;
  }
  ServerSpawn::State state = spawn.state();
  while (state == ServerSpawn::State::Running && Clock::now() < deadline) {
    if (!pause(SpawnPollStep, deadline)) return false;
    state = spawn.state();
  }
  // A server that says it started may still be making its socket; after a refusal, or a
  // command still running, one more try.
  for (;;) {
    opening = connection_.open(address);
    if (opening != SsipConnection::Opening::NothingListens ||
        state != ServerSpawn::State::Started || Clock::now() >= deadline) {
      return opening == SsipConnection::Opening::Connected;
    }
    if (!pause(ConnectRetryStep, deadline)) return false;
  }
}

bool Speaker::Worker::connect() {
  const auto deadline = Clock::now() + ConnectWait;
  AddressVariables variables;
  variables.speechdAddress = variable("SPEECHD_ADDRESS");
  variables.runtimeDir = variable("XDG_RUNTIME_DIR");
  variables.cacheHome = variable("XDG_CACHE_HOME");
  variables.home = variable("HOME");
  SpeechAddress address;
  if (!findSpeechAddress(variables, address) || !reach(address, deadline)) {
    shared_.fail(Problem::NoServer);
    return false;
  }
  const std::string name = ssipClientName(userName(), shared_.clientName, ConnectionName);
  const auto left = std::max<Clock::duration>(deadline - Clock::now(), AnswerWait);
  if (ask(ssipCommand("SET SELF CLIENT_NAME " + name), left) == Outcome::Failed) return false;
  // A language the server does not have leaves its own: the game speaks all the same.
  return ask(ssipCommand("SET SELF LANGUAGE " + ssipWord(shared_.language)), AnswerWait) !=
         Outcome::Failed;
}

bool Speaker::Worker::speak(const SpeechMessage& message) {
  if (!prioritySet_ || priority_ != message.priority) {
    const Outcome set =
        ask(ssipCommand(std::string("SET SELF PRIORITY ") + ssipPriority(message.priority)),
            AnswerWait);
    if (set != Outcome::Accepted) return refused(set);
    prioritySet_ = true;
    priority_ = message.priority;
  }
  Outcome outcome = ask(ssipCommand("SPEAK"), AnswerWait);
  if (outcome == Outcome::Accepted) outcome = ask(ssipData(message.text), AnswerWait);
  return outcome == Outcome::Accepted || refused(outcome);
}

Speaker::Worker::Outcome Speaker::Worker::ask(const std::string& bytes, Clock::duration patience) {
  connection_.request(bytes);
  const auto tellAt = Clock::now() + patience;
  bool told = false;
  for (;;) {
    const auto deadline = std::min(told ? Never : tellAt, shared_.endBy());
    switch (connection_.exchange(shared_.wakeRead, deadline)) {
      case SsipConnection::Status::Done:
        answered_ = true;
        return connection_.reader().accepted() ? Outcome::Accepted : Outcome::Refused;
      case SsipConnection::Status::Closed:
        shared_.fail(answered_ ? Problem::Lost : Problem::NoServer);
        return Outcome::Failed;
      case SsipConnection::Status::Malformed:
        shared_.fail(Problem::NotAnswering);
        return Outcome::Failed;
      case SsipConnection::Status::Waiting:
        break;
    }
    shared_.drainWake();
    const auto now = Clock::now();
    if (!told && now >= tellAt) {
      shared_.report(Problem::NotAnswering);
      told = true;
    }
    if (now >= shared_.endBy()) return Outcome::Failed;  // the game ends
  }
}

void Speaker::runWorker(std::shared_ptr<Shared> shared) {
  // No signal for this thread: a write to a server that has gone fails instead of raising
  // SIGPIPE, and the game's own handlers (the terminal's, job control) run on its threads.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);

  {
    Worker worker(*shared);
    bool connected = worker.connect();
    while (connected) {
      SpeechMessage message;
      {
        std::unique_lock<std::mutex> guard(shared->lock);
        shared->wake.wait(guard, [&] { return shared->stopping || !shared->queue.empty(); });
        if (!shared->queue.pop(message)) break;  // stopping, with everything sent
      }
      connected = worker.speak(message);
    }
    worker.quit();
  }
  std::lock_guard<std::mutex> guard(shared->lock);
  shared->workerEnded = true;
  shared->ended.notify_all();
}

Speaker::~Speaker() { finish(); }

Problem Speaker::start(const std::string& clientName, const std::string& language) {
  if (started()) return Problem::None;
  auto shared = std::make_shared<Shared>();
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return Problem::NoServer;
  shared->wakeRead = wake[0];
  shared->wakeWrite = wake[1];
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
  if (shared_->problemTaken || shared_->problem == Problem::None) return Problem::None;
  shared_->problemTaken = true;
  return shared_->problem;
}

void Speaker::finish(std::chrono::milliseconds wait) {
  if (!started()) return;
  bool ended = false;
  {
    std::unique_lock<std::mutex> guard(shared_->lock);
    shared_->stopping = true;
    shared_->finishBy = Clock::now() + wait;
    shared_->wake.notify_one();
    const char stop = 1;
    if (write(shared_->wakeWrite, &stop, 1) < 0) {
      // Full: a byte is already there to wake the worker.
    }
    ended = shared_->ended.wait_for(guard, wait + FinishMargin,
                                    [this] { return shared_->workerEnded; });
  }
  if (ended) {
    worker_.join();
  } else {
    worker_.detach();  // in a host name's lookup, or the spawn: it holds its own share
  }
  shared_.reset();
}

}  // namespace speech
