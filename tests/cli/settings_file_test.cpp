// The settings file: each kind of line read against an option table (good, bad, comments,
// blanks, overlong), the command line winning option by option, and where the file lives.
#include "cli/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks settings text against a small option table, by turning each parse result into one line of
// text and comparing it with the expected line. Table supplies the options, readSettings parses
// the text against them, and summary flattens the options and problems found. The second test
// passes the same kind of result through withSettings together with a parsed command line, and
// queries the merge by the ids that Table keeps. The last test stands apart and compares folder
// paths only.
std::string numberProblem(const std::string& value) {
  return value.find_first_not_of("0123456789") == std::string::npos ? ""
                                                                    : "--niveau attend un nombre";
}

// Member order matters: initialisers run in declaration order, so line must come before the ids,
// which are what its add calls return. The tests use these ids to ask about an option whatever
// name it was written under.
struct Table {
  cli::CommandLine line{"prog", "[OPTION]...", "", ""};
  int level = line.add({"niveau", cli::ValueKind::Required, "N", "", numberProblem});
  int folder = line.add({"niveaux", cli::ValueKind::Required, "DOSSIER", ""});
  int seed = line.add({"aleatoire", cli::ValueKind::Optional, "GRAINE", "", nullptr, "random"});
  int quiet = line.add({"sans-intro", cli::ValueKind::None, "", "", nullptr, "no-intro"});
  int loud = line.addNegation(quiet, "avec-intro", "with-intro", "");
};

// "niveau=3@2" for each option given (value, then its line; "-niveau" turned off), then
// "! problem" for each problem.
std::string summary(const Table& table, const cli::Settings& settings) {
  std::string text;
  for (const cli::Given& given : settings.given) {
    if (!text.empty()) text += " ";
    text += (given.off ? "-" : "") + table.line.declared(given.id).name;
    if (given.hasValue) text += "=" + given.value;
    text += "@" + std::to_string(given.settingsLine);
  }
  // Cut off below only where it ends a problem, which keeps the expected texts short. The message
  // about an oversized file ends differently and stays whole.
  const std::string ignored = " ; ligne ignorée";
  for (std::string problem : settings.problems) {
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
  // With a shift of 0, end is 65536 and the last line must start at byte 65519. The 11 bytes of
  // the first line and 655 comment lines of 100 bytes reach 65511.
  const size_t end = static_cast<size_t>(static_cast<long>(cli::MaxSettingsBytes) + shift);
  while (text.size() + 100 < end - last.size()) text += "#" + std::string(98, '-') + "\n";
  // Fills the gap exactly, 8 bytes for a shift of 0 and 9 for 1. The gap must be at least 2, for
  // the "#" and the newline, or the unsigned count wraps. The last line is then number 658, as the
  // table expects.
  text += "#" + std::string(end - last.size() - text.size() - 2, '-') + "\n";
  return text + last;
}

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
      // A later line turns off what an earlier one turned on, in either language's words.
      {"sans-intro = oui\nsans-intro = non\n", "sans-intro@1 -sans-intro@2"},
      {"sans-intro = YES\nsans-intro = 0\nno-intro = Vrai\nsans-intro = false\n",
       "sans-intro@1 -sans-intro@2 sans-intro@3 -sans-intro@4"},
      {"avec-intro = oui\nwith-intro = non\n", "-sans-intro@1 sans-intro@2"},
      {"sans-intro = peut-être\n", " ! ligne 1 : sans-intro attend oui ou non, pas « peut-être »"},
      {"aleatoire = oui\naleatoire =\naleatoire = 42\naleatoire = non\naleatoire = 1\n",
       "aleatoire@1 aleatoire@2 aleatoire=42@3 -aleatoire@4 aleatoire=1@5"},
      // An editor's byte-order mark before the first line.
      {"\xEF\xBB\xBFniveau = 3\n", "niveau=3@1"},
      {"\xEF\xBB\xBF\n# vide\nniveau = 3\n", "niveau=3@3"},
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
    // A new table for each case, so that no case depends on one before it.
    Table table;
    EXPECT_EQ(summary(table, cli::readSettings(table.line, c.text)), c.expected)
        << c.text.substr(0, 60);
  }
}

TEST(SettingsFile, TheCommandLineWinsOptionByOption) {
  Table table;
  const cli::Settings settings =
      cli::readSettings(table.line, "niveau = 3\nsans-intro = oui\naleatoire = 9\n");
  // Takes the words by value because argv needs writable characters. The program name goes in
  // before any pointer is taken, since a later insertion could move the strings.
  const auto merged = [&table, &settings](std::vector<std::string> words) {
    words.insert(words.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return cli::withSettings(table.line.parse(static_cast<int>(argv.size()), argv.data()),
                             settings.given);
  };
  const cli::ParseResult both = merged({"--niveau", "5", "--aleatoire"});
  EXPECT_EQ(*cli::lastValue(both, table.level), "5");
  // The bare option hides the file's 9 entirely instead of borrowing it as its value.
  EXPECT_EQ(cli::lastValue(both, table.seed), nullptr);  // the command line's, without a seed
  EXPECT_TRUE(cli::wasGiven(both, table.quiet));
  EXPECT_TRUE(cli::givenBySettings(both, table.quiet));
  EXPECT_FALSE(cli::givenBySettings(both, table.level));
  EXPECT_FALSE(cli::givenBySettings(both, table.folder));  // not given at all
  // What the file turns on, the command line turns off.
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"--sans-intro=non", "--aleatoire=non"}, {"--avec-intro", "--random=no"}}) {
    const cli::ParseResult undone = merged(words);
    EXPECT_FALSE(cli::wasGiven(undone, table.quiet)) << words[0];
    EXPECT_FALSE(cli::wasGiven(undone, table.seed)) << words[0];
    EXPECT_EQ(cli::lastValue(undone, table.seed), nullptr) << words[0];
    // Neither command line mentions this option, so the file's 3 survives while its neighbours are
    // turned off.
    EXPECT_EQ(*cli::lastValue(undone, table.level), "3") << words[0];
  }
}

// An absolute first folder wins. A null or relative one falls back to .config under the home
// folder, and with neither the result is empty.
TEST(SettingsFile, LivesInTheUsersConfigurationFolder) {
  EXPECT_EQ(cli::settingsFolder("/x/config", "/home/a"), "/x/config/dedale");
  EXPECT_EQ(cli::settingsFolder(nullptr, "/home/a"), "/home/a/.config/dedale");
  EXPECT_EQ(cli::settingsFolder("relative", "/home/a"), "/home/a/.config/dedale");
  EXPECT_EQ(cli::settingsFolder(nullptr, nullptr), "");
}

}  // namespace
