// Replacing a small file whole and making the folders it goes in, on a real file system.
#include "levels/written_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFile, WritesTheWholeTextWithTheGivenModeAndLeavesNoTemporaryFile) {
  testing_support::TempDir dir;
  dir.write("f.txt", "old and longer");
  levels::Replacement how;
  how.mode = 0640;
  how.synced = false;
  ASSERT_EQ(levels::replaceFile(dir.file("f.txt"), "new", how), 0);
  EXPECT_EQ(testing_support::readWholeFile(dir.file("f.txt")), "new");
  struct stat info {};
  ASSERT_EQ(stat(dir.file("f.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // as given, whatever the umask
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"f.txt"});
  // A folder that is not there: the errno of the failed call, and nothing made.
  EXPECT_EQ(levels::replaceFile(dir.file("none/f.txt"), "new", how), ENOENT);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"f.txt"});
}

TEST(ReplaceFile, LeftoversOfTheGivenNameAreRemovedAndNothingElse) {
  testing_support::TempDir dir;
  for (const char* name : {".p.txt.a1B2c3", ".p.txt.a1B2c", ".q.txt.a1B2c3", "p.txt"}) {
    dir.write(name, "x");
  }
  dir.write(".p.txt.zzzzzz/inside", "");  // a folder of that name is not ours
  levels::removeLeftoverTemporaries(dir.path(), "p.txt");
  EXPECT_EQ(namesIn(dir.path()),
            (std::vector<std::string>{".p.txt.a1B2c", ".p.txt.zzzzzz", ".q.txt.a1B2c3", "p.txt"}));
}

struct FolderCase {
  const char* what;
  const char* base;  // below the test's folder; "" for that folder itself
  bool baseThere;
  const char* folder;     // below the test's folder
  const char* neverMade;  // below the test's folder; "" for none
  bool made;
};

TEST(MakeFoldersBelow, MakesOnlyBelowABaseThatIsThereAndNeverWhatIsKeptOut) {
  const FolderCase cases[] = {
      {"below the base", "home", true, "home/.local/state/dedale", "", true},
      {"a base that is not there", "home", false, "home/.local/state/dedale", "", false},
      {"outside the base", "home", true, "other/dedale", "", false},
      {"a missing home", "", true, "home/.local/state/dedale", "home", false},
      {"a missing folder above the home", "", true, "a/state/dedale", "a/home", false},
      {"beside a missing home", "", true, "state/dedale", "home", true},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const std::string base = c.base[0] == '\0' ? dir.path() : dir.file(c.base);
    if (c.baseThere) std::filesystem::create_directories(base);
    const std::string neverMade = c.neverMade[0] == '\0' ? "" : dir.file(c.neverMade);
    const std::string folder = dir.file(c.folder);
    EXPECT_EQ(levels::makeFoldersBelow(base, folder, 0700, neverMade), c.made);
    EXPECT_EQ(std::filesystem::is_directory(folder), c.made);
    EXPECT_EQ(std::filesystem::exists(base), c.baseThere);
    if (!neverMade.empty()) {
      EXPECT_FALSE(std::filesystem::exists(neverMade));
    }
  }
}

}  // namespace
