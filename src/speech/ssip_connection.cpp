/*
 * Carries one SSIP request and its reply at a time over a non-blocking socket, in steps that can
 * stop and go on later. open() makes the descriptor, request() loads the bytes and resets the
 * reader, and exchange() writes what is left before it reads the reply. Both halves sleep in
 * waitFor(); their progress lives in connecting_, written_, unread_ and reader_, so after Waiting
 * the caller repeats exchange() without a new request(). close() drops all of this state, and
 * open() starts with it.
 */
#include "speech/ssip_connection.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace speech {

namespace {

constexpr size_t ReadBytes = 512;      // at most, a read: what the reply leaves waits in unread_
constexpr uint32_t LoopbackNet = 127;  // 127.0.0.0/8

enum class Ready { Yes, No, Broken };

// Waits for `events` on `fd` until `deadline`, or until `wakeFd` is readable.
Ready waitFor(int fd, short events, int wakeFd, Clock::time_point deadline) {
  pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
  // A negative timeout makes poll wait without limit, which is what time_point::max() asks for.
  int timeoutMs = -1;
  if (deadline != Clock::time_point::max()) {
    // Rounded up: 0.3 ms left waits 1 ms, where rounding down would give 0 and end the wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Ready::No;
    timeoutMs = static_cast<int>(left.count());
  }
  const int got = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
  // A signal ends the wait as No, so exchange() may return Waiting before its deadline.
  if (got < 0) return errno == EINTR ? Ready::No : Ready::Broken;
  if (fds[0].revents & (events | POLLHUP | POLLERR)) return Ready::Yes;  // the call says which
  return Ready::No;
}

bool refusedOrAbsent(int error) {
  return error == ENOENT || error == ECONNREFUSED || error == ENOTDIR;
}

}  // namespace

SsipConnection::~SsipConnection() { close(); }

bool SsipConnection::onThisMachine(const SpeechAddress& address) {
  if (address.kind == SpeechAddress::Kind::UnixSocket) return true;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.host.c_str(), nullptr, &hints, &found) != 0) return false;
  bool local = false;
  for (addrinfo* a = found; a != nullptr && !local; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
      local = (ntohl(in->sin_addr.s_addr) >> 24) == LoopbackNet;
    } else if (a->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
      local = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
  }
  freeaddrinfo(found);
  return local;
}

SsipConnection::Opening SsipConnection::open(const SpeechAddress& address) {
  close();
  if (address.kind == SpeechAddress::Kind::UnixSocket) {
    sockaddr_un unixAddress{};
    unixAddress.sun_family = AF_UNIX;
    // The path needs room for its ending NUL, which the copy below includes.
    if (address.path.size() >= sizeof unixAddress.sun_path) return Opening::Failed;
    std::memcpy(unixAddress.sun_path, address.path.c_str(), address.path.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return Opening::Failed;
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&unixAddress), sizeof unixAddress) == 0) {
      return Opening::Connected;
    }
    // Kept before close(), which may change errno.
    const int error = errno;
    close();
    // A full backlog (EAGAIN) is a server too busy to accept: as good as none for now.
    return refusedOrAbsent(error) || error == EAGAIN ? Opening::NothingListens : Opening::Failed;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0) {
    return Opening::Failed;
  }
  Opening opening = Opening::Failed;
  for (addrinfo* a = found; a != nullptr && opening != Opening::Connected; a = a->ai_next) {
    fd_ = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd_ < 0) continue;
    const int noDelay = 1;  // each command is one small write that waits for its reply
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    const int made = connect(fd_, a->ai_addr, a->ai_addrlen);
    const int error = made == 0 ? 0 : errno;
    if (made == 0 || error == EINPROGRESS) {
      // A connect still in progress ends the loop as Connected; writeRequest() learns how it went.
      connecting_ = error == EINPROGRESS;
      opening = Opening::Connected;
    } else {
      // One refusal is enough for NothingListens, whatever the addresses after it answer, unless
      // one connects.
      if (refusedOrAbsent(error)) opening = Opening::NothingListens;
      close();
    }
  }
  freeaddrinfo(found);
  return opening;
}

// Leaves unread_ alone: bytes that came after the last reply are the start of the next one.
void SsipConnection::request(std::string bytes) {
  toWrite_ = std::move(bytes);
  written_ = 0;
  reader_.reset();
}

SsipConnection::Status SsipConnection::exchange(int wakeFd, Clock::time_point deadline) {
  if (fd_ < 0) return Status::Closed;
  const Status written = writeRequest(wakeFd, deadline);
  if (written != Status::Done) return written;
  return readReply(wakeFd, deadline);
}

SsipConnection::Status SsipConnection::writeRequest(int wakeFd, Clock::time_point deadline) {
  while (connecting_ || written_ < toWrite_.size()) {
    const Ready ready = waitFor(fd_, POLLOUT, wakeFd, deadline);
    if (ready == Ready::Broken) return Status::Closed;
    if (ready == Ready::No) return Status::Waiting;
    if (connecting_) {
      int error = 0;
      socklen_t length = sizeof error;
      // A socket turns writable when its connect fails too; SO_ERROR tells the two apart.
      if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        return Status::Closed;
      }
      connecting_ = false;
      continue;
    }
    // May take only part of the bytes; written_ marks where the next turn goes on. MSG_NOSIGNAL
    // makes a closed peer an error here instead of a SIGPIPE that would end the process.
    const ssize_t sent =
        send(fd_, toWrite_.data() + written_, toWrite_.size() - written_, MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EINTR) return Status::Closed;
    if (sent > 0) written_ += static_cast<size_t>(sent);
  }
  return Status::Done;
}

SsipConnection::Status SsipConnection::readReply(int wakeFd, Clock::time_point deadline) {
  for (;;) {
    // Kept bytes are fed before any wait: a reply already held here would not make the socket
    // readable again.
    if (!unread_.empty()) {
      const size_t taken = reader_.feed(unread_.data(), unread_.size());
      unread_.erase(0, taken);
    }
    switch (reader_.state()) {
      case ReplyReader::State::Complete:
        return Status::Done;
      case ReplyReader::State::Malformed:
        return Status::Malformed;
      case ReplyReader::State::Reading:
        break;
    }
    const Ready ready = waitFor(fd_, POLLIN, wakeFd, deadline);
    if (ready == Ready::Broken) return Status::Closed;
    if (ready == Ready::No) return Status::Waiting;
    char buffer[ReadBytes];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got == 0) return Status::Closed;
    if (got < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return Status::Closed;
    }
    // Overwrites nothing still needed: a reader still in Reading has taken every byte of unread_.
    unread_.assign(buffer, static_cast<size_t>(got));
  }
}

void SsipConnection::sendAndForget(const std::string& bytes) {
  // An unfinished TCP connect is skipped, and a failed or partial send goes unreported.
  if (fd_ >= 0 && !connecting_) send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void SsipConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  connecting_ = false;
  toWrite_.clear();
  written_ = 0;
  unread_.clear();
  reader_.reset();
}

}  // namespace speech
