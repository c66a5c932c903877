// The Debian packages cpack makes from the build: dedale (the programs, for this architecture)
// and dedale-data (the level pack, for all), what each holds and asks for, how apt would install
// them beside either desktop's sound server, the programs' hardening, and lintian's verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/apt_simulation.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using testing_support::runShellCommand;
using testing_support::TempDir;

const char* const Programs[] = {"dedale", "dedale-check", "dedale-gen"};

struct Packages {
  std::string game, data;  // paths of the two .deb files
};

// The packages that the fixture test made for this build; false, with the test failed, when one
// is missing.
bool packed(Packages& packages) {
  std::string architecture;
  EXPECT_EQ(runShellCommand("dpkg --print-architecture | tr -d '\\n'", architecture), 0);
  packages.game = PACKAGES_DIR "/dedale_" DEDALE_VERSION "_" + architecture + ".deb";
  packages.data = PACKAGES_DIR "/dedale-data_" DEDALE_VERSION "_all.deb";
  for (const std::string& deb : {packages.game, packages.data}) {
    EXPECT_TRUE(std::filesystem::exists(deb))
        << deb << " is missing: ctest makes it first (Package.MadeOnceForTheTestsThatReadThem)";
  }
  return std::filesystem::exists(packages.game) && std::filesystem::exists(packages.data);
}

std::string shellOutput(const std::string& command) {
  std::string output;
  EXPECT_EQ(runShellCommand(command, output), 0) << command << "\n" << output;
  return output;
}

TEST(Package, TheProgramsDependOnTheirLevelPackWhichIsForEveryArchitecture) {
  Packages packages;
  ASSERT_TRUE(packed(packages));

  const struct {
    const std::string& deb;
    std::vector<std::string> holds, holdsNothingUnder;
  } contents[] = {
      {packages.game,
       {"./usr/games/dedale\n", "./usr/games/dedale-check\n", "./usr/games/dedale-gen\n",
        "./usr/share/man/man6/dedale.6.gz\n", "./usr/share/man/man1/dedale-check.1.gz\n",
        "./usr/share/man/man1/dedale-gen.1.gz\n", "./usr/share/man/fr/man6/dedale.6.gz\n",
        "./usr/share/man/fr/man1/dedale-check.1.gz\n", "./usr/share/man/fr/man1/dedale-gen.1.gz\n",
        "./usr/share/locale/en/LC_MESSAGES/dedale.mo\n", "./usr/share/doc/dedale/copyright\n",
        "./usr/share/doc/dedale/changelog.gz\n", "./usr/share/doc/dedale/README.md\n",
        "./usr/share/lintian/overrides/dedale\n"},
       {"./usr/share/games/"}},
      {packages.data,
       {"./usr/share/games/dedale/Niveau/level0/liste_son.txt\n",
        "./usr/share/games/dedale/Niveau/level0/carte.txt\n",
        "./usr/share/games/dedale/Niveau/level0/liste_son.en.txt\n",
        "./usr/share/doc/dedale-data/copyright\n", "./usr/share/doc/dedale-data/changelog.gz\n",
        "./usr/share/doc/dedale-data/README.md\n", "./usr/share/lintian/overrides/dedale-data\n"},
       {"./usr/games/", "./usr/share/man/", "./usr/share/doc/dedale/"}},
  };
  for (const auto& c : contents) {
    const std::string listing = shellOutput("dpkg-deb -c '" + c.deb + "' | awk '{print $6}'");
    for (const std::string& path : c.holds)
      EXPECT_NE(listing.find(path), std::string::npos) << c.deb << " holds no " << path << listing;
    for (const std::string& folder : c.holdsNothingUnder)
      EXPECT_EQ(listing.find("\n" + folder), std::string::npos) << c.deb << ": " << listing;

    // Each package's changelog opens with this version.
    const std::string doc = c.deb == packages.game ? "dedale" : "dedale-data";
    EXPECT_EQ(shellOutput("dpkg-deb --fsys-tarfile '" + c.deb + "' | tar -xO ./usr/share/doc/" +
                          doc + "/changelog.gz | gzip -dc | head -n 1")
                  .rfind("dedale (" DEDALE_VERSION ") ", 0),
              0u)
        << c.deb;
  }

  const std::string game = shellOutput("dpkg-deb -f '" + packages.game +
                                       "' Version Section Architecture Depends Recommends");
  EXPECT_NE(game.find("Version: " DEDALE_VERSION "\n"), std::string::npos) << game;
  EXPECT_NE(game.find("Section: games\n"), std::string::npos) << game;
  EXPECT_EQ(game.find("Architecture: all"), std::string::npos) << game;
  for (const char* dependency :
       {"dedale-data (= " DEDALE_VERSION ")", "libopenal1", "libsndfile1", "libstdc++6", "libc6"})
    EXPECT_NE(game.find(dependency), std::string::npos) << dependency << " in " << game;
  EXPECT_EQ(game.find("espeak"), std::string::npos) << "only the pack's maker speaks";
  // The ALSA configuration that sends `default` to a server started after the game: PipeWire's
  // own package, or PulseAudio itself.
  EXPECT_NE(game.find("pipewire-alsa | pulseaudio"), std::string::npos) << game;

  const std::string data =
      shellOutput("dpkg-deb -f '" + packages.data + "' Section Architecture Depends Recommends");
  EXPECT_EQ(data, "Section: games\nArchitecture: all\n");
}

// apt takes both packages, and not the game alone; with the game's recommends, a PipeWire
// machine gets PipeWire's ALSA route and no PulseAudio, a PulseAudio machine has its route
// already and gets nothing of PipeWire's.
TEST(Package, AptInstallsBothBesideEitherDesktopsServerWithItsAlsaRoute) {
  Packages packages;
  ASSERT_TRUE(packed(packages));
  TempDir out;
  out.write("empty-status", "");
  const std::string empty = out.file("empty-status");
  testing_support::AptLists lists;
  std::string why;
  if (!lists.load(why)) GTEST_SKIP() << why;

  // A PipeWire desktop without pipewire-audio (which would bring pipewire-alsa itself).
  const struct {
    std::vector<std::string> server;
    const char* route;  // installed with the game, or already by the server
    const char* never;
  } desktops[] = {{{"pipewire-pulse", "wireplumber"}, "pipewire-alsa", "pulseaudio"},
                  {{"pulseaudio"}, "libasound2-plugins", "pipewire-alsa"}};
  // Both packages here, the game alone on a fresh machine, then both beside each desktop's server
  // on a fresh machine: all at once.
  std::vector<testing_support::InstallRequest> requests = {
      {{packages.game, packages.data}, true, ""}, {{packages.game}, true, empty}};
  for (const auto& d : desktops) {
    std::vector<std::string> request = d.server;
    request.insert(request.end(), {packages.game, packages.data});
    requests.push_back({request, true, empty});
  }
  const std::vector<testing_support::SimulatedInstall> results =
      testing_support::simulateAtOnce(lists, requests);

  const auto& here = results[0];
  ASSERT_EQ(here.status, 0) << here.output;
  EXPECT_EQ(here.removed, std::set<std::string>{}) << here.output;
  EXPECT_EQ(here.installed.count("dedale") + here.installed.count("dedale-data"), 2u)
      << here.output;
  const auto& alone = results[1];
  EXPECT_NE(alone.status, 0) << alone.output;
  EXPECT_NE(alone.output.find("dedale-data"), std::string::npos) << alone.output;

  for (size_t i = 0; i < std::size(desktops); ++i) {
    const auto& d = desktops[i];
    const auto& fresh = results[2 + i];
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_EQ(fresh.installed.count(d.route), 1u) << d.server[0] << ":\n" << fresh.output;
    EXPECT_EQ(fresh.installed.count(d.never), 0u) << d.server[0] << ":\n" << fresh.output;
  }
}

TEST(Package, ProgramsAreHardenedAndLintianFindsNothingToSay) {
  Packages packages;
  ASSERT_TRUE(packed(packages));
  // The packages have no source in common, so lintian reads each on its own: one run for each,
  // both at once, while the programs' sections are read.
  std::string output;
  const bool lintian = runShellCommand("command -v lintian", output) == 0;
  const std::string debs[] = {packages.game, packages.data};
  testing_support::CommandOutput verdicts[std::size(debs)];
  std::vector<std::thread> runs;
  for (size_t i = 0; lintian && i < std::size(debs); ++i) {
    runs.emplace_back([&verdicts, &debs, i] {
      verdicts[i] = runShellCommand("lintian --pedantic --display-info --fail-on error,warning '" +
                                    debs[i] + "'");
    });
  }

  TempDir out;
  const std::string tree = out.file("tree");
  shellOutput("dpkg-deb -x '" + packages.game + "' '" + tree + "'");
  for (const char* program : Programs) {
    const std::string path = tree + "/usr/games/" + program;
    const std::string sections = shellOutput("readelf -S -W '" + path + "'");
    EXPECT_EQ(sections.find(" .comment "), std::string::npos) << program;
    const std::string header = shellOutput("readelf -h '" + path + "'");
    EXPECT_NE(header.find("DYN (Position-Independent Executable file)"), std::string::npos)
        << program << ": " << header;
    // Relocations resolved and made read-only before main.
    const std::string dynamic = shellOutput("readelf -d -l -W '" + path + "'");
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << program;
    EXPECT_NE(dynamic.find("GNU_RELRO"), std::string::npos) << program;
    const std::string symbols = shellOutput("readelf --dyn-syms -W '" + path + "'");
    EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << program;
    EXPECT_NE(symbols.find("_chk@"), std::string::npos) << program << ": no fortified call";
  }

  for (std::thread& run : runs) run.join();
  if (!lintian) GTEST_SKIP() << "lintian is not installed (scripts/install-deps test installs it)";
  for (size_t i = 0; i < std::size(debs); ++i) {
    const std::string said = verdicts[i].out + verdicts[i].err;
    EXPECT_EQ(verdicts[i].status, 0) << debs[i] << ":\n" << said;
    for (const char* tag : {"hardening-no-bindnow", "hardening-no-fortify-functions",
                            "hardening-no-pie", "hardening-no-relro", "binary-has-unneeded-section",
                            "arch-dep-package-has-big-usr-share", "unused-override"})
      EXPECT_EQ(said.find(tag), std::string::npos) << tag << " in " << debs[i] << ":\n" << said;
  }
}

}  // namespace
