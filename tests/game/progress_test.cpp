// The progress file: what it holds, a file that is not ours, a folder the game may not write,
// and two games saving at once.
#include "game/progress.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace {

using game::Progress;

constexpr uid_t NobodyId = 65534;

Progress progressOf(int packLevel, std::map<std::uint64_t, int> seeds) {
  Progress p;
  p.packLevel = packLevel;
  p.seedLevels = std::move(seeds);
  return p;
}

void expectSame(const Progress& a, const Progress& b) {
  EXPECT_EQ(a.packLevel, b.packLevel);
  EXPECT_EQ(a.seedLevels, b.seedLevels);
}

int stderrLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ProgressFolder, FollowsTheUsersStateFolder) {
  EXPECT_EQ(game::progressFolder("/x/state", "/home/a"), "/x/state/dedale");
  EXPECT_EQ(game::progressFolder(nullptr, "/home/a"), "/home/a/.local/state/dedale");
  EXPECT_EQ(game::progressFolder("", "/home/a"), "/home/a/.local/state/dedale");
  EXPECT_EQ(game::progressFolder("relative", "/home/a"), "/home/a/.local/state/dedale");
  EXPECT_EQ(game::progressFolder(nullptr, nullptr), "");
  EXPECT_EQ(game::progressFolder(nullptr, "relative"), "");
}

TEST(ProgressText, ReadsBackWhatItWrites) {
  for (const Progress& p : {progressOf(game::NoLevel, {}), progressOf(9, {}),
                            progressOf(0, {{0, 3}, {18446744073709551615ULL, 12}})}) {
    Progress read = progressOf(77, {{5, 5}});
    ASSERT_TRUE(game::parseProgress(game::progressText(p), read));
    expectSame(read, p);
  }
}

TEST(ProgressText, RefusesWhatItCannotHaveWritten) {
  const std::string head = "dedale-progression 1\n";
  const char* bodies[] = {
      "niveaux 4",  // cut short: no line feed at the end
      "niveaux -1\n",
      "niveaux x\n",
      "niveaux 4 5\n",
      "niveaux\n",
      "niveaux 4\nniveaux 5\n",  // twice
      "graine 1\n",
      "graine 1 2 3\n",
      "graine 1 2\ngraine 1 3\n",
      "graine 18446744073709551616 1\n",  // seed out of range
      "niveaux  4\n",
      " niveaux 4\n",
      "niveaux 4 \n",
      "niveau 4\n",
      "\n",
      "niveaux 99999999999\n",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    Progress read = progressOf(77, {});
    EXPECT_FALSE(game::parseProgress(head + body, read));
    EXPECT_EQ(read.packLevel, 77);
  }
  Progress read;
  EXPECT_FALSE(game::parseProgress("", read));
  EXPECT_FALSE(game::parseProgress("niveaux 4\n", read));  // no header
  EXPECT_FALSE(game::parseProgress("dedale-progression 2\nniveaux 4\n", read));
}

TEST(ProgressFile, SavesIntoAFolderItCreatesAndKeepsTheHighestLevels) {
  testing_support::TempDir dir;
  const std::string folder = dir.file("state/deep/dedale");
  Progress read;
  EXPECT_EQ(game::readProgress(folder, read), game::ProgressMissing);

  game::ProgressStatus found = game::ProgressOk;
  ASSERT_EQ(game::saveProgress(folder, progressOf(5, {{1, 2}}), found), game::ProgressOk);
  EXPECT_EQ(found, game::ProgressMissing);
  ASSERT_EQ(game::saveProgress(folder, progressOf(3, {{1, 7}, {2, 1}}), found), game::ProgressOk);
  EXPECT_EQ(found, game::ProgressOk);
  ASSERT_EQ(game::readProgress(folder, read), game::ProgressOk);
  expectSame(read, progressOf(5, {{1, 7}, {2, 1}}));

  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((folder + "/" + game::ProgressFileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing is left beside the file.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(ProgressFile, ACorruptFileIsNoProgressWithOneLineAndTheNextSaveReplacesIt) {
  for (const bool continuing : {true, false}) {
    SCOPED_TRACE(continuing ? "read for --continuer" : "met by a save");
    testing_support::TempDir dir;
    dir.write(std::string("dedale/") + game::ProgressFileName, "dedale-progression 1\nniveaux 1");
    game::ProgressStore store(dir.file("dedale"));
    testing::internal::CaptureStderr();
    if (continuing) {
      EXPECT_EQ(store.continuePackLevel(), 0);
    }
    store.recordPackLevel(4);
    store.recordPackLevel(5);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrLines(said), 1) << said;
    EXPECT_NE(said.find(dir.file("dedale")), std::string::npos) << said;
    Progress read;
    ASSERT_EQ(game::readProgress(dir.file("dedale"), read), game::ProgressOk);
    EXPECT_EQ(read.packLevel, 5);
  }
}

TEST(ProgressFile, MissingOrUnreadableFilesGiveLevelZeroWithOneLine) {
  testing_support::TempDir dir;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    game::ProgressStatus status;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, game::ProgressMissing},
      {"a folder in its place",
       [](const std::string& f) {
         std::filesystem::create_directories(f + "/" + game::ProgressFileName);
       },
       game::ProgressUnreadable},
      {"a file that is not ours",
       [](const std::string& f) {
         std::filesystem::create_directories(f);
         std::ofstream(f + "/" + game::ProgressFileName) << std::string(3 << 20, 'x');
       },
       game::ProgressCorrupt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir.file("case" + std::to_string(n++));
    c.make(folder);
    Progress read;
    EXPECT_EQ(game::readProgress(folder, read), c.status);
    game::ProgressStore store(folder);
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.continueSeedLevel(3), 0);
    EXPECT_EQ(stderrLines(testing::internal::GetCapturedStderr()), 1);
  }
}

TEST(ProgressFile, WithoutAStateFolderTheGameSaysOnceThatItCannotSave) {
  game::ProgressStore noFolder("");
  testing::internal::CaptureStderr();
  noFolder.recordPackLevel(1);
  noFolder.recordPackLevel(2);
  EXPECT_EQ(stderrLines(testing::internal::GetCapturedStderr()), 1);

  game::ProgressStore unused;  // a game built by a test, not by the program
  testing::internal::CaptureStderr();
  unused.recordPackLevel(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Runs `body` in a child process that has no right to write the test's files (as the user
// nobody when the tests run as root, who may write anywhere); returns its exit status.
int runUnprivileged(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(NobodyId) != 0 || setuid(NobodyId) != 0)) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(ProgressFile, AReadOnlyFolderSaysOnceThatItCannotSaveAndKeepsWhatItHad) {
  testing_support::TempDir dir;
  const std::string folder = dir.file("dedale");
  game::ProgressStatus found = game::ProgressOk;
  ASSERT_EQ(game::saveProgress(folder, progressOf(2, {}), found), game::ProgressOk);
  chmod(dir.path().c_str(), 0755);
  chmod(folder.c_str(), 0555);
  chmod((folder + "/" + game::ProgressFileName).c_str(), 0644);

  const int lines = runUnprivileged([&folder] {
    game::ProgressStore store(folder);
    testing::internal::CaptureStderr();
    // The level to continue from is still read.
    if (store.continuePackLevel() != 2) return 50;
    for (int level = 3; level < 8; ++level) store.recordPackLevel(level);
    store.recordSeedLevel(9, 1);
    return stderrLines(testing::internal::GetCapturedStderr());
  });
  EXPECT_EQ(lines, 1);
  Progress read;
  ASSERT_EQ(game::readProgress(folder, read), game::ProgressOk);
  EXPECT_EQ(read.packLevel, 2);
  chmod(folder.c_str(), 0700);
}

TEST(ProgressFile, TwoGamesSavingAtOnceNeverLeaveAHalfWrittenFileNorLoseALevel) {
  testing_support::TempDir dir;
  const std::string folder = dir.file("dedale");
  constexpr int Saves = 100;
  pid_t games[2];
  for (int g = 0; g < 2; ++g) {
    games[g] = fork();
    if (games[g] == 0) {
      game::ProgressStore store(folder);
      for (int level = 0; level < Saves; ++level) {
        store.recordSeedLevel(static_cast<std::uint64_t>(g), level);
        store.recordPackLevel(level * 2 + g);
      }
      _exit(0);
    }
  }
  int corrupt = 0, reads = 0;
  for (bool running = true; running;) {
    running = false;
    for (const pid_t child : games) {
      if (waitpid(child, nullptr, WNOHANG) == 0) running = true;
    }
    Progress read;
    const game::ProgressStatus status = game::readProgress(folder, read);
    if (status != game::ProgressOk && status != game::ProgressMissing) ++corrupt;
    ++reads;
  }
  EXPECT_EQ(corrupt, 0) << "of " << reads << " reads";
  Progress read;
  ASSERT_EQ(game::readProgress(folder, read), game::ProgressOk);
  expectSame(read, progressOf((Saves - 1) * 2 + 1, {{0, Saves - 1}, {1, Saves - 1}}));
}

}  // namespace
