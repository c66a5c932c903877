// The manual pages as man shows them, in English and in French: no warning from the formatter,
// every option of the program's own --help in that language in its page; the help itself fits
// an ordinary terminal. The changelog's latest entry names every option of either language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

constexpr std::size_t TerminalColumns = 80;

// Characters of a UTF-8 line: every byte but the continuation bytes.
std::size_t columnsOf(const std::string& line) {
  std::size_t columns = 0;
  for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// What `program --help --langue language` prints.
std::string helpIn(const std::string& program, const std::string& language) {
  TempDir dir;
  const std::string help = dir.file("help");
  EXPECT_EQ(
      std::system(("'" + program + "' --help --langue " + language + " >'" + help + "'").c_str()),
      0)
      << program;
  return testing_support::readWholeFile(help);
}

// The options a help text lists, each name of each option.
std::vector<std::string> optionsOf(const std::string& text) {
  // An option line starts with its first name; its other name follows a comma.
  const std::regex option("(?:\n  |, )(--[a-z-]+)");
  std::vector<std::string> options;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it)
    options.push_back((*it)[1].str());
  return options;
}

TEST(ManualPages, RenderWithNoWarningAndTellEveryOptionOfTheHelp) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "man is not installed (scripts/install-deps test installs man-db)";
  }
  // Each page against the help in its language.
  const struct {
    const char* page;
    const char* program;
    const char* language;
    const char* exitSection;
  } pages[] = {{"man6/dedale.6", DEDALE_GAME, "en", "EXIT STATUS"},
               {"man1/dedale-check.1", DEDALE_CHECK, "en", "EXIT STATUS"},
               {"man1/dedale-gen.1", DEDALE_GEN, "en", "EXIT STATUS"},
               {"fr/man6/dedale.6", DEDALE_GAME, "fr", "CODE DE RETOUR"},
               {"fr/man1/dedale-check.1", DEDALE_CHECK, "fr", "CODE DE RETOUR"},
               {"fr/man1/dedale-gen.1", DEDALE_GEN, "fr", "CODE DE RETOUR"}};
  for (const auto& p : pages) {
    TempDir dir;
    const std::string shown = dir.file("shown"), warnings = dir.file("warnings");
    const std::string command = std::string("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '") +
                                MAN_DIR + "/" + p.page + "' 2>'" + warnings + "' | col -b >'" +
                                shown + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << p.page;
    EXPECT_EQ(testing_support::readWholeFile(warnings), "") << p.page;
    const std::string page = testing_support::readWholeFile(shown);
    EXPECT_NE(page.find(p.exitSection), std::string::npos) << p.page;
    EXPECT_NE(page.find("dedale " DEDALE_VERSION), std::string::npos) << p.page;

    const std::string helpText = helpIn(p.program, p.language);
    std::istringstream helpLines(helpText);
    for (std::string line; std::getline(helpLines, line);) {
      // A longer line wraps in the middle of a word, for the eye and the screen reader alike.
      EXPECT_LE(columnsOf(line), TerminalColumns) << p.program << ": " << line;
    }
    for (const std::string& option : optionsOf(helpText))
      EXPECT_NE(page.find(option), std::string::npos) << option << " in " << p.page;
  }
}

TEST(Changelog, TheLatestEntryNamesEveryOptionOfTheThreePrograms) {
  const std::string changelog = testing_support::readWholeFile(CHANGELOG);
  const std::string latest = changelog.substr(0, changelog.find("\n -- "));
  ASSERT_EQ(latest.rfind("dedale (" DEDALE_VERSION ") ", 0), 0u) << latest;
  for (const char* program : {DEDALE_GAME, DEDALE_CHECK, DEDALE_GEN}) {
    std::vector<std::string> options = optionsOf(helpIn(program, "fr"));
    EXPECT_FALSE(options.empty()) << program;
    for (const std::string& english : optionsOf(helpIn(program, "en"))) options.push_back(english);
    for (const std::string& option : options) {
      // Followed by a space, a stop or the line's end: --niveau is not --niveaux.
      const std::regex named(option + "[ ,.\\]\n]");
      EXPECT_TRUE(std::regex_search(latest, named))
          << program << " " << option << ": name it in packaging/changelog";
    }
  }
}

}  // namespace
