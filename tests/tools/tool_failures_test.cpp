// dedale-check and dedale-gen when what they write is lost or what they read is out of
// reach: each says why on stderr and exits with an error status, never 0.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(ToolFailures, EachSaysWhyAndExitsWithAnError) {
  TempDir tree;
  tree.write("Niveau/level0/carte.txt", "");
  const std::string tooLong = tree.path() + "/" + std::string(PATH_MAX, 'd');
  const std::string check = DEDALE_CHECK;
  const std::string gen = DEDALE_GEN;
  struct Case {
    const char* name;
    std::string command;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"report to a full disk", check + " " + tree.path() + " > /dev/full", 1,
       "dedale-check : impossible d'écrire le rapport : No space left on device\n"},
      {"folder path too long", check + " " + tooLong + " > /dev/null", 2,
       "le chemin du dossier est trop long"},
      {"map to a full standard output", gen + " --seed 1 > /dev/full", 1,
       "dedale-gen : impossible d'écrire la sortie standard : No space left on device\n"},
      {"timer to a full standard output", gen + " --seed 1 --timer 3 > /dev/full", 1,
       "impossible d'écrire la sortie standard : No space left on device\n"},
      {"map to a full file", gen + " --seed 1 --out /dev/full", 1,
       "dedale-gen : impossible d'écrire « /dev/full » : No space left on device\n"},
      {"map to a folder that is not there", gen + " --seed 1 --out " + tree.file("no/map.txt"), 1,
       "map.txt » : No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const testing_support::CommandOutput run = testing_support::runShellCommand(c.command);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << "\n" << run.err;
  }
}

// A map written over an old one replaces it whole or not at all: past a file-size limit the
// old map stays as it was, with no temporary file beside it; a write that succeeds keeps the
// old file's rights and, through a link, replaces the map the link names.
TEST(ToolFailures, AMapThatCannotBeWrittenWholeLeavesTheOldOne) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string gen = DEDALE_GEN;
  const std::string old = testing_support::runShellCommand(gen + " --seed 1").out;
  ASSERT_GT(old.size(), 100u);
  dir.write("carte.txt", old);
  fs::permissions(dir.file("carte.txt"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (const char* limit : {"100", "0"}) {
    // SIGXFSZ ignored, so the write fails with EFBIG rather than the tool being killed.
    const testing_support::CommandOutput run =
        testing_support::runShellCommand("trap '' XFSZ; prlimit --fsize=" + std::string(limit) +
                                         " -- " + gen + " --seed 2 --out " + dir.file("carte.txt"));
    EXPECT_EQ(run.status, 1) << limit << "\n" << run.err;
    // Under a limit of 0 the message cannot reach the file that stands for stderr either.
    if (std::string(limit) != "0") {
      EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    }
    EXPECT_EQ(testing_support::readWholeFile(dir.file("carte.txt")), old) << limit;
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file is left, limit " << limit;
  }

  fs::create_symlink("carte.txt", dir.file("lien.txt"));
  const testing_support::CommandOutput run =
      testing_support::runShellCommand(gen + " --seed 2 --out " + dir.file("lien.txt"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::readWholeFile(dir.file("carte.txt")),
            testing_support::runShellCommand(gen + " --seed 2").out);
  EXPECT_TRUE(fs::is_symlink(dir.file("lien.txt")));
  EXPECT_EQ(fs::status(dir.file("carte.txt")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Root reads every folder, so under root the checker runs as "nobody" to meet the refusal:
// a level 0 that cannot be read, and a tree that cannot even be entered, each called so
// rather than missing.
TEST(ToolFailures, AnUnreadableFolderIsCalledUnreadable) {
  const std::string asOther =
      geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
  TempDir tree;
  tree.write("Niveau/level0/carte.txt", "");
  namespace fs = std::filesystem;
  const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  for (const std::string& folder : {tree.path(), tree.file("Niveau")})
    fs::permissions(folder, open);
  struct Case {
    std::string closed;  // the folder no one may read
    int status;
    std::string finding;
  };
  const std::vector<Case> cases = {
      {tree.file("Niveau/level0"), 1,
       "Niveau 0 : erreur : dossier « " + tree.file("Niveau/level0") +
           " » illisible (Permission denied)"},
      {tree.file("Niveau"), 2,
       "Arborescence : erreur : dossier « " + tree.file("Niveau/level0") +
           " » illisible (Permission denied)"},
  };
  for (const Case& c : cases) {
    fs::permissions(c.closed, fs::perms::none);
    const testing_support::CommandOutput run =
        testing_support::runShellCommand(asOther + DEDALE_CHECK + " " + tree.path());
    fs::permissions(c.closed, open);
    EXPECT_EQ(run.status, c.status) << c.closed << "\n" << run.err;
    EXPECT_NE(run.out.find(c.finding), std::string::npos) << run.out;
  }
}

}  // namespace
