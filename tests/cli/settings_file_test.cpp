// The settings file: each kind of line read against an option table (good, bad, comments,
// blanks, overlong), the command line winning option by option, and where the file lives.
#include "cli/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Serves as the check on niveau's value and returns the message to report. A value with no
// characters holds no non-digit and passes here; the table below expects a different message for
// that case.
std::string numberProblem(const std::string& value) {
  return value.find_first_not_of("0123456789") == std::string::npos ? ""
                                                                    : "--niveau attend un nombre";
}

struct Table {
  cli::CommandLine line{"prog", "[OPTION]...", "", ""};
  int level = line.add({"niveau", cli::ValueKind::Required, "N", "", numberProblem});
  int folder = line.add({"niveaux", cli::ValueKind::Required, "DOSSIER", ""});
  int seed = line.add({"aleatoire", cli::ValueKind::Optional, "GRAINE", ""});
  int quiet = line.add({"sans-intro", cli::ValueKind::None, "", ""});
};

// "niveau=3@2" for each option given (value, then its line), then "! problem" for each problem.
std::string summary(const Table& table, const cli::Settings& settings) {
  std::string text;
  for (const cli::Given& given : settings.given) {
    if (!text.empty()) text += " ";
    text += table.line.declared(given.id).name;
    if (given.hasValue) text += "=" + given.value;
    text += "@" + std::to_string(given.settingsLine);
  }
  // Cut off below to keep the expected texts short; a problem without this ending is kept whole.
  const std::string ignored = " ; ligne ignorée";
  for (std::string problem : settings.problems) {
    // The length test comes first: for a problem shorter than the ending, the subtraction would
    // wrap around and compare() would throw.
    if (problem.size() > ignored.size() &&
        problem.compare(problem.size() - ignored.size(), ignored.size(), ignored) == 0) {
      problem.resize(problem.size() - ignored.size());
    }
    text += " ! " + problem;
  }
  return text;
}

// "niveau = 2", comment lines, then "sans-intro = oui" ending `shift` bytes past the limit of
// what is read (or before it, when negative).
std::string longFile(long shift) {
  const std::string first = "niveau = 2\n", last = "sans-intro = oui\n";
  std::string text = first;
  const size_t end = static_cast<size_t>(static_cast<long>(cli::MaxSettingsBytes) + shift);
  while (text.size() + 100 < end - last.size()) text += "#" + std::string(98, '-') + "\n";
  text += "#" + std::string(end - last.size() - text.size() - 2, '-') + "\n";
  return text + last;
}

// Blank, comment and refused lines all count in the numbering, and a line that is too long costs
// only itself. For aleatoire, both oui and nothing mean given without a value, while non adds no
// entry. In longFile(1) only the final line break lies past the limit, yet the whole last line is
// dropped.
TEST(SettingsFile, ReadsEachKindOfLineAndNamesTheBadOnes) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"niveau = 3\n", "niveau=3@1"},
      {"  niveau=3  \r\n", "niveau=3@1"},
      {"niveaux = /mon dossier/a=b\n", "niveaux=/mon dossier/a=b@1"},
      {"# un commentaire\n\n   \t\n  # indenté\nsans-intro = oui", "sans-intro@5"},
      {"sans-intro = non\n", ""},
      {"sans-intro = peut-être\n", " ! ligne 1 : sans-intro attend oui ou non, pas « peut-être »"},
      {"aleatoire = oui\naleatoire =\naleatoire = 42\naleatoire = non\n",
       "aleatoire@1 aleatoire@2 aleatoire=42@3"},
      {"niveau =\n", " ! ligne 1 : niveau attend une valeur"},
      {"niveau = abc\nniveau = 4\n", "niveau=4@2 ! ligne 1 : --niveau attend un nombre"},
      {"bruit = 1\n", " ! ligne 1 : option inconnue « bruit »"},
      {"--niveau = 1\n", " ! ligne 1 : option inconnue « --niveau »"},
      {"help = oui\nversion = oui\n",
       " ! ligne 1 : option inconnue « help » ! ligne 2 : option inconnue « version »"},
      {"sans-intro\n", " ! ligne 1 : « sans-intro » n'est pas de la forme nom = valeur"},
      {"bruit\x1b[2J = 1\n", " ! ligne 1 : option inconnue « bruit\\x1B[2J »"},
      {"niveaux = " + std::string(cli::MaxSettingsLineBytes, 'a') + "\nniveau = 2\n",
       "niveau=2@2 ! ligne 1 : ligne trop longue (plus de 8192 octets)"},
      {longFile(0), "niveau=2@1 sans-intro@658"},
      {longFile(1), "niveau=2@1 ! plus de 65536 octets ; la suite du fichier est ignorée"},
  };
  for (const auto& c : cases) {
    Table table;
    EXPECT_EQ(summary(table, cli::readSettings(table.line, c.text)), c.expected)
        << c.text.substr(0, 60);
  }
}

TEST(SettingsFile, TheCommandLineWinsOptionByOption) {
  Table table;
  const cli::Settings settings =
      cli::readSettings(table.line, "niveau = 3\nsans-intro = oui\naleatoire = 9\n");
  // Nothing follows --aleatoire, so it has no value. The file's 9 must not fill that gap: an
  // option named here hides the file's entry altogether, while sans-intro, not named, comes from
  // the file.
  std::vector<std::string> words{"prog", "--niveau", "5", "--aleatoire"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  const cli::ParseResult commandLine = table.line.parse(static_cast<int>(argv.size()), argv.data());
  const cli::ParseResult merged = cli::withSettings(commandLine, settings.given);
  EXPECT_EQ(*cli::lastValue(merged, table.level), "5");
  EXPECT_EQ(cli::lastValue(merged, table.seed), nullptr);  // the command line's, without a seed
  EXPECT_TRUE(cli::wasGiven(merged, table.quiet));
  EXPECT_TRUE(cli::givenBySettings(merged, table.quiet));
  EXPECT_FALSE(cli::givenBySettings(merged, table.level));
  EXPECT_FALSE(cli::givenBySettings(merged, table.folder));  // not given at all
}

// An absolute first path wins. A null or relative one gives way to .config under the home folder,
// so the result does not depend on the working directory.
TEST(SettingsFile, LivesInTheUsersConfigurationFolder) {
  EXPECT_EQ(cli::settingsFolder("/x/config", "/home/a"), "/x/config/dedale");
  EXPECT_EQ(cli::settingsFolder(nullptr, "/home/a"), "/home/a/.config/dedale");
  EXPECT_EQ(cli::settingsFolder("relative", "/home/a"), "/home/a/.config/dedale");
  EXPECT_EQ(cli::settingsFolder(nullptr, nullptr), "");
}

}  // namespace
