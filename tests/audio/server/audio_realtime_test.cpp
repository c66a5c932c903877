// The layer's own stream asks a real-time priority for the thread that renders it: by itself
// where the process may, else from RealtimeKit on a system bus of the test's own, with the
// game's process as an unprivileged user; and plays on at the ordinary priority, saying
// nothing, where there is no bus, no RealtimeKit, a refusal or a bus that never answers, which
// holds up the opening not at all. What the thread got is read from the kernel.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "support/program_copy.h"
#include "support/pulse_server.h"
#include "support/slowness.h"
#include "support/system_bus.h"
#include "support/temp_dir.h"

namespace {

using testing_support::PulseServer;
using testing_support::SystemBus;

constexpr const char* User = "nobody";
constexpr long long RealtimeKitRtTime = 200000;  // µs, rtkit-daemon's own default
constexpr int Granted = 2;                       // ThreadPriority::RealTime
constexpr int Ordinary = 0;                      // ThreadPriority::Normal
// What the opening may take: the server's answers alone, a few milliseconds, whatever the bus.
const double OpenedWithinMs = testing_support::allowed(1000);

struct Case {
  const char* name;
  SystemBus::Kit kit;
  bool bus;     // false: DBUS_SYSTEM_BUS_ADDRESS names a socket that is not there
  bool asUser;  // else as root, who takes real time itself
  bool realTime;
  bool kitAsked;  // whether rtkit-daemon raised a thread
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case Cases[] = {
    {"RealtimeKitGrants", SystemBus::Kit::Granting, true, true, true, true},
    {"RealtimeKitRefuses", SystemBus::Kit::Refusing, true, true, false, false},
    {"NoRealtimeKit", SystemBus::Kit::Absent, true, true, false, false},
    {"NoBus", SystemBus::Kit::Absent, false, true, false, false},
    {"StuckBus", SystemBus::Kit::Stuck, true, true, false, false},
    {"RootTakesItItself", SystemBus::Kit::Granting, true, false, true, false},
};

class ThreadPriority : public testing::TestWithParam<Case> {};

// The probe's `name value` lines.
std::map<std::string, long long> readProbe(const std::string& text) {
  std::map<std::string, long long> values;
  std::istringstream lines(text);
  std::string name;
  long long value = 0;
  while (lines >> name >> value) values[name] = value;
  return values;
}

TEST_P(ThreadPriority, TheStreamsThreadGetsWhatTheSystemGrants) {
  const Case& c = GetParam();
  std::string why;
  if (!PulseServer::installed(why) || !SystemBus::installed(c.kit, why)) GTEST_SKIP() << why;
  const passwd* user = getpwnam(User);
  if (geteuid() != 0 || user == nullptr)
    GTEST_SKIP() << "the test runs as root, with a user nobody";
  PulseServer server;
  ASSERT_TRUE(server.start()) << server.log();
  SystemBus bus;
  if (c.bus) {
    ASSERT_TRUE(bus.start(c.kit)) << bus.log();
  }
  chmod(server.folder().c_str(), 0755);

  // The probe's home and runtime folder, its own.
  testing_support::TempDir home;
  chmod(home.path().c_str(), 0755);
  ASSERT_EQ(chown(home.path().c_str(), user->pw_uid, user->pw_gid), 0);
  server.exportEnvironment();
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
  setenv("PULSE_RUNTIME_PATH", home.file("pulse").c_str(), 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS",
         c.bus ? bus.address().c_str() : ("unix:path=" + home.file("no_bus")).c_str(), 1);
  const testing_support::ProgramCopy probe(home, DEDALE_REALTIME_PROBE, user->pw_uid, user->pw_gid);
  ASSERT_NE(probe.program(), "") << "the probe could not be copied into " << home.path();
  const std::string errors = home.file("stderr");
  // The copy's sanitizer options for the probe alone: this process keeps its own for the next
  // test, whose folder is another.
  std::string command =
      (probe.sanitizerOptions().empty() ? "" : "TSAN_OPTIONS='" + probe.sanitizerOptions() + "' ") +
      std::string(c.asUser ? "setpriv --reuid=" + std::to_string(user->pw_uid) +
                                 " --regid=" + std::to_string(user->pw_gid) + " --clear-groups "
                           : "") +
      probe.program() + " 2>" + errors;
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
  const int status = pclose(out);
  probe.reportsBack();
  ASSERT_EQ(status, 0) << "the stream did not open:\n"
                       << text << testing_support::readWholeFile(errors) << server.log();
  const auto values = readProbe(text);

  EXPECT_GT(values.at("renders"), 0) << "the stream never played";
  EXPECT_LT(values.at("openms"), OpenedWithinMs) << "the opening waited on the bus";
  EXPECT_EQ(testing_support::readWholeFile(errors), "") << "the player was told something";
  if (c.realTime) {
    EXPECT_EQ(values.at("policy") & ~SCHED_RESET_ON_FORK, SCHED_RR) << text << bus.log();
    EXPECT_EQ(values.at("rtprio"), 1);
    EXPECT_EQ(values.at("priority"), Granted);
  } else {
    EXPECT_EQ(values.at("policy"), SCHED_OTHER) << text << bus.log();
    EXPECT_EQ(values.at("nice"), values.at("startnice"));
    EXPECT_EQ(values.at("priority"), Ordinary);
  }
  const bool raisedByKit =
      bus.realtimeKitLog().find("Successfully made thread") != std::string::npos;
  EXPECT_EQ(raisedByKit, c.kitAsked) << bus.realtimeKitLog();
  // RealtimeKit grants real time only to a process bounded by its RLIMIT_RTTIME.
  if (c.kitAsked) {
    EXPECT_GT(values.at("rttime"), 0);
    EXPECT_LE(values.at("rttime"), RealtimeKitRtTime);
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, ThreadPriority, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
