/*
 * Builds a small level tree for each case and checks, as an exact string, the path
 * levels::soundListFor returns for a language code.
 */
#include "levels/level_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(SoundListFor, ALanguagesOwnListWhereLevelZeroHoldsItElseTheTreesOne) {
  const struct {
    std::vector<std::string> files;  // in Niveau/level0; a name ending in '/' is a folder
    const char* code;
    const char* expected;  // "" for liste_son.txt
  } cases[] = {
      {{"liste_son.txt"}, "en", ""},
      {{"liste_son.txt"}, "fr", ""},
      {{"liste_son.txt", "liste_son.en.txt"}, "en", "liste_son.en.txt"},
      {{"liste_son.txt", "liste_son.en.txt"}, "fr", ""},
      {{"liste_son.txt", "liste_son.fr.txt"}, "fr", "liste_son.fr.txt"},
      {{"liste_son.en.txt"}, "en", "liste_son.en.txt"},
      {{"liste_son.txt", "liste_son.en.txt/"}, "en", ""},
      {{"liste_son.txt", "liste_son.EN.txt", "liste_son.en"}, "en", ""},
  };
  for (const auto& c : cases) {
    TempDir tree;
    std::filesystem::create_directories(tree.file("Niveau/level0"));
    for (const std::string& file : c.files) {
      // A folder bearing a list's name must not pass for the list: with liste_son.en.txt/ beside
      // liste_son.txt, code en still expects the empty string.
      if (file.back() == '/')
        std::filesystem::create_directories(tree.file("Niveau/level0/" + file));
      else
        tree.write("Niveau/level0/" + file, "a.wav\n");
    }
    const std::string root = tree.path() + "/";
    // The comparison is textual, so the "./" after the root's slash must match too; a normalized
    // path to the same file would fail.
    const std::string expected =
        c.expected[0] == '\0' ? "" : root + "./Niveau/level0/" + std::string(c.expected);
    EXPECT_EQ(levels::soundListFor(root, c.code), expected) << c.files.size() << " " << c.code;
  }
  // A missing root gives the same empty result as a level 0 without the language's own list.
  EXPECT_EQ(levels::soundListFor("/nonexistent/", "en"), "");
}

}  // namespace
