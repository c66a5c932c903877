/*
 * Checks a command-line parser and the help text it writes, from fixed word lists and their
 * expected results. Two fixtures declare options on a cli::CommandLine and keep the ids that add
 * returns; their parse puts a program name before the words and hands the parser an argc and argv.
 * Results are then compared by id, by value, by error message or as a one-line summary. The
 * options must be declared before the first parse, and a fixture's parse leaves its declarations
 * as they were, so one object serves a whole table of cases. The last tests call the yes/no and
 * whole-number readers directly.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Members are initialised in declaration order: the command line first, then each add on it. That
// order gives the options their ids, which the name table in summary relies on, so a new option
// goes last here and last there.
struct Line {
  cli::CommandLine line{"prog", "[OPTION]...", "Description.", "Fin."};
  int level = line.add({"niveau", cli::ValueKind::Required, "N", "premier niveau"});
  int levels = line.add({"niveaux", cli::ValueKind::Required, "DOSSIER", "dossier"});
  int seed = line.add({"graine", cli::ValueKind::Optional, "G", "graine\nsur deux lignes"});
  int quiet = line.add({"calme", cli::ValueKind::None, "", "sans bruit"});

  // The words come by value because argv needs writable characters. They are gone on return, so
  // the result has to own its text. The array has no closing null pointer: only the count tells
  // the parser where it ends.
  cli::ParseResult parse(std::vector<std::string> words) const {
    words.insert(words.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return line.parse(static_cast<int>(argv.size()), argv.data());
  }
};

// What a parse gave, in one line: "niveau=3 graine calme -calme | op1 op2" ("-": turned off),
// or "! error".
std::string summary(const cli::ParseResult& r) {
  if (!r.ok) return "! " + cli::errorText(r);
  // Indexed by option id: help and version hold 0 and 1, then come the options of Line in the
  // order added. A result from a fixture with other options would be misnamed or read past the
  // end.
  const char* names[] = {"help", "version", "niveau", "niveaux", "graine", "calme"};
  std::string text;
  for (const cli::Given& given : r.given) {
    if (!text.empty()) text += " ";
    text += (given.off ? "-" : "") + std::string(names[given.id]);
    // Tells an empty value from none: "--niveau=" gives "niveau=", while a bare "--graine" gives
    // "graine".
    if (given.hasValue) text += "=" + given.value;
  }
  if (!r.operands.empty()) text += " |";
  for (const std::string& operand : r.operands) text += " " + operand;
  return text;
}

// A required value takes the next word even when it starts with a dash, so "--niveau -1" gives -1.
// An optional one does not: in "--graine -5" the second word is read as an option and refused. An
// exact name beats a longer one that starts the same, so --niveau is never ambiguous with
// --niveaux, though --niv is. Control bytes in an unknown name are shown escaped, so that an error
// message cannot drive the terminal.
TEST(CommandLine, ParsesEachKindOfOptionAndReportsBadOnes) {
  const struct {
    std::vector<std::string> words;
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{"--niveau", "3", "--niveaux=d"}, "niveau=3 niveaux=d"},
      {{"--niveau", "-1"}, "niveau=-1"},  // the value is checked by the program
      {{"--niveau="}, "niveau="},
      {{"--graine"}, "graine"},
      {{"--graine", "42"}, "graine=42"},
      {{"--graine=7"}, "graine=7"},
      {{"--graine", "--calme"}, "graine calme"},
      {{"--graine", "-5"}, "! option inconnue « -5 »"},
      {{"--calme", "a", "--", "--niveau"}, "calme | a --niveau"},
      {{"--niv", "3"}, "! option ambiguë « --niv » (--niveau, --niveaux)"},
      {{"--niveaux"}, "! l'option --niveaux attend une valeur"},
      // A flag takes a yes or no word after '=' only: "--calme non" is the flag and an operand.
      {{"--calme=1", "--calme=NON", "--calme=Yes", "--calme=faux"}, "calme -calme calme -calme"},
      {{"--calme", "non"}, "calme | non"},
      {{"--calme=peut-être"}, "! l'option --calme attend oui ou non, pas « peut-être »"},
      {{"--calme="}, "! l'option --calme attend oui ou non, pas «  »"},
      {{"--help=1"}, "! l'option --help ne prend pas de valeur"},
      // An optional value's yes or no word turns it on or off; a number stays its value.
      {{"--graine=non", "--graine", "oui", "--graine=0", "--graine", "1"},
       "-graine graine graine=0 graine=1"},
      {{"--bruit"}, "! option inconnue « --bruit »"},
      {{"--bruit=\x1b[2J"}, "! option inconnue « --bruit »"},
      {{"-x"}, "! option inconnue « -x »"},
      {{"--\x1b[2J"}, "! option inconnue « --\\x1B[2J »"},
      {{"--\xc2\x9bJ"}, "! option inconnue « --\\xC2\\x9BJ »"},  // C1's CSI
      {{"-h", "--version"}, "version"},
  };
  const Line l;
  for (const auto& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += w + " ";
    EXPECT_EQ(summary(l.parse(c.words)), c.expected) << words;
  }
  EXPECT_TRUE(l.parse({"-h"}).help);
  EXPECT_TRUE(l.parse({"--help"}).help);
  EXPECT_TRUE(l.parse({"--version"}).version);
}

// The same options with an English alias each, as the game declares them.
struct AliasedLine {
  // The longest single name with its value, "--niveaux DOSSIER", is 17 characters; with two spaces
  // before and two after, descriptions start after 21 columns, which the help test spells out.
  cli::CommandLine line{"prog", "[OPTION]...", "", ""};
  int level = line.add({"niveau", cli::ValueKind::Required, "N", "premier", nullptr, "level"});
  int levels =
      line.add({"niveaux", cli::ValueKind::Required, "DOSSIER", "dossier", nullptr, "levels"});
  int quiet = line.add({"calme", cli::ValueKind::None, "", "sans bruit", nullptr, "quiet"});
  int language = line.addLanguage();

  cli::ParseResult parse(std::vector<std::string> words) const {
    words.insert(words.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return line.parse(static_cast<int>(argv.size()), argv.data());
  }
};

// A shortened name is matched against both names of each option. Two matches are ambiguous only
// when they belong to different options: --lang starts both langue and language, yet gives one id.
TEST(CommandLine, AnAliasIsTheSameOptionAndErrorsNameWhatWasTyped) {
  const AliasedLine l;
  const struct {
    std::vector<std::string> words;
    int id;  // the option given, -1 for an error
    std::string valueOrError;
  } cases[] = {
      {{"--level", "3"}, l.level, "3"},
      {{"--levels=d"}, l.levels, "d"},
      {{"--lev=4"}, -1, "option ambiguë « --lev » (--level, --levels)"},
      {{"--niv"}, -1, "option ambiguë « --niv » (--niveau, --niveaux)"},
      {{"--qui"}, l.quiet, ""},  // a start of the alias alone
      {{"--calm"}, l.quiet, ""},
      {{"--lang", "en"}, l.language, "en"},  // a start of both names of one option
      {{"--level"}, -1, "l'option --level attend une valeur"},
      {{"--niveau"}, -1, "l'option --niveau attend une valeur"},
      {{"--quiet=2"}, -1, "l'option --quiet attend oui ou non, pas « 2 »"},
  };
  for (const auto& c : cases) {
    const cli::ParseResult r = l.parse(c.words);
    const std::string label = c.words.front();
    if (c.id < 0) {
      EXPECT_FALSE(r.ok) << label;
      EXPECT_EQ(cli::errorText(r), c.valueOrError) << label;
      continue;
    }
    ASSERT_TRUE(r.ok) << label << ": " << cli::errorText(r);
    // Stops the test before given[0] is read from an empty list.
    ASSERT_EQ(r.given.size(), 1u) << label;
    EXPECT_EQ(r.given[0].id, c.id) << label;
    EXPECT_EQ(r.given[0].value, c.valueOrError) << label;
  }
  // Unlike a parse, find wants a whole name: "lev" gives -1 although it starts two names.
  EXPECT_EQ(l.line.find("levels"), l.levels);
  EXPECT_EQ(l.line.find("niveaux"), l.levels);
  EXPECT_EQ(l.line.find("language"), l.language);
  EXPECT_EQ(l.line.find("lev"), -1);
}

TEST(CommandLine, HelpNamesAnOptionOnOneLineInTheLanguageShownFirst) {
  const AliasedLine l;
  const std::string french = l.line.helpText(i18n::Language::French);
  // The column is the widest single name's; names too wide for it stand alone, their
  // description under them.
  EXPECT_NE(french.find("\n  --niveau N, --level N\n                     premier\n"),
            std::string::npos)
      << french;
  // Both names together take 16 characters, within the 17 of the column, so the description stays
  // on their line.
  EXPECT_NE(french.find("\n  --calme, --quiet   sans bruit\n"), std::string::npos) << french;
  EXPECT_NE(french.find("\n  --langue fr|en, --language fr|en\n"), std::string::npos) << french;
  const std::string english = l.line.helpText(i18n::Language::English);
  EXPECT_NE(english.find("\n  --level N, --niveau N\n                     premier\n"),
            std::string::npos)
      << english;
  EXPECT_NE(english.find("\n  --language fr|en, --langue fr|en\n"), std::string::npos) << english;
}

TEST(CommandLine, AFlagIsTurnedOffByItsNegationOrItsWordAndTheLastMentionWins) {
  AliasedLine l;
  // The negation has an id of its own for find, but a parse records it under the flag it negates,
  // turned off. That lets the last of --calme and --bruyant win, and makes --loud=no turn quiet
  // on.
  const int loud = l.line.addNegation(l.quiet, "bruyant", "loud", "avec bruit");
  const struct {
    std::vector<std::string> words;
    bool on, mentioned;
  } cases[] = {
      {{}, false, false},
      {{"--calme"}, true, true},
      {{"--calme", "--bruyant"}, false, true},
      {{"--loud", "--quiet"}, true, true},
      {{"--calme=oui", "--calme=non"}, false, true},
      {{"--loud=no"}, true, true},  // not loud: quiet
      {{"--bruyant"}, false, true},
  };
  for (const auto& c : cases) {
    const cli::ParseResult r = l.parse(c.words);
    const std::string label = c.words.empty() ? "(none)" : c.words.back();
    ASSERT_TRUE(r.ok) << label << ": " << cli::errorText(r);
    // wasGiven follows the last mention, on or off; mentioned is true even when that mention
    // turned the flag off, which tells "--bruyant" from saying nothing.
    EXPECT_EQ(cli::wasGiven(r, l.quiet), c.on) << label;
    EXPECT_EQ(cli::mentioned(r, l.quiet), c.mentioned) << label;
    EXPECT_FALSE(cli::mentioned(r, loud)) << label << ": given as the flag it negates";
  }
  EXPECT_EQ(l.line.find("loud"), loud);
  EXPECT_NE(l.line.helpText().find("\n  --bruyant, --loud  avec bruit\n"), std::string::npos)
      << l.line.helpText();
}

TEST(CommandLine, YesAndNoWordsInEitherLanguageAndAnyCase) {
  const struct {
    const char* text;
    bool known, on, knownWithoutDigits;
  } cases[] = {
      {"oui", true, true, true},     {"NON", true, false, true},   {"yes", true, true, true},
      {"No", true, false, true},     {"vrai", true, true, true},   {"FAUX", true, false, true},
      {"true", true, true, true},    {"False", true, false, true}, {"1", true, true, false},
      {"0", true, false, false},     {"", false, false, false},    {"o", false, false, false},
      {"oui ", false, false, false}, {"2", false, false, false},   {"yes!", false, false, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so a call that returns true without writing
    // its result fails.
    bool on = !c.on;
    EXPECT_EQ(cli::parseSwitch(c.text, on), c.known) << c.text;
    if (c.known) {
      EXPECT_EQ(on, c.on) << c.text;
    }
    // With false as the third argument, "1" and "0" are no longer yes and no words, while the
    // spelled words still are.
    EXPECT_EQ(cli::parseSwitch(c.text, on, false), c.knownWithoutDigits) << c.text;
  }
}

TEST(CommandLine, LastValueWinsAndAParseStartsAfresh) {
  const Line l;
  const cli::ParseResult first = l.parse({"--niveau", "1", "--calme", "--niveau=2"});
  ASSERT_NE(cli::lastValue(first, l.level), nullptr);
  EXPECT_EQ(*cli::lastValue(first, l.level), "2");
  EXPECT_TRUE(cli::wasGiven(first, l.quiet));
  const cli::ParseResult second = l.parse({"op"});
  // Null means the option had no value in this parse; the earlier "2" must not carry over, though
  // the same object parsed both.
  EXPECT_EQ(cli::lastValue(second, l.level), nullptr);
  EXPECT_FALSE(cli::wasGiven(second, l.quiet));
  EXPECT_EQ(second.operands, std::vector<std::string>{"op"});
}

TEST(CommandLine, HelpAlignsTheOptionsAndIndentsTheirSecondLines) {
  const Line l;
  const std::string help = l.line.helpText();
  // rfind with position 0 can match only at the very start, so this checks the beginning of the
  // text.
  EXPECT_EQ(help.rfind("Utilisation : prog [OPTION]...\nDescription.\n\nOptions :\n", 0), 0u)
      << help;
  EXPECT_NE(help.find("\n  --niveaux DOSSIER  dossier\n"), std::string::npos) << help;
  EXPECT_NE(help.find("\n  --graine [G]       graine\n"
                      "                     sur deux lignes\n"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("\n  --calme            sans bruit\n"), std::string::npos) << help;
  // The closing text is six characters with its line breaks, and nothing may follow it.
  EXPECT_EQ(help.substr(help.size() - 6), "\nFin.\n");
  EXPECT_EQ(l.line.versionText(), std::string("prog ") + cli::projectVersion() + "\n");
}

// The bound itself is accepted: 9999 passes under 9999 and 10000 does not. Leading zeros stay
// decimal, so "007" is 7. The last case is one above the largest 64-bit number and must be refused
// rather than wrap round to 0.
TEST(CommandLine, WholeNumbersHaveDigitsOnlyAndStayWithinTheirBound) {
  const struct {
    const char* text;
    unsigned long long max;
    bool ok;
    unsigned long long value;
  } cases[] = {
      {"0", 9999, true, 0},
      {"9999", 9999, true, 9999},
      {"10000", 9999, false, 0},
      {"007", 9999, true, 7},
      {"", 9999, false, 0},
      {"-1", 9999, false, 0},
      {"+1", 9999, false, 0},
      {"1 ", 9999, false, 0},
      {"abc", 9999, false, 0},
      {"18446744073709551615", ~0ull, true, ~0ull},
      {"18446744073709551616", ~0ull, false, 0},
  };
  for (const auto& c : cases) {
    // A value that no case expects, so a success that leaves it unwritten is caught. After a
    // refusal the content is not checked.
    unsigned long long value = 12345;
    EXPECT_EQ(cli::parseWholeNumber(c.text, c.max, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
