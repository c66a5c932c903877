// The keyboard as the game meets it: the probe program runs on a pseudo-terminal or on a pipe,
// and the tests type at it, read what it prints, and look at the terminal it leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "console/console.h"
#include "support/job_shell.h"

namespace {

using testing_support::endedState;
using testing_support::JobShell;
using testing_support::leadSessionOn;
using testing_support::monotonicMs;
using testing_support::processState;

constexpr int ReplyTimeoutMs = 5000;

bool readUntil(int master, const std::string& text, size_t from, std::string& output) {
  return testing_support::readUntil(master, text, from, output, ReplyTimeoutMs);
}

void send(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The probe running with a pseudo-terminal as its controlling terminal and standard streams.
// The test keeps the slave side open too, so the terminal's settings can be read after the
// probe has gone. With `underShell`, a small stand-in for a shell leads the session and the
// probe runs as its foreground job, so that Ctrl-Z can stop it (a process group with no
// parent in its session is never stopped).
class PtyProbe {
 public:
  explicit PtyProbe(const char* mode, bool underShell = false) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    tcgetattr(slave_, &original_);
    int pidPipe[2];
    if (pipe(pidPipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(master_);
      ::close(pidPipe[0]);
      const rlimit noCore = {0, 0};  // Ctrl-\ would leave a core file behind
      setrlimit(RLIMIT_CORE, &noCore);
      leadSessionOn(slave_);
      if (underShell) {
        const pid_t job = fork();
        if (job > 0) {  // the shell: waits for its job and passes on how it ended
          // The parent reads no pid and gives up on the probe.
          if (::write(pidPipe[1], &job, sizeof job) != sizeof job) _exit(127);
          int status = 0;
          waitpid(job, &status, 0);
          _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        // The job: its own process group, in the foreground.
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(0, getpid());
        signal(SIGTTOU, SIG_DFL);
      } else {
        const pid_t self = getpid();
        if (::write(pidPipe[1], &self, sizeof self) != sizeof self) _exit(127);
      }
      ::close(pidPipe[1]);
      execl(CONSOLE_PROBE_PATH, CONSOLE_PROBE_PATH, mode, static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(pidPipe[1]);
    if (::read(pidPipe[0], &probePid_, sizeof probePid_) != sizeof probePid_) probePid_ = -1;
    ::close(pidPipe[0]);
  }
  ~PtyProbe() {
    if (pid_ > 0 && !reaped_) {
      if (probePid_ > 0) kill(probePid_, SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  PtyProbe(const PtyProbe&) = delete;
  PtyProbe& operator=(const PtyProbe&) = delete;

  bool started() const { return pid_ > 0 && probePid_ > 0; }
  pid_t pid() const { return probePid_; }
  const termios& original() const { return original_; }
  termios current() const {
    termios t = {};
    tcgetattr(slave_, &t);
    return t;
  }
  void type(const std::string& bytes) { send(master_, bytes); }

  // Everything printed so far, carriage returns left out, once it holds `text`.
  bool waitFor(const std::string& text) { return readUntil(master_, text, 0, output_); }
  const std::string& output() const { return output_; }

  // The wait status, or -1 when the probe is still running after the timeout.
  int waitForExit() {
    const long long deadline = monotonicMs() + ReplyTimeoutMs;
    int status = 0;
    while (monotonicMs() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return status;
      }
      usleep(2000);
    }
    return -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;       // the child the test waits for: the probe, or the shell
  pid_t probePid_ = -1;  // the probe itself
  bool reaped_ = false;
  termios original_ = {};
  std::string output_;
};

void expectSameSettings(const termios& actual, const termios& expected) {
  EXPECT_EQ(actual.c_iflag, expected.c_iflag);
  EXPECT_EQ(actual.c_oflag, expected.c_oflag);
  EXPECT_EQ(actual.c_cflag, expected.c_cflag);
  EXPECT_EQ(actual.c_lflag, expected.c_lflag);
  EXPECT_EQ(actual.c_cc[VMIN], expected.c_cc[VMIN]);
  EXPECT_EQ(actual.c_cc[VTIME], expected.c_cc[VTIME]);
}

struct WayOut {
  const char* name;
  const char* mode;
  void (*end)(PtyProbe&);
  bool signaled;
  int code;  // the signal, or the exit status
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class KeyboardWayOut : public testing::TestWithParam<WayOut> {};

// The terminal is in raw mode while the probe reads, and as it was before once the probe has
// ended, whichever way it ended.
TEST_P(KeyboardWayOut, RawWhileRunningRestoredAfter) {
  const WayOut& way = GetParam();
  PtyProbe probe(way.mode);
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.waitFor("ready\n"));

  const termios raw = probe.current();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  EXPECT_NE(raw.c_oflag & OPOST, 0u);
  // Keys come one by one without Enter, not echoed, Enter as 13.
  probe.type("x\r");
  ASSERT_TRUE(probe.waitFor("120\n13\n"));
  EXPECT_EQ(probe.output(), "ready\n120\n13\n");

  way.end(probe);
  const int status = probe.waitForExit();
  ASSERT_NE(status, -1) << "probe still running";
  if (way.signaled) {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), way.code);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), way.code);
  }
  expectSameSettings(probe.current(), probe.original());
}

const WayOut waysOut[] = {
    {"ReturnFromMain", "keys", [](PtyProbe& p) { p.type("q"); }, false, 0},
    {"ExitMinusOne", "exit", [](PtyProbe& p) { p.type("q"); }, false, 255},
    {"CtrlC", "keys", [](PtyProbe& p) { p.type("\x03"); }, true, SIGINT},
    {"Sigterm", "keys", [](PtyProbe& p) { kill(p.pid(), SIGTERM); }, true, SIGTERM},
    {"Sighup", "keys", [](PtyProbe& p) { kill(p.pid(), SIGHUP); }, true, SIGHUP},
    {"CtrlBackslash", "keys", [](PtyProbe& p) { p.type("\x1c"); }, true, SIGQUIT},
    {"Segfault", "segv", [](PtyProbe& p) { p.type("q"); }, true, SIGSEGV},
    {"BusError", "bus", [](PtyProbe& p) { p.type("q"); }, true, SIGBUS},
    {"DivisionByZero", "fpe", [](PtyProbe& p) { p.type("q"); }, true, SIGFPE},
    {"IllegalInstruction", "ill", [](PtyProbe& p) { p.type("q"); }, true, SIGILL},
    {"Abort", "abrt", [](PtyProbe& p) { p.type("q"); }, true, SIGABRT},
};

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyboardWayOut, testing::ValuesIn(waysOut),
                         [](const testing::TestParamInfo<WayOut>& info) {
                           return info.param.name;
                         });

// A lone Esc is a key of its own once the wait for a following byte has run out; an arrow's
// bytes arriving together are one key, and so is each Esc of two typed at once.
TEST(Keyboard, LoneEscWaitsArrowDoesNot) {
  PtyProbe probe("keys");
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.waitFor("ready\n"));

  const long long sent = monotonicMs();
  probe.type("\x1b");
  ASSERT_TRUE(probe.waitFor("27\n"));
  EXPECT_GE(monotonicMs() - sent, console::EscapeSequenceWaitMs - 5);

  probe.type("\x1b[A");
  ASSERT_TRUE(probe.waitFor("224\n72\n"));
  probe.type("\x1b\x1b");
  ASSERT_TRUE(probe.waitFor("224\n72\n27\n27\n"));
  probe.type("\x1bOP");
  ASSERT_TRUE(probe.waitFor("27\n0\n59\n"));
  EXPECT_EQ(probe.output(), "ready\n27\n224\n72\n27\n27\n0\n59\n");
  probe.type("q");
  EXPECT_NE(probe.waitForExit(), -1);
}

bool stopped(pid_t pid) { return processState(pid) == "T"; }

// Whether the process sleeps in poll(); where the kernel does not tell the system call, only
// whether it sleeps.
bool sleepsInPoll(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(syscall >> number)) return processState(pid) == "S";
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// Waits until the probe, having said it goes into a wait, sleeps in it.
bool inItsWait(PtyProbe& probe, const std::string& saidSoFar) {
  if (!probe.waitFor(saidSoFar)) return false;
  const long long deadline = monotonicMs() + ReplyTimeoutMs;
  while (!sleepsInPoll(probe.pid())) {
    if (monotonicMs() > deadline) return false;
    usleep(1000);
  }
  return true;
}

// A long wait for a key still ends the moment a key comes, and a lone Esc still becomes a key
// EscapeSequenceWaitMs after it came, not at the end of the wait.
TEST(Keyboard, LongWaitEndsWithTheKey) {
  PtyProbe probe("longwait");  // waits up to 5 s at a time
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(inItsWait(probe, "ready\nwait\n"));

  long long sent = monotonicMs();
  probe.type("x");
  ASSERT_TRUE(probe.waitFor("120\n"));
  EXPECT_LT(monotonicMs() - sent, 1000);

  ASSERT_TRUE(inItsWait(probe, "120\nwait\n"));
  sent = monotonicMs();
  probe.type("\x1b");
  ASSERT_TRUE(probe.waitFor("27\n"));
  const long long escMs = monotonicMs() - sent;
  EXPECT_GE(escMs, console::EscapeSequenceWaitMs - 5);
  EXPECT_LT(escMs, 1000);
  probe.type("q");
  EXPECT_NE(probe.waitForExit(), -1);
}

// Ctrl-Z stops the game with the terminal as the shell gave it; going on takes raw mode
// again, even when the shell has set its own settings meanwhile.
TEST(Keyboard, CtrlZGivesTheTerminalBackUntilResumed) {
  PtyProbe probe("keys", true);
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.waitFor("ready\n"));
  probe.type("\x1a");
  const long long deadline = monotonicMs() + ReplyTimeoutMs;
  while (!stopped(probe.pid()) && monotonicMs() < deadline) usleep(2000);
  ASSERT_TRUE(stopped(probe.pid()));
  expectSameSettings(probe.current(), probe.original());

  kill(probe.pid(), SIGCONT);
  while ((probe.current().c_lflag & ECHO) != 0 && monotonicMs() < deadline) usleep(2000);
  EXPECT_EQ(probe.current().c_lflag & (ECHO | ICANON), 0u);
  probe.type("x");
  ASSERT_TRUE(probe.waitFor("120\n"));
  EXPECT_EQ(probe.output(), "ready\n120\n");
  probe.type("q");
  const int status = probe.waitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectSameSettings(probe.current(), probe.original());
}

struct StoppedJob {
  const char* name;
  const char* start;  // how the shell starts the probe
  bool ctrlZ;         // stopped by Ctrl-Z, else by taking the terminal from the background
  const char* kill;
};

void PrintTo(const StoppedJob& job, std::ostream* out) { *out << job.name; }

class KeyboardStoppedJob : public testing::TestWithParam<StoppedJob> {};

// A game stopped by Ctrl-Z, or by reaching for the terminal from the background, ends on the
// shell's kill at once instead of waiting to be brought to the foreground.
TEST_P(KeyboardStoppedJob, EndsOnTheShellsKill) {
  const StoppedJob& job = GetParam();
  JobShell shell;
  ASSERT_TRUE(shell.started());
  std::string printed;
  shell.type("PS1='$ '\n");
  ASSERT_TRUE(shell.run("true", printed)) << shell.output();
  shell.type(std::string(CONSOLE_PROBE_PATH) + " keys" + job.start + "\n");
  if (job.ctrlZ) {
    ASSERT_TRUE(shell.waitFor("ready\n")) << shell.output();
    shell.type("\x1a");
  }
  const pid_t pid = shell.stoppedJob();
  ASSERT_NE(pid, -1) << shell.output();

  shell.type(std::string(job.kill) + " %1\n");
  const std::string state = testing_support::waitUntilEnded(pid, ReplyTimeoutMs);
  EXPECT_TRUE(endedState(state)) << "state " << state << "\n" << shell.output();
}

const StoppedJob stoppedJobs[] = {
    {"CtrlZThenSigterm", "", true, "kill"},
    {"CtrlZThenSighup", "", true, "kill -HUP"},
    {"BackgroundThenSigterm", " &", false, "kill"},
    {"BackgroundThenSighup", " &", false, "kill -HUP"},
};

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyboardStoppedJob, testing::ValuesIn(stoppedJobs),
                         [](const testing::TestParamInfo<StoppedJob>& info) {
                           return info.param.name;
                         });

// readChar() with no Keyboard open still reads one key without Enter on a terminal, and puts
// the terminal back afterwards.
TEST(Keyboard, ReadCharWithoutKeyboardOnTerminal) {
  PtyProbe probe("char");
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.waitFor("ready\n"));
  probe.type("x");
  ASSERT_TRUE(probe.waitFor("char 120\n"));
  const int status = probe.waitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectSameSettings(probe.current(), probe.original());
}

struct PipeRun {
  std::string output;
  int status = -1;
  double cpuSeconds = -1;
};

// Runs the probe with `input` on a pipe as standard input, closed after it, and collects what
// it prints on another pipe.
PipeRun runOnPipe(const char* mode, const std::string& input) {
  PipeRun run;
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    execl(CONSOLE_PROBE_PATH, CONSOLE_PROBE_PATH, mode, static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  send(in[1], input);
  ::close(in[1]);
  char buffer[256];
  ssize_t n = 0;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, n);
  ::close(out[0]);
  rusage usage = {};
  if (wait4(pid, &run.status, 0, &usage) == pid) {
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  return run;
}

// Bytes from a pipe are keys; after the end of the input no key is ever waiting, readKey
// gives -1, and polling costs next to no processor time.
TEST(Keyboard, PipeAsStandardInput) {
  const PipeRun run = runOnPipe("idle", std::string("ab\r\n\x1b[Ax\x1b"));
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  const std::string keys = "ready\n97\n98\n13\n224\n72\n120\n27\nend\n";
  ASSERT_EQ(run.output.substr(0, keys.size()), keys);
  int waiting = -1;
  int calls = -1;
  int key = 0;
  int restMs = -1;
  ASSERT_EQ(std::sscanf(run.output.c_str() + keys.size(), "waiting %d calls %d key %d rest %d",
                        &waiting, &calls, &key, &restMs),
            4)
      << run.output;
  EXPECT_EQ(waiting, 0);
  EXPECT_EQ(key, -1);
  EXPECT_GE(restMs, 95);  // keyWaiting(100) at the end of the input rests instead of returning
  // Half a second of polling at the end of the input: a busy loop would use all of it.
  EXPECT_LT(run.cpuSeconds, 0.2);
}

// readChar() and pauseForKey() without a Keyboard argument take the bytes the open Keyboard
// has already read, and read a two-code key whole.
TEST(Keyboard, ReadCharSharesTheOpenKeyboard) {
  const PipeRun run = runOnPipe("readchar", std::string("a\x1b[Bbc\x1b[Cd"));
  EXPECT_EQ(run.output,
            "ready\nkey 97\nchar 224\nAppuyez sur une touche pour continuer...\nchar 99\n"
            "224\n77\n100\nend\n");
}

// print() formats text longer than any fixed buffer and hands it over whole.
TEST(Console, PrintLongText) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int savedStdout = dup(1);
  dup2(fds[1], 1);
  const std::string row(899, '#');
  console::print("%s|%d\n", row.c_str(), 42);
  dup2(savedStdout, 1);
  ::close(savedStdout);
  ::close(fds[1]);
  std::string got;
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) got.append(buffer, n);
  ::close(fds[0]);
  EXPECT_EQ(got, row + "|42\n");
}

}  // namespace
