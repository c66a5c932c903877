#include "support/speech_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/process_tools.h"

extern char** environ;

namespace testing_support {

namespace {

constexpr const char* ServerProgram = "/usr/bin/speech-dispatcher";
constexpr const char* GenericModule = "/usr/lib/speech-dispatcher-modules/sd_generic";
// received() depends on this level; the configuration text in start() repeats it as a literal 5,
// so change both together.
constexpr const char* LogLevel = "5";  // the level that logs the data of every message
constexpr const char* QueuedMark = "Queueing message |";
constexpr const char* PriorityMark = "| with priority ";
constexpr auto PollStep = std::chrono::milliseconds(20);

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The body runs before the members are destroyed, so the server has ended before dir_ goes.
SpeechServer::~SpeechServer() { kill(); }

bool SpeechServer::installed(std::string& why) {
  if (access(ServerProgram, X_OK) != 0 || access(GenericModule, X_OK) != 0) {
    why =
        "no speech-dispatcher on this machine (Debian package speech-dispatcher; "
        "scripts/install-deps test installs it)";
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> SpeechServer::clientEnvironment() const {
  // A client that cannot reach this server must not start the machine's own in its place.
  return {{"SPEECHD_ADDRESS", address()}, {"SPEECHD_CMD", "/bin/false"}};
}

void SpeechServer::writeConfiguration(double bytesPerSecond) const {
  // The module "says" a message by appending it to a file: no sound, and it takes a moment as
  // a voice would. The audio output it is handed is ALSA's null device.
  dir_.write("conf/speechd.conf",
             "LogLevel 5\n"
             "AddModule \"silent\" \"sd_generic\" \"silent.conf\"\n"
             "DefaultModule silent\n"
             "DefaultLanguage \"fr\"\n"
             "AudioOutputMethod \"alsa\"\n"
             "AudioALSADevice \"null\"\n");
  const std::string spokenFile = dir_.file("spoken.txt");
  // The module is a shell line: with a rate, it stamps the start, waits as long as the text
  // takes to say, and stamps the end; a message cut short kills it before its end stamp.
  const std::string synth =
      bytesPerSecond > 0
          ? "D=\\'$DATA\\'; printf 'S %s %s\\\\n' \\\"$(date +%s.%N)\\\" \\\"$D\\\" >> " +
                spokenFile + "; sleep $(printf %s \\\"$D\\\" | wc -c | awk '{print $1 / " +
                std::to_string(bytesPerSecond) +
                "}'); printf 'E %s\\\\n' \\\"$(date +%s.%N)\\\" >> " + spokenFile
          : "printf '%s\\\\n' \\'$DATA\\' >> " + spokenFile;
  dir_.write("conf/modules/silent.conf", "GenericExecuteSynth \"" + synth +
                                             "\"\n"
                                             "GenericLanguage \"fr\" \"fr\" \"utf-8\"\n"
                                             "AddVoice \"fr\" \"MALE1\" \"fr\"\n");
  dir_.write("log/.keep", "");
  dir_.write("run/.keep", "");
}

std::vector<std::string> SpeechServer::ownArguments() const {
  return {"--log-level",  LogLevel,
          "--log-dir",    dir_.file("log"),
          "--config-dir", dir_.file("conf"),
          "--pid-file",   dir_.file("speechd.pid"),
          "--timeout",    "0"};
}

std::vector<std::string> SpeechServer::ownEnvironment() const {
  return {"HOME=" + dir_.path(), "XDG_RUNTIME_DIR=" + dir_.file("run")};
}

bool SpeechServer::start(double patienceSeconds, double bytesPerSecond) {
  if (pid_ > 0 || dir_.path().empty()) return false;
  writeConfiguration(bytesPerSecond);
  std::vector<std::string> args{ServerProgram, "--run-single"};
  for (const std::string& arg : ownArguments()) args.push_back(arg);
  for (const char* arg : {"--communication-method", "unix_socket", "--socket-path"}) {
    args.push_back(arg);
  }
  args.push_back(dir_.file("speechd.sock"));
  pid_ = startServer(std::move(args), environmentWith(ownEnvironment()),
                     {dir_.file("server.out"), LogStart::Emptied, true});
  if (pid_ < 0) return false;
  if (waitForSocket(pid_, dir_.file("speechd.sock"), patienceSeconds, PollStep) !=
      SocketWait::Answered) {
    kill();
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> SpeechServer::spawnEnvironment() const {
  if (dir_.path().empty()) return {};
  writeConfiguration(0);
  std::string script = "#!/bin/sh\n";
  for (const std::string& entry : ownEnvironment()) script += "export '" + entry + "'\n";
  script += std::string("exec ") + ServerProgram;
  for (const std::string& arg : ownArguments()) script += " '" + arg + "'";
  script += " \"$@\" >> '" + dir_.file("server.out") + "' 2>&1\n";
  dir_.write("spawn.sh", script);
  chmod(dir_.file("spawn.sh").c_str(), 0755);
  // A started server takes only the socket of its runtime folder.
  return {{"SPEECHD_ADDRESS", "unix_socket:" + dir_.file("run/speech-dispatcher/speechd.sock")},
          {"SPEECHD_CMD", dir_.file("spawn.sh")}};
}

std::vector<ReceivedMessage> SpeechServer::received() const {
  const std::string log = readWholeFile(dir_.file("log/speech-dispatcher.log"));
  std::vector<ReceivedMessage> messages;
  for (size_t at = log.find(QueuedMark); at != std::string::npos;
       at = log.find(QueuedMark, at + 1)) {
    const size_t start = at + std::strlen(QueuedMark);
    const size_t end = log.find(PriorityMark, start);
    // An entry still being written has no closing mark yet; the next call rereads the log and
    // finds it whole. From "Queueing message |Bonjour| with priority 3" come the text "Bonjour"
    // and priority 3.
    if (end == std::string::npos) break;
    ReceivedMessage message;
    message.text = log.substr(start, end - start);
    message.priority = std::atoi(log.c_str() + end + std::strlen(PriorityMark));
    messages.push_back(message);
  }
  return messages;
}

std::vector<SpokenSpan> SpeechServer::spoken() const {
  const std::string text = readWholeFile(dir_.file("spoken.txt"));
  std::vector<SpokenSpan> spans;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line still being written
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() < 2) continue;
    const double time = std::atof(line.c_str() + 2);
    if (line[0] == 'S') {
      if (!spans.empty() && spans.back().end == 0) spans.back().end = time;  // cut short
      const size_t textAt = line.find(' ', 2);
      spans.push_back({textAt == std::string::npos ? "" : line.substr(textAt + 1), time, 0});
    } else if (line[0] == 'E' && !spans.empty() && spans.back().end == 0) {
      spans.back().end = time;
    }
  }
  return spans;
}

// Succeeds on `count` messages or more, counted from the log's beginning, not from this call. The
// log is read at least once, even with no time allowed.
bool SpeechServer::waitForMessages(size_t count, double seconds) const {
  const auto started = std::chrono::steady_clock::now();
  while (received().size() < count) {
    if (secondsSince(started) > seconds) return false;
    std::this_thread::sleep_for(PollStep);
  }
  return true;
}

void SpeechServer::kill() {
  if (pid_ <= 0) {
    // A server that a client started: its own group, which the pid file names.
    const int spawned = std::atoi(readWholeFile(dir_.file("speechd.pid")).c_str());
    // A server that failed leaves its file: the number may be another process's by now.
    const std::string command = readWholeFile("/proc/" + std::to_string(spawned) + "/cmdline");
    if (spawned <= 0 || command.rfind(ServerProgram, 0) != 0) return;
    ::kill(-spawned, SIGKILL);
    ::kill(spawned, SIGKILL);
    std::remove(dir_.file("speechd.pid").c_str());
    return;
  }
  ::kill(-pid_, SIGCONT);
  ::kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// The stopped process keeps its socket and connections open but answers nothing until resume().
void SpeechServer::pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void SpeechServer::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

}  // namespace testing_support
