// The manual pages as man shows them, in English and in French: no warning from the formatter,
// every option of the program's own --help in that language in its page; the help itself fits
// an ordinary terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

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

TEST(ManualPages, RenderWithNoWarningAndTellEveryOptionOfTheHelp) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "man is not installed (scripts/install-deps installs man-db)";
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
    const std::string help = dir.file("help");
    const std::string command = std::string("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '") +
                                MAN_DIR + "/" + p.page + "' 2>'" + warnings + "' | col -b >'" +
                                shown + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << p.page;
    EXPECT_EQ(testing_support::readWholeFile(warnings), "") << p.page;
    const std::string page = testing_support::readWholeFile(shown);
    EXPECT_NE(page.find(p.exitSection), std::string::npos) << p.page;
    EXPECT_NE(page.find("dedale " DEDALE_VERSION), std::string::npos) << p.page;

    ASSERT_EQ(std::system(("'" + std::string(p.program) + "' --help --langue " + p.language +
                           " >'" + help + "'")
                              .c_str()),
              0);
    const std::string helpText = testing_support::readWholeFile(help);
    std::istringstream helpLines(helpText);
    for (std::string line; std::getline(helpLines, line);) {
      // A longer line wraps in the middle of a word, for the eye and the screen reader alike.
      EXPECT_LE(columnsOf(line), TerminalColumns) << p.program << ": " << line;
    }
    const std::regex option("  (--[a-z-]+)");
    for (auto it = std::sregex_iterator(helpText.begin(), helpText.end(), option);
         it != std::sregex_iterator(); ++it) {
      EXPECT_NE(page.find((*it)[1].str()), std::string::npos) << (*it)[1] << " in " << p.page;
    }
  }
}

}  // namespace
