/*
 * Runs a private D-Bus system bus, alone or with polkitd and rtkit-daemon on it, as child
 * processes whose files sit in one temporary folder. Start-up is a chain: the bus must answer on
 * its socket before polkitd is started, and polkitd must own its bus name before rtkit-daemon is.
 * Readiness is polled, by connecting to the socket and then by asking the bus who owns a name. The
 * stuck variant starts no process and only listens. Process ids and the listening socket are kept
 * in the object, so a start that fails halfway leaves its pieces to the destructor.
 */
#include "support/system_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "support/process_tools.h"

extern char** environ;

namespace testing_support {

namespace {

constexpr const char* DbusDaemon = "/usr/bin/dbus-daemon";
constexpr const char* DbusSend = "/usr/bin/dbus-send";
constexpr const char* Unshare = "/usr/bin/unshare";
constexpr const char* RealtimeKitDaemon = "/usr/libexec/rtkit-daemon";
constexpr const char* PolkitDaemon = "/usr/lib/polkit-1/polkitd";
constexpr const char* RulesFolder = "/etc/polkit-1/rules.d";
constexpr const char* KitName = "org.freedesktop.RealtimeKit1";
constexpr const char* PolkitName = "org.freedesktop.PolicyKit1";
// The pause between two probes, of the socket as of a bus name.
constexpr auto PollStep = std::chrono::milliseconds(20);
// Connections the stuck bus's socket holds without accepting: the kernel completes each one,
// and keeps what the client writes, unanswered.
constexpr int StuckBacklog = 64;

// Everyone may own and call any name: the bus is the test's alone.
constexpr const char* BusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// The test indexOf(...) == 0 matches a prefix: it accepts
// "org.freedesktop.RealtimeKit1.acquire-real-time". For another action the function returns
// nothing, and polkitd goes on to its other rules and defaults.
constexpr const char* GrantingRule = R"(polkit.addRule(function(action, subject) {
  if (action.id.indexOf("org.freedesktop.RealtimeKit1.") == 0) return polkit.Result.YES;
});
)";

// The address in the environment is what brings polkitd and rtkit-daemon to this bus instead of
// the machine's own.
pid_t spawn(std::vector<std::string> args, const std::string& address, const std::string& log) {
  return testing_support::startServer(
      std::move(args), testing_support::environmentWith({"DBUS_SYSTEM_BUS_ADDRESS=" + address}),
      {log});
}

// The guard matters: kill() with -1 would signal every process the caller may signal, and with 0
// the test's own group. The wait reaps the child, and -1 makes a second call do nothing.
void end(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

// The daemons end before the bus they are connected to. The folder goes last, since members are
// destroyed after this body, when the waits are over.
SystemBus::~SystemBus() {
  if (stuckSocket_ >= 0) close(stuckSocket_);
  end(kitPid_);
  end(polkitPid_);
  end(busPid_);
}

// Reports the first obstacle only, programs before privileges, and leaves `why` untouched when it
// returns true.
bool SystemBus::installed(Kit kit, std::string& why) {
  if (kit == Kit::Stuck) return true;
  struct Program {
    const char* path;
    const char* package;
  };
  std::vector<Program> programs{{DbusDaemon, "dbus-daemon"}, {DbusSend, "dbus-bin"}};
  if (kit != Kit::Absent) {
    programs.insert(
        programs.end(),
        {{RealtimeKitDaemon, "rtkit"}, {PolkitDaemon, "polkitd"}, {Unshare, "util-linux"}});
  }
  for (const Program& program : programs) {
    if (access(program.path, X_OK) != 0) {
      why = std::string(program.path) + " is missing (Debian package " + program.package + ")";
      return false;
    }
  }
  if (kit != Kit::Absent && geteuid() != 0) {
    why = "rtkit-daemon and polkitd start as root, and the test runs as root";
    return false;
  }
  return true;
}

// A log that was never written gives its heading alone, since an unreadable file reads as "".
std::string SystemBus::log() const {
  std::string text;
  for (const char* file : {"bus.log", "polkit.log", "rtkit.log"}) {
    text += std::string("== ") + file + "\n" + readWholeFile(dir_.file(file));
  }
  return text;
}

// Asks the bus through dbus-send and looks for "boolean true" in the printed reply. A query that
// fails prints no such text, so it counts as "not owned yet" and the caller tries again.
bool SystemBus::hasOwner(const std::string& name) const {
  const std::string command = std::string(DbusSend) + " --bus=" + address() +
                              " --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus"
                              " org.freedesktop.DBus.NameHasOwner string:" +
                              name + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return false;
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
  pclose(out);
  return text.find("boolean true") != std::string::npos;
}

bool SystemBus::waitForName(pid_t pid, const std::string& name, double patienceSeconds) const {
  // The cast turns fractional seconds into the clock's own whole ticks, so that the deadline has
  // the type now() returns.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(patienceSeconds));
  while (!hasOwner(name)) {
    // A daemon that has exited will never take its name: this gives up at once instead of using up
    // the patience.
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(PollStep);
  }
  return true;
}

bool SystemBus::start(Kit kit, double patienceSeconds) {
  // An empty path means that the temporary folder could not be made. The other two conditions
  // refuse a second start.
  if (dir_.path().empty() || busPid_ > 0 || stuckSocket_ >= 0) return false;
  // The bus's socket and the rules must be open to the users the daemons and the game run as.
  chmod(dir_.path().c_str(), 0755);
  if (kit == Kit::Stuck) return startStuck();
  std::string config = BusConfig;
  // 8 is the length of "@SOCKET@".
  config.replace(config.find("@SOCKET@"), 8, socketPath());
  dir_.write("bus.conf", config);
  // With --nofork the daemon keeps the pid returned here, which the waiting and the ending rely
  // on.
  busPid_ = spawn({DbusDaemon, "--config-file=" + dir_.file("bus.conf"), "--nofork", "--nopidfile"},
                  address(), dir_.file("bus.log"));
  if (busPid_ < 0 ||
      waitForSocket(busPid_, socketPath(), patienceSeconds, PollStep) != SocketWait::Answered) {
    return false;
  }
  chmod(socketPath().c_str(), 0777);
  if (kit == Kit::Absent) return true;

  // Without a grant a placeholder is still written: that creates the rules folder, which the bind
  // mount below needs, and polkitd reads only names ending in .rules.
  dir_.write(kit == Kit::Granting ? "rules/50-test.rules" : "rules/.none",
             kit == Kit::Granting ? GrantingRule : "");
  chmod(dir_.file("rules").c_str(), 0755);
  chmod(dir_.file("rules/50-test.rules").c_str(), 0644);
  // The machine's own rules stay as they are: only polkitd's namespace sees the test's.
  polkitPid_ = spawn({Unshare, "--mount", "--propagation", "private", "/bin/sh", "-c",
                      "mount --bind \"$1\" \"$2\" && exec \"$3\" --no-debug", "sh",
                      dir_.file("rules"), RulesFolder, PolkitDaemon},
                     address(), dir_.file("polkit.log"));
  // unshare and the shell each replace themselves by exec, so this pid becomes polkitd's own and
  // its early exit is noticed.
  if (polkitPid_ < 0 || !waitForName(polkitPid_, PolkitName, patienceSeconds)) return false;
  // Its own resource limits would end it at its first line in a log file.
  kitPid_ = spawn({RealtimeKitDaemon, "--stderr", "--no-limit-resources"}, address(),
                  dir_.file("rtkit.log"));
  return kitPid_ > 0 && waitForName(kitPid_, KitName, patienceSeconds);
}

bool SystemBus::startStuck() {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  const std::string path = socketPath();
  // The path needs room for its closing zero too: one exactly as long as sun_path is refused.
  if (path.size() >= sizeof where.sun_path) return false;
  std::memcpy(where.sun_path, path.c_str(), path.size() + 1);
  stuckSocket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // On failure the descriptor stays in stuckSocket_, and the destructor closes it.
  if (stuckSocket_ < 0 ||
      bind(stuckSocket_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
      listen(stuckSocket_, StuckBacklog) != 0) {
    return false;
  }
  return chmod(path.c_str(), 0777) == 0;
}

}  // namespace testing_support
