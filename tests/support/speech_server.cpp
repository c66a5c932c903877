#include "support/speech_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "support/process_tools.h"

extern char** environ;

namespace testing_support {

namespace {

constexpr const char* ServerProgram = "/usr/bin/speech-dispatcher";
constexpr const char* GenericModule = "/usr/lib/speech-dispatcher-modules/sd_generic";
constexpr const char* LogLevel = "5";  // the level that logs the data of every message
constexpr const char* QueuedMark = "Queueing message |";
constexpr const char* PriorityMark = "| with priority ";
constexpr auto PollStep = std::chrono::milliseconds(20);

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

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

bool SpeechServer::start(double patienceSeconds) {
  if (pid_ > 0 || dir_.path().empty()) return false;
  // The module "says" a message by appending it to a file: no sound, and it takes a moment as
  // a voice would. The audio output it is handed is ALSA's null device.
  dir_.write("conf/speechd.conf",
             "LogLevel 5\n"
             "AddModule \"silent\" \"sd_generic\" \"silent.conf\"\n"
             "DefaultModule silent\n"
             "DefaultLanguage \"fr\"\n"
             "AudioOutputMethod \"alsa\"\n"
             "AudioALSADevice \"null\"\n");
  dir_.write("conf/modules/silent.conf", "GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> " +
                                             dir_.file("spoken.txt") +
                                             "\"\n"
                                             "GenericLanguage \"fr\" \"fr\" \"utf-8\"\n"
                                             "AddVoice \"fr\" \"MALE1\" \"fr\"\n");
  dir_.write("log/.keep", "");
  dir_.write("run/.keep", "");
  std::vector<std::string> args{ServerProgram,
                                "--run-single",
                                "--log-level",
                                LogLevel,
                                "--log-dir",
                                dir_.file("log"),
                                "--config-dir",
                                dir_.file("conf"),
                                "--communication-method",
                                "unix_socket",
                                "--socket-path",
                                dir_.file("speechd.sock"),
                                "--pid-file",
                                dir_.file("speechd.pid"),
                                "--timeout",
                                "0"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) {
      entries.push_back(entry);
    }
  }
  entries.push_back("HOME=" + dir_.path());
  entries.push_back("XDG_RUNTIME_DIR=" + dir_.file("run"));
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string output = dir_.file("server.out");
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Its own process group, so that the module it starts ends with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned =
      posix_spawn(&pid_, ServerProgram, &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    pid_ = -1;
    return false;
  }
  if (waitForSocket(pid_, dir_.file("speechd.sock"), patienceSeconds, PollStep) !=
      SocketWait::Answered) {
    kill();
    return false;
  }
  return true;
}

std::vector<ReceivedMessage> SpeechServer::received() const {
  const std::string log = readWholeFile(dir_.file("log/speech-dispatcher.log"));
  std::vector<ReceivedMessage> messages;
  for (size_t at = log.find(QueuedMark); at != std::string::npos;
       at = log.find(QueuedMark, at + 1)) {
    const size_t start = at + std::strlen(QueuedMark);
    const size_t end = log.find(PriorityMark, start);
    if (end == std::string::npos) break;
    ReceivedMessage message;
    message.text = log.substr(start, end - start);
    message.priority = std::atoi(log.c_str() + end + std::strlen(PriorityMark));
    messages.push_back(message);
  }
  return messages;
}

bool SpeechServer::waitForMessages(size_t count, double seconds) const {
  const auto started = std::chrono::steady_clock::now();
  while (received().size() < count) {
    if (secondsSince(started) > seconds) return false;
    std::this_thread::sleep_for(PollStep);
  }
  return true;
}

void SpeechServer::kill() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGCONT);
  ::kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void SpeechServer::pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void SpeechServer::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

}  // namespace testing_support
