/*
 * Forks a child that takes clients one at a time from a Unix stream socket and answers them in the
 * one faulty way chosen at construction. start() binds and listens before it forks, so a client
 * can connect as soon as it returns true. The child stays in run(), which floods the client,
 * drains it or leaves it to the line-by-line dialogue in serve(). The parent keeps the child's
 * pid, by which the destructor kills and reaps it.
 */
#include "support/broken_speech_server.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace testing_support {

namespace {

constexpr size_t ChunkBytes = 4096;
constexpr int Backlog = 4;

// What the forked server may use: system calls and its own buffers, no allocation, since the
// test's other threads may hold the allocator's lock at the fork.
bool sendAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    // Without MSG_NOSIGNAL, a client that hangs up would end the whole server by SIGPIPE instead
    // of failing this one send.
    const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool sendText(int fd, const char* text) { return sendAll(fd, text, std::strlen(text)); }

bool startsWith(const char* line, const char* start) {
  return std::strncmp(line, start, std::strlen(start)) == 0;
}

void endlessly(int client, char filler, const char* line) {
  char chunk[ChunkBytes];
  size_t size = sizeof chunk;
  if (line == nullptr) {
    std::memset(chunk, filler, sizeof chunk);
  } else {
    const size_t length = std::strlen(line);
    // Whole copies only, so that repeated chunks join without a broken line: 24 characters give
    // 170 copies, 4080 bytes. The line must hold 1 to 4096 characters; a longer one leaves size 0,
    // and the loop below would spin without sending.
    size = sizeof chunk / length * length;
    for (size_t at = 0; at < size; at += length) std::memcpy(chunk + at, line, length);
  }
  while (sendAll(client, chunk, size)) {
  }
}

// Reads the client's lines and answers them as `misbehaviour` says, until it goes.
void serve(int client, Misbehaviour misbehaviour) {
  char line[ChunkBytes];
  size_t length = 0;
  bool inData = false;
  char byte = 0;
  while (recv(client, &byte, 1, 0) == 1) {
    if (byte != '\n') {
      // Characters past 4095 are dropped, which keeps room for the terminating zero.
      if (length + 1 < sizeof line) line[length++] = byte;
      continue;
    }
    line[length] = '\0';
    length = 0;
    bool going = true;
    // This case and the next come before the inData test, so they answer every line they get.
    if (misbehaviour == Misbehaviour::NoCode) {
      going = sendText(client, "OK MESSAGE QUEUED\r\n");
    } else if (misbehaviour == Misbehaviour::Refuses) {
      going = sendText(client, "300 ERR INTERNAL\r\n");
    } else if (inData) {
      // Only '\n' was taken off, so the lone dot that ends a message still has its '\r'. Other
      // message lines get no reply.
      if (std::strcmp(line, ".\r") != 0) continue;
      inData = false;
      if (misbehaviour == Misbehaviour::ClosesMidReply) {
        sendText(client, "225-1\r\n");
        return;
      }
      going = sendText(client, "225-1\r\n225 OK MESSAGE QUEUED\r\n");
    } else if (startsWith(line, "SPEAK")) {
      inData = true;
      going = sendText(client, "230 OK RECEIVING DATA\r\n");
    } else if (startsWith(line, "QUIT")) {
      sendText(client, "231 HAPPY HACKING\r\n");
      return;
    } else {
      going = sendText(client, "200 OK\r\n");
    }
    if (!going) return;
  }
}

[[noreturn]] void run(int listening, Misbehaviour misbehaviour) {
  for (;;) {
    const int client = accept(listening, nullptr, nullptr);
    if (client < 0) continue;
    switch (misbehaviour) {
      case Misbehaviour::EndlessLine:
        endlessly(client, 'A', nullptr);
        break;
      case Misbehaviour::EndlessReply:
        endlessly(client, 0, "208-OK CLIENT NAME SET\r\n");
        break;
      case Misbehaviour::Silent: {
        char bytes[ChunkBytes];
        while (recv(client, bytes, sizeof bytes, 0) > 0) {
        }
        break;
      }
      default:
        serve(client, misbehaviour);
        break;
    }
    close(client);
  }
}

}  // namespace

const char* nameOf(Misbehaviour misbehaviour) {
  switch (misbehaviour) {
    case Misbehaviour::NoCode:
      return "NoCode";
    case Misbehaviour::EndlessLine:
      return "EndlessLine";
    case Misbehaviour::EndlessReply:
      return "EndlessReply";
    case Misbehaviour::Silent:
      return "Silent";
    case Misbehaviour::ClosesMidReply:
      return "ClosesMidReply";
    case Misbehaviour::Refuses:
      return "Refuses";
  }
  return "?";
}

BrokenSpeechServer::~BrokenSpeechServer() {
  // Until a fork succeeds pid_ is -1, and kill() with -1 would signal every process it may.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::vector<std::pair<std::string, std::string>> BrokenSpeechServer::clientEnvironment() const {
  return {{"SPEECHD_ADDRESS", address()}, {"SPEECHD_CMD", "/bin/false"}};
}

bool BrokenSpeechServer::start() {
  if (pid_ > 0 || dir_.path().empty()) return false;
  const std::string path = dir_.file("speechd.sock");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equal length is refused too, as the terminating zero is copied along.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listening < 0) return false;
  if (bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listening, Backlog) != 0) {
    close(listening);
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Nothing of the test's but its socket, whose end would otherwise wait on this process.
    const int own = 3;
    if (listening != own) dup2(listening, own);
    // Closes the original descriptor as well when it was above 3.
    close_range(own + 1, ~0U, 0);
    // Never returns, so the child runs none of the test's code or destructors.
    run(own, misbehaviour_);
  }
  // With the child's copy the only one left, killing the child ends the listening.
  close(listening);
  return pid_ > 0;
}

}  // namespace testing_support
