// What scripts/install-deps asks apt for, without touching the machine's packages: the lists it
// prints for playing, testing and CI, its choice of a sound server for tests, and apt's
// simulation of each list against this machine's package lists, on this machine and on one
// with nothing installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/apt_simulation.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using testing_support::runShellCommand;
using testing_support::SimulatedInstall;
using testing_support::TempDir;

// Every package that is, or brings up, a player's sound server.
const std::set<std::string> SoundServers = {
    "pulseaudio",    "pipewire",    "pipewire-pulse",         "pipewire-audio",
    "pipewire-alsa", "wireplumber", "pipewire-media-session", "jackd",
    "jackd2"};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> all;
  for (std::string word; in >> word;) all.push_back(word);
  return all;
}

// The packages `scripts/install-deps <use> --list` prints; `prelude` runs first in the shell.
std::vector<std::string> listFor(const std::string& use, const std::string& prelude = "") {
  std::string output;
  EXPECT_EQ(runShellCommand(prelude + "'" INSTALL_DEPS "' " + use + " --list", output), 0)
      << use << ": " << output;
  return words(output);
}

bool holds(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::vector<std::string> serversIn(const std::vector<std::string>& list) {
  std::vector<std::string> servers;
  for (const std::string& p : list)
    if (SoundServers.count(p) != 0) servers.push_back(p);
  return servers;
}

std::string joined(const std::vector<std::string>& list) {
  std::string all;
  for (const std::string& p : list) all += " " + p;
  return all;
}

TEST(SetupScripts, PlayingNeedsNoSoundServerAndTestingBuildsWhatPlayingBuilds) {
  const std::vector<std::string> play = listFor(""), test = listFor("test"), ci = listFor("ci");
  ASSERT_FALSE(play.empty());
  EXPECT_EQ(serversIn(play), std::vector<std::string>{}) << joined(play);
  for (const std::string& p : play) {
    EXPECT_TRUE(holds(test, p)) << p << " is in the play list, not in the test list";
    EXPECT_TRUE(holds(ci, p)) << p << " is in the play list, not in the CI list";
  }
  for (const char* tool : {"libgtest-dev", "lintian", "man-db", "pulseaudio-utils"})
    EXPECT_TRUE(holds(test, tool)) << tool << " in" << joined(test);
  for (const char* server : {"pulseaudio", "pipewire-pulse", "wireplumber"})
    EXPECT_TRUE(holds(ci, server)) << server << " in" << joined(ci);

  std::string output;
  EXPECT_EQ(runShellCommand("'" INSTALL_DEPS "' --lister", output), 2) << output;
}

// The server that testing installs depends on the ones the machine has: a stand-in dpkg-query
// first on the PATH says which packages are installed.
TEST(SetupScripts, TestingAddsASoundServerOnlyWhereNoneIsInstalled) {
  const struct {
    const char* installed;
    std::vector<std::string> added;
  } machines[] = {
      {"", {"pulseaudio"}},
      {"pipewire", {"pipewire-pulse", "wireplumber", "pipewire-alsa"}},
      {"pulseaudio", {}},
      {"pipewire pipewire-pulse", {}},
      {"pipewire pipewire-pulse wireplumber pipewire-alsa pipewire-audio", {}},
      {"pulseaudio pipewire pipewire-pulse", {}},
  };
  for (const auto& m : machines) {
    TempDir bin;
    bin.write("dpkg-query", std::string("#!/bin/sh\nfor p in ") + m.installed +
                                "; do [ \"$p\" = \"$3\" ] && printf 'install ok installed' && "
                                "exit 0; done\nexit 1\n");
    const std::string prelude =
        "chmod +x '" + bin.file("dpkg-query") + "' && PATH='" + bin.path() + "':\"$PATH\" ";
    EXPECT_EQ(serversIn(listFor("test", prelude)), m.added) << "installed: " << m.installed;
    EXPECT_EQ(serversIn(listFor("", prelude)), std::vector<std::string>{})
        << "installed: " << m.installed;
  }
}

// The lists a simulation reads keep every package its request can reach, whatever the relation,
// and drop only those that nothing asked for reaches.
TEST(AptLists, ACutKeepsEveryPackageARequestCanReach) {
  const std::string list =
      "Package: game\nVersion: 1\nDepends: libc6 (>= 2.36), libsound1 | libsound-alt,\n"
      " sound-api\nRecommends: route:any\nConflicts: oldgame (<< 1)\n\n"
      "Package: libsound1\nDepends: libsound-data\n\n"
      "Package: libsound-alt\n\n"
      "Package: libsound-data\n\n"
      "Package: impl\nProvides: sound-api (= 2)\n\n"
      "Package: route\n\nPackage: oldgame\n\nPackage: libc6\n\n"
      "Package: breaker\nBreaks: game\n\n"
      "Package: user\nDepends: libc6, game\n\n"
      "Package: base-files\nEssential: yes\nPre-Depends: tiny\n\n"
      "Package: tiny\n\n"
      "Package: required-one\nPriority: required\n\n"
      "Package: libsound1\nVersion: 2\nDepends: libsound-next\n\n"
      "Package: libsound-next\n";
  testing_support::AptLists lists;
  lists.add("example_Packages", list);
  ASSERT_EQ(lists.entryCount(), 15u);
  const std::set<std::string> kept = {"game",         "libsound1",  "libsound-alt", "libsound-data",
                                      "sound-api",    "impl",       "route",        "oldgame",
                                      "libc6",        "base-files", "tiny",         "required-one",
                                      "libsound-next"};
  EXPECT_EQ(lists.reachable({"game"}), kept);

  TempDir cut;
  ASSERT_TRUE(lists.writeCut(kept, cut.path()));
  const std::string written = testing_support::readWholeFile(cut.file("example_Packages"));
  std::set<std::string> names;
  for (const auto& entry : testing_support::readEntries(written)) names.insert(entry.package);
  std::set<std::string> packages = kept;
  packages.erase("sound-api");  // a name only provided has no entry of its own
  EXPECT_EQ(names, packages) << written;
  EXPECT_NE(written.find("Package: game\nVersion: 1\nDepends: libc6 (>= 2.36), libsound1 | "
                         "libsound-alt,\n sound-api\n"),
            std::string::npos)
      << written;
}

class AptSimulation : public testing::Test {
 protected:
  void SetUp() override {
    empty_.write("status", "");
    std::string why;
    if (!lists_.load(why)) GTEST_SKIP() << why;
  }
  std::string emptyStatus() const { return empty_.file("status"); }
  const testing_support::AptLists& lists() const { return lists_; }

 private:
  TempDir empty_;
  testing_support::AptLists lists_;
};

// Every list simulated at once, without recommends as scripts/install-deps installs: playing
// installs no sound server, even through dependencies; on a PipeWire desktop (Debian 12's GNOME
// depends on pipewire-audio, which conflicts with pulseaudio) neither playing nor testing takes
// anything away, and both resolve beside it on a fresh machine; a fresh CI machine takes both
// servers side by side.
TEST_F(AptSimulation, PlayingAddsNoServerNeitherListDisturbsPipewireAudioAndCITakesBoth) {
  const std::vector<std::string> desktop = {"pipewire-audio"}, play = listFor("");
  std::vector<std::string> test;  // a machine with PipeWire is given no other server
  for (const std::string& p : listFor("test"))
    if (SoundServers.count(p) == 0) test.push_back(p);
  // Playing on a fresh machine, CI on a fresh machine, the desktop alone here, then each list
  // beside it here and on a fresh machine.
  std::vector<testing_support::InstallRequest> requests = {
      {play, false, emptyStatus()}, {listFor("ci"), false, emptyStatus()}, {desktop, false, ""}};
  for (const auto& list : {play, test}) {
    std::vector<std::string> request = desktop;
    request.insert(request.end(), list.begin(), list.end());
    requests.push_back({request, false, ""});
    requests.push_back({request, false, emptyStatus()});
  }
  const std::vector<SimulatedInstall> results = testing_support::simulateAtOnce(lists(), requests);

  [&fresh = results[0]] {
    SCOPED_TRACE("playing installs no sound server, even through dependencies");
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    ASSERT_FALSE(fresh.installed.empty()) << fresh.output;
    for (const std::string& server : SoundServers)
      EXPECT_EQ(fresh.installed.count(server), 0u) << server << " installed by:\n" << fresh.output;
  }();
  [&s = results[1]] {
    SCOPED_TRACE("a fresh CI machine takes both servers side by side");
    ASSERT_EQ(s.status, 0) << s.output;
    for (const char* server : {"pulseaudio", "pipewire-pulse", "wireplumber"})
      EXPECT_EQ(s.installed.count(server), 1u) << server << " in\n" << s.output;
  }();
  [&results] {
    SCOPED_TRACE("neither playing nor testing removes a package beside pipewire-audio");
    const SimulatedInstall& alone = results[2];
    ASSERT_EQ(alone.status, 0) << alone.output;
    for (size_t i = 3; i < results.size(); i += 2) {
      const SimulatedInstall &here = results[i], &fresh = results[i + 1];
      ASSERT_EQ(here.status, 0) << here.output;
      EXPECT_EQ(here.removed, alone.removed) << here.output;
      ASSERT_EQ(fresh.status, 0) << fresh.output;
      EXPECT_EQ(fresh.removed, std::set<std::string>{}) << fresh.output;
      EXPECT_EQ(fresh.installed.count("pulseaudio"), 0u) << fresh.output;
    }
  }();
}

}  // namespace
