// The progress file: what it holds, a file that is not ours, a folder the game may not write,
// one locked by another game, and two games saving at once.
#include "game/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
  EXPECT_EQ(a.lastSeed, b.lastSeed);
}

int stderrLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(StateFolder, FollowsTheUsersStateFolder) {
  EXPECT_EQ(game::userStateFolder("/x/state", "/home/a").path, "/x/state/dedale");
  EXPECT_EQ(game::userStateFolder(nullptr, "/home/a").path, "/home/a/.local/state/dedale");
  EXPECT_EQ(game::userStateFolder("", "/home/a").path, "/home/a/.local/state/dedale");
  EXPECT_EQ(game::userStateFolder("relative", "/home/a").path, "/home/a/.local/state/dedale");
  EXPECT_EQ(game::userStateFolder(nullptr, nullptr).path, "");
  EXPECT_EQ(game::userStateFolder(nullptr, "relative").path, "");
}

// The progress and the volumes make their folder by this one rule: a home that is not there
// is never made, nor a folder above it, even for an XDG_STATE_HOME outside it.
TEST(StateFolder, IsMadeNeitherAsAMissingHomeNorAboveIt) {
  struct Case {
    const char* what;
    const char* folder;  // below the test's folder
    const char* home;    // below the test's folder
    bool homeThere;
    bool made;
  };
  const Case cases[] = {
      {"inside the home", "home/.local/state/dedale", "home", true, true},
      {"inside a missing home", "home/.local/state/dedale", "home", false, false},
      {"above a missing home", "a/state/dedale", "a/home", false, false},
      {"beside a missing home", "state/dedale", "home", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    if (c.homeThere) std::filesystem::create_directories(dir.file(c.home));
    EXPECT_EQ(game::makeStateFolder({dir.file(c.folder), dir.file(c.home)}), c.made);
    EXPECT_EQ(std::filesystem::is_directory(dir.file(c.folder)), c.made);
    EXPECT_EQ(std::filesystem::exists(dir.file(c.home)), c.homeThere);
  }
  EXPECT_FALSE(game::makeStateFolder({"", "/"}));
  EXPECT_FALSE(game::makeStateFolder({"relative/dedale", ""}));
}

TEST(ProgressText, ReadsBackWhatItWrites) {
  Progress trees = progressOf(2, {{1, 1}});
  // Any path a folder can have: spaces, a backslash, a line feed, an escape.
  trees.treeLevels = {{"/home/a/mes niveaux", 40}, {"/x\\y\n\x1b]0;t\x07 ", 0}};
  trees.lastSeed = 18446744073709551615ULL;
  for (const Progress& p : {progressOf(game::NoLevel, {}), progressOf(9, {}),
                            progressOf(0, {{0, 3}, {18446744073709551615ULL, 12}}), trees}) {
    Progress read = progressOf(77, {{5, 5}});
    ASSERT_TRUE(game::parseProgress(game::progressText(p), read));
    expectSame(read, p);
    EXPECT_EQ(read.treeLevels, p.treeLevels);
    // One entry a line, whatever the path holds.
    const std::string text = game::progressText(p);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              1 + (p.packLevel != game::NoLevel) + p.seedLevels.size() + p.treeLevels.size() +
                  p.lastSeed.has_value());
  }
}

// A line that does not read costs only itself; the lines around it are kept.
TEST(ProgressText, KeepsEveryLineThatReadsAndOnlyThose) {
  const std::string head = "dedale-progression 1\n";
  const char* badLines[] = {
      "niveaux -1",
      "niveaux x",
      "niveaux 4 5",
      "niveaux",
      "graine 1",
      "graine 1 2 3",
      "graine abc 3",
      "graine 18446744073709551616 1",  // seed out of range
      "niveaux  4",
      " niveaux 4",
      "niveaux 4 ",
      "niveau 4",
      "",
      "niveaux 99999999999",
      "dossier 3 relatif/chemin",
      "dossier x /a",
      "dossier 3",
      "dossier 3 /a\\q",  // a backslash that is no escape
      "derniere-graine",
      "derniere-graine x",
      "derniere-graine 1 2",
  };
  for (const char* bad : badLines) {
    SCOPED_TRACE(bad);
    Progress read = progressOf(77, {});
    EXPECT_FALSE(game::parseProgress(head + "niveaux 7\n" + bad + "\ngraine 42 5\n", read));
    expectSame(read, progressOf(7, {{42, 5}}));
    EXPECT_TRUE(read.treeLevels.empty());
  }
  // A line written twice reads as the higher level.
  Progress read;
  EXPECT_TRUE(game::parseProgress(head + "niveaux 4\nniveaux 5\ngraine 1 3\ngraine 1 2\n", read));
  expectSame(read, progressOf(5, {{1, 3}}));
  // A last line cut short may have lost digits: it does not count.
  EXPECT_FALSE(game::parseProgress(head + "graine 1 2\nniveaux 4", read));
  expectSame(read, progressOf(game::NoLevel, {{1, 2}}));
  // No header, another version, nothing: not a progress file, nothing read.
  for (const char* text : {"", "niveaux 4\n", "dedale-progression 2\nniveaux 4\n"}) {
    EXPECT_FALSE(game::parseProgress(text, read));
    expectSame(read, progressOf(game::NoLevel, {}));
  }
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

// A damaged file keeps its good lines for --continuer and for the next save, and is kept as
// it was beside the new one (the last one only), all told in one line.
TEST(ProgressFile, ADamagedFileKeepsItsGoodLinesAndACopyWithOneLine) {
  const std::string damaged = "dedale-progression 1\nniveaux 7\ngraine 42 5\ngraine abc 3\n";
  for (const bool continuing : {true, false}) {
    SCOPED_TRACE(continuing ? "read for --continuer" : "met by a save");
    testing_support::TempDir dir;
    dir.write(std::string("dedale/") + game::DamagedCopyName, "an older damaged file\n");
    dir.write(std::string("dedale/") + game::ProgressFileName, damaged);
    game::ProgressStore store(dir.file("dedale"));
    testing::internal::CaptureStderr();
    if (continuing) {
      EXPECT_EQ(store.continuePackLevel(), 7);
    }
    store.recordPackLevel(4);
    store.recordPackLevel(8);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrLines(said), 1) << said;
    EXPECT_NE(said.find(dir.file("dedale")), std::string::npos) << said;
    EXPECT_NE(said.find(game::DamagedCopyName), std::string::npos) << said;
    Progress read;
    ASSERT_EQ(game::readProgress(dir.file("dedale"), read), game::ProgressOk);
    expectSame(read, progressOf(8, {{42, 5}}));
    EXPECT_EQ(testing_support::readWholeFile(dir.file("dedale/") + game::DamagedCopyName), damaged);
  }
}

// A file of old days, with no tree lines: its level counts for the default levels only; each
// --niveaux tree keeps its own level, and no tree's save touches another's.
TEST(ProgressFile, EachLevelTreeKeepsItsOwnLevel) {
  testing_support::TempDir dir;
  const std::string folder = dir.file("dedale");
  dir.write("dedale/" + std::string(game::ProgressFileName), "dedale-progression 1\nniveaux 7\n");
  game::ProgressStore stranger(folder);
  stranger.playTree("/home/a/grand");
  EXPECT_EQ(stranger.continuePackLevel(), 0);
  stranger.recordPackLevel(40);
  game::ProgressStore other(folder);
  other.playTree("/home/a/petit");
  other.recordPackLevel(3);
  game::ProgressStore pack(folder);
  EXPECT_EQ(pack.continuePackLevel(), 7);
  pack.recordPackLevel(5);  // lower than saved: nothing changes
  stranger.recordPackLevel(12);
  EXPECT_EQ(stranger.continuePackLevel(), 40);
  Progress read;
  ASSERT_EQ(game::readProgress(folder, read), game::ProgressOk);
  EXPECT_EQ(read.packLevel, 7);
  EXPECT_EQ(read.treeLevels,
            (std::map<std::string, int>{{"/home/a/grand", 40}, {"/home/a/petit", 3}}));
}

TEST(ProgressContinue, StartsAtTheHighestLevelAtOrBelowTheSavedOneThatHasAMap) {
  const struct {
    int saved;
    int maps;  // levels 0 .. maps-1 have a map, and level 20
    int expected;
  } cases[] = {
      {40, 12, 20}, {19, 12, 11}, {11, 12, 11}, {5, 12, 5}, {0, 12, 0}, {7, 0, 0}, {25, 0, 20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        game::continueLevel(c.saved, [&c](int level) { return level < c.maps || level == 20; }),
        c.expected)
        << c.saved << " saved, " << c.maps << " maps";
  }
}

// Temporary files that a save killed before its rename left behind go at the next save; other
// files of the folder stay.
TEST(ProgressFile, ASaveRemovesTheTemporaryFilesAKilledSaveLeft) {
  testing_support::TempDir dir;
  const std::string prefix = "dedale/." + std::string(game::ProgressFileName);
  for (const char* name : {".Ab12Xy", ".zzzzzz"}) dir.write(prefix + name, "dedale-pro");
  dir.write(prefix + ".notours", "x");
  dir.write("dedale/notes.txt", "x");
  game::ProgressStatus found = game::ProgressOk;
  ASSERT_EQ(game::saveProgress(dir.file("dedale"), progressOf(1, {}), found), game::ProgressOk);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("dedale")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"." + std::string(game::ProgressFileName) + ".notours",
                                             "notes.txt", game::ProgressFileName}));
}

// A home that is not there, as system users' are, is never made to save progress: the game
// says once that it cannot save, and plays on. Below a home that is there, the folders are.
TEST(ProgressFile, NeverCreatesAMissingHomeNorAFolderAboveIt) {
  testing_support::TempDir dir;
  const std::string home = dir.file("nulle/part");
  for (const char* xdg : {static_cast<const char*>(nullptr), "state"}) {
    SCOPED_TRACE(xdg == nullptr ? "default state folder" : "XDG_STATE_HOME inside the home");
    const std::string state = xdg == nullptr ? "" : home + "/.local/" + xdg;
    game::ProgressStore store(
        game::userStateFolder(xdg == nullptr ? nullptr : state.c_str(), home.c_str()).path,
        home + "/");
    testing::internal::CaptureStderr();
    store.recordPackLevel(1);
    store.recordPackLevel(2);
    EXPECT_EQ(stderrLines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("nulle")));
  }
  std::filesystem::create_directories(home);
  game::ProgressStore store(game::userStateFolder(nullptr, home.c_str()).path, home);
  store.recordPackLevel(1);
  EXPECT_TRUE(std::filesystem::exists(home + "/.local/state/dedale/" + game::ProgressFileName));
}

TEST(ProgressFile, KeepsTheSeedPlayedLastWhichAnOlderFileDoesNotKnow) {
  testing_support::TempDir dir;
  const std::string folder = dir.file("dedale");
  std::uint64_t seed = 0;
  int level = -1;
  std::map<std::uint64_t, int> saved;
  game::ProgressStore store(folder);
  EXPECT_FALSE(store.continueLastSeed(seed, level, saved));
  EXPECT_TRUE(saved.empty());
  // A file of an older game: the seeds, but none known as the last.
  dir.write("dedale/progression.txt", "dedale-progression 1\ngraine 9 4\ngraine 7 2\n");
  EXPECT_FALSE(store.continueLastSeed(seed, level, saved));
  EXPECT_EQ(saved, (std::map<std::uint64_t, int>{{7, 2}, {9, 4}}));
  // Then each run's level reached names its seed as the last, and so does another game's.
  store.recordSeedLevel(9, 5);
  game::ProgressStatus found = game::ProgressOk;
  ASSERT_EQ(game::saveProgress(folder, progressOf(1, {{7, 1}}), found), game::ProgressOk);
  EXPECT_TRUE(store.continueLastSeed(seed, level, saved));
  EXPECT_EQ(seed, 9u);
  EXPECT_EQ(level, 5);
  Progress other = progressOf(game::NoLevel, {{3, 0}});
  other.lastSeed = 3;
  ASSERT_EQ(game::saveProgress(folder, other, found), game::ProgressOk);
  EXPECT_TRUE(store.continueLastSeed(seed, level, saved));
  EXPECT_EQ(seed, 3u);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(testing_support::readWholeFile(folder + "/progression.txt"),
            "dedale-progression 1\nniveaux 1\ngraine 3 0\ngraine 7 2\ngraine 9 5\n"
            "derniere-graine 3\n");
}

TEST(ProgressFile, ASaveIntoAFolderLockedElsewhereIsMadeLaterWithOneLine) {
  testing_support::TempDir dir;
  const std::string folder = dir.file("dedale");
  std::filesystem::create_directories(folder);
  const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  game::ProgressStatus found = game::ProgressOk;
  EXPECT_EQ(game::saveProgress(folder, progressOf(1, {}), found, "", std::chrono::milliseconds(0)),
            game::ProgressBusy);
  game::ProgressStore store(folder);
  testing::internal::CaptureStderr();
  store.recordPackLevel(1);
  store.recordPackLevel(2);
  EXPECT_EQ(stderrLines(testing::internal::GetCapturedStderr()), 1);
  Progress read;
  EXPECT_EQ(game::readProgress(folder, read), game::ProgressMissing);
  close(held);
  // The next save takes what waited with it.
  store.recordSeedLevel(4, 0);
  EXPECT_EQ(game::readProgress(folder, read), game::ProgressOk);
  Progress expected = progressOf(2, {{4, 0}});
  expected.lastSeed = 4;
  expectSame(read, expected);
  testing::internal::CaptureStderr();
  store.finish();  // nothing waits
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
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
      // A save that found the other game's lock held past its patience waits for the end.
      store.finish();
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
  Progress expected = progressOf((Saves - 1) * 2 + 1, {{0, Saves - 1}, {1, Saves - 1}});
  // Either game's seed, whichever saved last.
  EXPECT_TRUE(read.lastSeed == std::uint64_t{0} || read.lastSeed == std::uint64_t{1});
  expected.lastSeed = read.lastSeed;
  expectSame(read, expected);
}

}  // namespace
