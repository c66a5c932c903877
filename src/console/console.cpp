// The keyboard on standard input (raw mode and its restore on every way out), flushed output,
// the "press a key" wait and the calendar clock.
#include "console/console.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "i18n/translation.h"

namespace console {
namespace {

constexpr int InputFd = STDIN_FILENO;
constexpr int OutputFd = STDOUT_FILENO;

// The signals whose handlers put the terminal back (RestoreSignals below).
constexpr int RestoreSignalCount = 11;
// How long a read from the background waits before it looks again, rather than spin while the
// shell's bytes wait for the shell.
constexpr int BackgroundRetryMs = 50;
// Room for a handler of a crash to run on when the stack itself has overflowed.
constexpr std::size_t CrashStackBytes = 64 * 1024;

// What the exit and signal handlers need to put the terminal back, and the handlers this
// program put in place with what was there before. The terminal is one per process, so this
// is the one piece of global state. The handlers may read nothing but `active`, `saved` and
// `raw`; only open() and close() change `installed` and `previous`, never a handler.
struct TerminalRestore {
  volatile sig_atomic_t active = 0;  // saved and raw hold the settings to switch between
  termios saved = {};                // as open() found them
  termios raw = {};                  // as open() set them
  bool exitHandlerRegistered = false;
  Keyboard* openKeyboard = nullptr;  // for readChar() and pauseForKey() without a Keyboard
  bool installed[RestoreSignalCount] = {};
  struct sigaction previous[RestoreSignalCount] = {};
  // Where the handlers run on the thread that opened the keyboard, so that a stack overflowed
  // by runaway recursion still gives the terminal back.
  alignas(16) char signalStack[CrashStackBytes] = {};
  bool signalStackSet = false;
};
TerminalRestore terminalRestore;

// Sets the terminal while the game holds it. A game stopped or in the background does not:
// the terminal is the shell's then (it was given back at the stop), and a change from there
// would stop the game again with SIGTTOU. A stopped game sent SIGTERM then SIGCONT, as the
// shell's kill does, may run both handlers at once on two threads; the resume's change from
// the background would then stop the game for good before it ends. SIGTTOU stays blocked
// meanwhile, so that even a change that loses the race with the shell never stops the game.
// Async-signal-safe.
void setWhileForeground(const termios& settings) {
  if (!terminalRestore.active) return;
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &before);
  const pid_t foreground = tcgetpgrp(InputFd);
  // -1: not the controlling terminal, where no job control applies.
  if (foreground == -1 || foreground == getpgrp()) tcsetattr(InputFd, TCSANOW, &settings);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Puts the settings open() found back.
void restoreTerminal() { setWhileForeground(terminalRestore.saved); }

// Takes raw mode again; from the background the game waits for the shell's `fg`, whose
// SIGCONT comes once the terminal is the game's.
void applyRawMode() { setWhileForeground(terminalRestore.raw); }

void restoreAtExit() { restoreTerminal(); }

// Runs with the signal's default action already back (SA_RESETHAND): restore, then raise the
// signal again so the process ends the way the signal says, the exit status and any core
// dump as true as without the handler. A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) comes back
// by itself when the handler returns to the faulting instruction; the raise covers a signal
// sent by kill or raise().
void restoreOnSignal(int signalNumber) {
  const int savedErrno = errno;
  restoreTerminal();
  raise(signalNumber);
  errno = savedErrno;
}

// Ctrl-Z hands the terminal back to the shell as it was; the game stops with the default
// action and takes raw mode again when it goes on (after a stop by SIGSTOP too).
void suspendOnSignal(int signalNumber);

void resumeOnSignal(int) {
  const int savedErrno = errno;
  applyRawMode();
  errno = savedErrno;
}

struct SignalRestore {
  int signalNumber;
  void (*handler)(int);
  bool ending;  // the handler ends the process with the signal's default action
};
constexpr SignalRestore RestoreSignals[] = {
    {SIGINT, restoreOnSignal, true},
    {SIGTERM, restoreOnSignal, true},
    {SIGHUP, restoreOnSignal, true},
    {SIGQUIT, restoreOnSignal, true},
    {SIGTSTP, suspendOnSignal, false},
    {SIGCONT, resumeOnSignal, false},
    // Whatever ends the game gives the terminal back: a crash too.
    {SIGSEGV, restoreOnSignal, true},
    {SIGBUS, restoreOnSignal, true},
    {SIGFPE, restoreOnSignal, true},
    {SIGILL, restoreOnSignal, true},
    {SIGABRT, restoreOnSignal, true},
};
static_assert(sizeof(RestoreSignals) / sizeof(RestoreSignals[0]) == RestoreSignalCount,
              "one installed flag and one previous action per restoring signal");
constexpr int SuspendEntry = 4;
static_assert(RestoreSignals[SuspendEntry].signalNumber == SIGTSTP, "the Ctrl-Z entry");

struct sigaction handlerAction(const SignalRestore& restore) {
  struct sigaction action = {};
  action.sa_handler = restore.handler;
  sigemptyset(&action.sa_mask);
  if (restore.ending) {
    // A stopped game sent SIGTERM then SIGCONT (as a shell's kill does) runs both handlers
    // at once, the later one first: held back, the resume cannot take raw mode from the
    // background, which would stop the game again before it ends.
    sigaddset(&action.sa_mask, SIGCONT);
    sigaddset(&action.sa_mask, SIGTSTP);
  }
  action.sa_flags = restore.ending ? static_cast<int>(SA_RESETHAND | SA_ONSTACK) : SA_RESTART;
  return action;
}

void suspendOnSignal(int signalNumber) {
  const int savedErrno = errno;
  restoreTerminal();
  struct sigaction stopAction = {};
  stopAction.sa_handler = SIG_DFL;
  sigemptyset(&stopAction.sa_mask);
  sigaction(signalNumber, &stopAction, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signalNumber);  // stops here until SIGCONT
  const struct sigaction again = handlerAction(RestoreSignals[SuspendEntry]);
  sigaction(signalNumber, &again, nullptr);
  applyRawMode();  // also when the stop was not allowed (a process group with no shell)
  errno = savedErrno;
}

void installSignalHandlers() {
  stack_t current = {};
  if (!terminalRestore.signalStackSet && sigaltstack(nullptr, &current) == 0 &&
      (current.ss_flags & SS_DISABLE) != 0) {
    stack_t stack = {};
    stack.ss_sp = terminalRestore.signalStack;
    stack.ss_size = sizeof terminalRestore.signalStack;
    terminalRestore.signalStackSet = sigaltstack(&stack, nullptr) == 0;
  }
  for (int i = 0; i < RestoreSignalCount; ++i) {
    struct sigaction current = {};
    if (sigaction(RestoreSignals[i].signalNumber, nullptr, &current) != 0) continue;
    // A signal the caller ignores (nohup) stays ignored; one with its own handler keeps it.
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
    const struct sigaction action = handlerAction(RestoreSignals[i]);
    if (sigaction(RestoreSignals[i].signalNumber, &action, &terminalRestore.previous[i]) == 0) {
      terminalRestore.installed[i] = true;
    }
  }
}

void removeSignalHandlers() {
  for (int i = 0; i < RestoreSignalCount; ++i) {
    if (!terminalRestore.installed[i]) continue;
    sigaction(RestoreSignals[i].signalNumber, &terminalRestore.previous[i], nullptr);
    terminalRestore.installed[i] = false;
  }
}

std::int64_t monotonicMs() {
  timespec ts = {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleepMs(int ms) { poll(nullptr, 0, ms); }

// Whether the terminal belongs to another process group (the shell's, while the game is a
// background job).
bool inBackground() {
  const pid_t foreground = tcgetpgrp(InputFd);
  return foreground > 0 && foreground != getpgrp();
}

}  // namespace

Keyboard::~Keyboard() { close(); }

int Keyboard::open() {
  if (isOpen_) return 0;
  if (terminalRestore.openKeyboard != nullptr) return -1;
  if (isatty(InputFd)) {
    termios settings = {};
    if (tcgetattr(InputFd, &settings) != 0) return -1;
    termios raw = settings;
    // Enter reads as 13, no Ctrl-S freeze, no Ctrl-V quoting, no echo, bytes as they come.
    // ISIG stays so Ctrl-C still ends the game; OPOST stays so "\n" still returns the carriage.
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Every way to restore is in place before the terminal changes.
    terminalRestore.saved = settings;
    terminalRestore.raw = raw;
    terminalRestore.active = 1;
    if (!terminalRestore.exitHandlerRegistered) {
      terminalRestore.exitHandlerRegistered = std::atexit(restoreAtExit) == 0;
    }
    installSignalHandlers();
    if (tcsetattr(InputFd, TCSANOW, &raw) != 0) {
      removeSignalHandlers();
      terminalRestore.active = 0;
      return -1;
    }
    rawMode_ = true;
  }
  terminalRestore.openKeyboard = this;
  isOpen_ = true;
  return 0;
}

void Keyboard::close() {
  if (!isOpen_) return;
  if (rawMode_) {
    restoreTerminal();
    removeSignalHandlers();
    terminalRestore.active = 0;
    rawMode_ = false;
  }
  terminalRestore.openKeyboard = nullptr;
  isOpen_ = false;
}

bool Keyboard::fill(int timeoutMs) {
  if (endOfInput_) return false;
  if (bufferStart_ == bufferEnd_) bufferStart_ = bufferEnd_ = 0;
  if (bufferEnd_ == BufferSize) return false;  // the decoder has not taken what is there
  pollfd input = {InputFd, POLLIN, 0};
  const int polled = poll(&input, 1, timeoutMs);
  if (polled == 0) return false;
  if (polled < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    endOfInput_ = true;
    return false;
  }
  if ((input.revents & POLLNVAL) != 0) {  // standard input is closed
    endOfInput_ = true;
    return false;
  }
  // A read from the background (the poll saw the shell's bytes, or the game was stopped
  // between the two) would stop the game with SIGTTIN, and again at each SIGCONT: then the
  // shell's kill, which sends SIGTERM and SIGCONT together, may find the game stopped anew
  // before it ends. Blocked for the read, SIGTTIN is not sent and the read fails with EIO.
  sigset_t ttin, before;
  sigemptyset(&ttin);
  sigaddset(&ttin, SIGTTIN);
  pthread_sigmask(SIG_BLOCK, &ttin, &before);
  const ssize_t count = ::read(InputFd, buffer_ + bufferEnd_, BufferSize - bufferEnd_);
  const int readError = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (count > 0) {
    bufferEnd_ += static_cast<int>(count);
    escapeDeadlineMs_ = monotonicMs() + EscapeSequenceWaitMs;
    return true;
  }
  if (count < 0 && (readError == EINTR || readError == EAGAIN)) return false;
  if (count < 0 && readError == EIO && inBackground()) {
    // The keys are the shell's until the game is brought back.
    sleepMs(BackgroundRetryMs);
    return false;
  }
  // End of a pipe or file, or a terminal that hung up (EIO): nothing more will come.
  endOfInput_ = true;
  return false;
}

// Decodes buffered bytes only until a code is ready, so the decoder's queue stays short and
// bytes after the key just read stay in the buffer.
void Keyboard::decodeBuffered() {
  while (!decoder_.ready() && bufferStart_ < bufferEnd_) decoder_.push(buffer_[bufferStart_++]);
}

// An unfinished sequence is complete as it is once EscapeSequenceWaitMs have passed since
// its last byte with nothing after it, or at the end of the input. Bytes that came while the
// caller was busy are looked for first, so a late check does not split a sequence.
void Keyboard::expireEscape() {
  while (decoder_.partial() && bufferStart_ == bufferEnd_) {
    if (!endOfInput_) {
      if (monotonicMs() < escapeDeadlineMs_) return;
      if (fill(0)) {
        decodeBuffered();
        continue;
      }
    }
    decoder_.flushPending();
  }
}

bool Keyboard::codeReady() const { return decoder_.ready(); }

bool Keyboard::inputEnded() const {
  return endOfInput_ && bufferStart_ == bufferEnd_ && !decoder_.ready() && !decoder_.partial();
}

bool Keyboard::keyWaiting() { return keyWaiting(KeyPollWaitMs); }

bool Keyboard::keyWaiting(int timeoutMs) {
  if (timeoutMs < 0) timeoutMs = 0;
  decodeBuffered();
  expireEscape();
  if (decoder_.ready()) return true;
  if (endOfInput_) {
    sleepMs(timeoutMs);  // callers poll in a loop; keep it from spinning
    return false;
  }
  // A pending Esc is due at its deadline, so the wait ends there at the latest.
  if (decoder_.partial()) {
    const std::int64_t left = escapeDeadlineMs_ - monotonicMs();
    if (left < timeoutMs) timeoutMs = left > 0 ? static_cast<int>(left) : 0;
  }
  fill(timeoutMs);
  decodeBuffered();
  expireEscape();
  return decoder_.ready();
}

int Keyboard::readKey() {
  for (;;) {
    decodeBuffered();
    expireEscape();
    if (decoder_.ready()) return decoder_.next();
    if (endOfInput_) return -1;
    int timeoutMs = -1;
    if (decoder_.partial()) {
      const std::int64_t left = escapeDeadlineMs_ - monotonicMs();
      timeoutMs = left > 0 ? static_cast<int>(left) : 0;
    }
    fill(timeoutMs);
  }
}

void write(const std::string& text) {
  // One write for the whole text, so a board print reaches the screen reader in one piece;
  // more only when the kernel takes part of it.
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(OutputFd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {  // output set non-blocking by someone else: wait, don't spin
        pollfd output = {OutputFd, POLLOUT, 0};
        poll(&output, 1, -1);
        continue;
      }
      return;  // output is gone (closed pipe); there is nobody left to tell
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void print(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(length) < sizeof small) {
    va_end(again);
    write(std::string(small, static_cast<std::size_t>(length)));
    return;
  }
  std::vector<char> large(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  write(std::string(large.data(), static_cast<std::size_t>(length)));
}

int readChar(Keyboard& keyboard) {
  const int code = keyboard.readKey();
  // A two-code key comes as one pair, so its second code is ready at once; a lone byte 0 or
  // 224 has nothing ready after it.
  if ((code == ExtendedKeyPrefix || code == FunctionKeyPrefix) && keyboard.codeReady()) {
    keyboard.readKey();
  }
  return code;
}

int readChar() {
  if (terminalRestore.openKeyboard != nullptr) return readChar(*terminalRestore.openKeyboard);
  Keyboard keyboard;
  keyboard.open();  // without raw mode the read still works, a line at a time
  return readChar(keyboard);
}

void pauseForKey(Keyboard& keyboard) {
  write(i18n::tr("Appuyez sur une touche pour continuer..."));
  readChar(keyboard);
  write("\n");
}

void pauseForKey() {
  write(i18n::tr("Appuyez sur une touche pour continuer..."));
  readChar();
  write("\n");
}

std::int64_t now() { return static_cast<std::int64_t>(time(nullptr)); }

std::int64_t secondsBetween(std::int64_t later, std::int64_t earlier) {
  return static_cast<std::int64_t>(
      difftime(static_cast<time_t>(later), static_cast<time_t>(earlier)));
}

}  // namespace console
