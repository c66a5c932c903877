// A D-Bus system bus of a test's own in a temporary folder, with RealtimeKit on it where the
// test wants it: rtkit-daemon, and polkitd deciding for it in a mount namespace of its own, where
// the rules folder is the test's: one rule that grants real time to every user, or none (a user
// outside a desktop session is refused). Or a bus that is stuck: its socket takes every
// connection and never answers, as a frozen dbus-daemon's does.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/temp_dir.h"

namespace testing_support {

class SystemBus {
 public:
  // Stuck: no daemon at all, only the socket.
  enum class Kit { Absent, Refusing, Granting, Stuck };

  SystemBus() = default;
  ~SystemBus();  // ends what it started
  SystemBus(const SystemBus&) = delete;
  SystemBus& operator=(const SystemBus&) = delete;

  // Whether this machine can run it (root, the programs); when not, `why` names what is missing.
  static bool installed(Kit kit, std::string& why);
  // Starts the bus, and with a kit rtkit-daemon and polkitd, and waits until both are on it.
  bool start(Kit kit, double patienceSeconds = 5);
  // For DBUS_SYSTEM_BUS_ADDRESS.
  std::string address() const { return "unix:path=" + socketPath(); }
  // What rtkit-daemon said so far: each thread it raised, each refusal.
  std::string realtimeKitLog() const { return readWholeFile(dir_.file("rtkit.log")); }
  std::string log() const;  // everything the three said, for a failure's message

 private:
  TempDir dir_;
  pid_t busPid_ = -1;
  pid_t polkitPid_ = -1;
  pid_t kitPid_ = -1;
  int stuckSocket_ = -1;  // the stuck bus's listening socket

  std::string socketPath() const { return dir_.file("system_bus_socket"); }
  bool startStuck();
  bool hasOwner(const std::string& name) const;
  bool waitForName(pid_t pid, const std::string& name, double patienceSeconds) const;
};

}  // namespace testing_support
