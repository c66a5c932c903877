// The three programs in French and in English: the locale variables as a shell sets them, and
// --langue. Only the C.UTF-8 locale need exist on the machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CommandOutput;
using testing_support::TempDir;

// Paths set by the build. They are run after a change of folder, so a relative path would be
// looked up in the wrong place.
constexpr const char* Programs[] = {DEDALE_GAME, DEDALE_CHECK, DEDALE_GEN};
// 600 waits of 50 ms make 30 seconds of sleep at most. After that the script stops the game
// anyway, and the test fails on the missing line instead of hanging.
constexpr int LostLineTicks = 600;  // of 50 ms: how long a level lost to its timer may take

// Runs `program arguments` with no locale variable but those of `locale` ("LANG=C.UTF-8").
CommandOutput runIn(const std::string& locale, const std::string& program,
                    const std::string& arguments) {
  // A fresh empty folder for each run, so no Niveau folder in the working directory can change
  // what is printed. It must live until the command has returned.
  TempDir dir;
  // `locale` stays outside the quotes on purpose: "LC_ALL=C LANGUAGE=en" has to split into two
  // assignments for env, and "" has to vanish rather than become an empty argument. `arguments` is
  // split by the shell in the same way, so a path in it must bring its own quotes.
  return testing_support::runShellCommand("cd '" + dir.path() +
                                          "' && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " +
                                          locale + " '" + program + "' " + arguments);
}

TEST(Languages, HelpIsFrenchByteForByteUnlessTheLocaleOrTheOptionSaysEnglish) {
  // LANGUAGE counts for nothing when the locale is plain C, so "LC_ALL=C LANGUAGE=en" stays
  // French, while "LANG=C.UTF-8 LANGUAGE=en" is in the English list below. LC_MESSAGES outranks
  // LANG, and a language with no translation, German here, falls back to French.
  const char* french[] = {"LANG=C.UTF-8",     "",
                          "LANG=fr_FR.UTF-8", "LC_ALL=C LANGUAGE=en",
                          "LANG=de_DE.UTF-8", "LANG=en_US.UTF-8 LC_MESSAGES=fr_FR.UTF-8"};
  // In a LANGUAGE list the first entry wins: "en_GB:fr" gives English although LANG says French.
  const char* english[] = {"LANG=en_US.UTF-8", "LC_ALL=en_GB.UTF-8",
                           "LANG=fr_FR.UTF-8 LANGUAGE=en_GB:fr", "LANG=C.UTF-8 LANGUAGE=en"};
  for (const char* program : Programs) {
    const CommandOutput reference = runIn("", program, "--help");
    ASSERT_EQ(reference.status, 0) << program;
    // rfind with a start of 0 can match only at position 0, so this reads "starts with"; the later
    // checks of this form do the same.
    EXPECT_EQ(reference.out.rfind("Utilisation : ", 0), 0u) << reference.out;
    for (const char* locale : french) {
      EXPECT_EQ(runIn(locale, program, "--help").out, reference.out) << program << " " << locale;
    }
    // The option beats the locale, and it counts even when it comes after --help.
    EXPECT_EQ(runIn("LANG=en_US.UTF-8", program, "--help --langue fr").out, reference.out);

    const CommandOutput inEnglish = runIn("LANG=C.UTF-8", program, "--langue en --help");
    ASSERT_EQ(inEnglish.status, 0) << program;
    EXPECT_EQ(inEnglish.out.rfind("Usage: ", 0), 0u) << inEnglish.out;
    EXPECT_EQ(inEnglish.out.find("Options:\n  --help "), inEnglish.out.find("Options:"));
    for (const char* locale : english) {
      EXPECT_EQ(runIn(locale, program, "--help").out, inEnglish.out) << program << " " << locale;
    }
    EXPECT_EQ(runIn("", program, "--language=en --help").out, inEnglish.out) << program;
  }
}

// The game's lines with no sound device: a load error and a level's start with keys that end, a
// level lost to a one-second timer.
TEST(Languages, TheGamesLinesAreFrenchByteForByteOrAllEnglish) {
  // Each string in `french` and `english` is a fragment that must appear somewhere in stdout or
  // stderr, not a whole output. A command may open with an assignment, as the timed one does,
  // because it is placed among env's operands.
  const struct {
    std::string command;  // after the locale
    std::vector<std::string> french, english;
    bool timed;  // a timed run prints a board that depends on the timing
  } runs[] = {
      {"'" DEDALE_GAME "'",
       {"ERREUR DE CHARGEMENT : fichier liste_son.txt manquant",
        "Aucun dossier de niveaux trouvé ; cherché dans : ./Niveau"},
       {"LOAD ERROR: file liste_son.txt missing", "No level folder found; looked in: ./Niveau"},
       false},
      {"'" DEDALE_GAME "' --sans-intro",
       {"Fichier de son initialise\n", "Initialisation plateau terminee\n", "\nNiveau : 0\n",
        "Fin de l'entrée"},
       {"Sound file initialised\n", "Board initialisation complete\n", "\nLevel: 0\n",
        "End of input"},
       false},
      {"DEDALE_TIMER_SECONDS=1 '" DEDALE_TEST_GAME "' --aleatoire 7 --sans-intro",
       {"\nNiveau : 0\n", "\nPERDU\n"},
       {"\nLevel: 0\n", "\nLOST\n"},
       true},
  };
  // Reference must be the first setting and no other: the checks read outputs[i][0] as the French
  // text that the SameAsReference runs have to equal.
  enum class Expect { Reference, SameAsReference, English };
  const struct {
    const char* locale;
    const char* more;  // after the command
    Expect expect;
  } settings[] = {{"", "", Expect::Reference},
                  {"LANG=C.UTF-8", "", Expect::SameAsReference},
                  {"LANG=fr_FR.UTF-8", "", Expect::SameAsReference},
                  {"LC_ALL=C LANGUAGE=en", "", Expect::SameAsReference},
                  {"LANG=en_US.UTF-8", "", Expect::English},
                  {"LANG=C", " --langue en", Expect::English}};

  // Every run at once, each with a state of its own.
  CommandOutput outputs[std::size(runs)][std::size(settings)];
  // Each thread writes only its own cell of `outputs`, so no lock is needed. With 3 runs and 6
  // settings, less the 3 timed ones skipped below, 15 threads start.
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(runs); ++i) {
    for (size_t k = 0; k < std::size(settings); ++k) {
      // Two timed boards cannot be compared byte for byte, so these runs would prove nothing.
      // Their cells stay empty, and the checks below must pass over them too.
      if (runs[i].timed && settings[k].expect == Expect::SameAsReference) continue;
      // `i` and `k` are captured by value because the loops go on changing them; the arrays can be
      // captured by reference because every thread is joined before they go.
      threads.emplace_back([&outputs, &runs, &settings, i, k] {
        TempDir dir, state;
        // The first run needs a folder without levels to get its load error; the others start in
        // the level pack.
        const std::string where = i == 0 ? "cd '" + dir.path() + "' && "
                                         : std::string("cd '") + DEDALE_PACK_DIR + "' && ";
        // The null driver makes OpenAL Soft play to no device. The XDG folders keep parallel runs
        // from sharing saved state or reading the user's own.
        const std::string quiet = "ALSOFT_DRIVERS=null XDG_STATE_HOME='" + state.path() +
                                  "' XDG_CONFIG_HOME='" + state.path() + "' ";
        const std::string game = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " +
                                 std::string(settings[k].locale) + " " + quiet + runs[i].command +
                                 settings[k].more;
        if (!runs[i].timed) {
          outputs[i][k] = testing_support::runShellCommand(where + game);
          return;
        }
        // The lost level needs keys that last past its timer: its input stays open until the
        // lost line, then the game is stopped, as it holds the lost sound a few seconds before
        // the level starts again.
        const std::string keys = dir.file("keys"), out = dir.file("out"), err = dir.file("err");
        // Opening a FIFO blocks until the other end is opened too, so the game must be in the
        // background before the shell opens descriptor 3 for writing. `$!` has to be read right
        // after the launch. grep's -s hides the error while the output file does not exist yet,
        // and `wait` lets the game end before its files are printed.
        const std::string lines[] = {
            where + "mkfifo '" + keys + "' || exit 1",
            game + " <'" + keys + "' >'" + out + "' 2>'" + err + "' &",
            "game=$!",
            "exec 3>'" + keys + "'",  // the game's input open, and nothing written to it
            "waited=0",
            "until grep -qs -e PERDU -e LOST '" + out + "' || [ $waited -ge " +
                std::to_string(LostLineTicks) + " ]; do",
            "  sleep 0.05; waited=$((waited + 1))",
            "done",
            "kill $game; wait $game",
            "exec 3>&-",
            "cat '" + out + "'; cat '" + err + "' >&2"};
        std::string script;
        // Joined by newlines, not semicolons: the shell rejects a `;` straight after `&` or `do`.
        for (const std::string& line : lines) script += (script.empty() ? "" : "\n") + line;
        outputs[i][k] = testing_support::runShellCommand(script);
      });
    }
  }
  // Nothing in `outputs` may be read before this point.
  for (std::thread& thread : threads) thread.join();

  for (size_t i = 0; i < std::size(runs); ++i) {
    const auto& r = runs[i];
    const CommandOutput& reference = outputs[i][0];
    // The streams are joined because a fragment may be on either one.
    const std::string frenchText = reference.out + reference.err;
    for (const std::string& line : r.french) {
      EXPECT_NE(frenchText.find(line), std::string::npos) << r.command << ": " << frenchText;
    }
    for (size_t k = 1; k < std::size(settings); ++k) {
      const CommandOutput& output = outputs[i][k];
      const std::string name = r.command + " " + settings[k].locale + settings[k].more;
      if (settings[k].expect == Expect::SameAsReference && !r.timed) {
        EXPECT_EQ(output.out, reference.out) << name;
        EXPECT_EQ(output.err, reference.err) << name;
      }
      if (settings[k].expect == Expect::English) {
        const std::string text = output.out + output.err;
        for (const std::string& line : r.english) {
          EXPECT_NE(text.find(line), std::string::npos) << name << ": " << text;
        }
      }
    }
  }
}

TEST(Languages, ABadLanguageIsOneLineAndStatusTwoInTheLanguageOfTheLocale) {
  // The message names the option as the locale's language does, not as it was typed: "--langue=EN"
  // under an English locale is answered with "--language". That case also shows that the value
  // must be in lower case.
  const struct {
    const char* locale;
    const char* arguments;
    const char* line;
  } cases[] = {
      {"", "--langue de", "dedale-gen : --langue attend fr ou en ; voir dedale-gen --help\n"},
      {"LANG=en_US.UTF-8", "--langue=EN",
       "dedale-gen: --language takes fr or en; see dedale-gen --help\n"},
      {"", "--langue",
       "dedale-gen : l'option --langue attend une valeur ; voir dedale-gen --help\n"},
      {"LANG=en_US.UTF-8", "--language",
       "dedale-gen: option --language needs a value; see dedale-gen --help\n"},
      {"LANG=en_US.UTF-8", "--seed x",
       "dedale-gen: --seed takes a whole number; see dedale-gen --help\n"},
      {"LANG=en_US.UTF-8", "--bogus",
       "dedale-gen: unknown option \"--bogus\"; see dedale-gen --help\n"},
  };
  for (const auto& c : cases) {
    const CommandOutput output = runIn(c.locale, DEDALE_GEN, c.arguments);
    EXPECT_EQ(output.status, 2) << c.arguments;
    EXPECT_EQ(output.out, "") << c.arguments;
    // Comparing the whole of stderr, final newline included, also rules out a second line.
    EXPECT_EQ(output.err, c.line) << c.locale << " " << c.arguments;
  }
}

// Zero is where the two plurals differ: French takes the singular, "0 niveau" and "0
// avertissement", and English the plural, "0 levels" and "0 warnings". One is singular in both.
TEST(Languages, TheCheckersReportCountsInEachLanguagesOwnPlural) {
  TempDir tree;
  const std::string folder = "'" + tree.path() + "'";
  const CommandOutput french = runIn("LANG=fr_FR.UTF-8", DEDALE_CHECK, folder);
  EXPECT_EQ(french.status, 2);
  EXPECT_EQ(french.out, "Arborescence : erreur : pas de dossier Niveau/level0 dans « " +
                            tree.path() +
                            " », ce n'est pas une arborescence de niveaux\n"
                            "Bilan : 0 niveau, 1 erreur, 0 avertissement. Ce dossier n'est pas "
                            "une arborescence de niveaux.\n");
  const CommandOutput english = runIn("LANG=en_US.UTF-8", DEDALE_CHECK, folder);
  EXPECT_EQ(english.status, 2);
  EXPECT_EQ(english.out, "Tree: error: no folder Niveau/level0 in \"" + tree.path() +
                             "\", this is not a level tree\n"
                             "Summary: 0 levels, 1 error, 0 warnings. This folder is not a level "
                             "tree.\n");
}

// The programs copied into a prefix laid out as an install lays it out, with a damaged English
// catalogue: French and one line on stderr, never a crash.
TEST(Languages, ADamagedCatalogueInThePrefixGivesFrenchAndOneLine) {
  namespace fs = std::filesystem;
  const std::string built = testing_support::readWholeFile(BUILT_CATALOGUE);
  ASSERT_GT(built.size(), 1000u);
  // Reads a 32-bit little-endian word, highest byte first: 1c 00 00 00 gives 28. Without the cast,
  // a byte above 0x7f could be sign-extended and spoil the value.
  const auto word = [&built](size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(built[at + i]);
    return value;
  };
  // Writes a word in the same byte order into a copy, so `built` stays intact for the other cases.
  const auto withWord = [&built](size_t at, uint32_t value) {
    std::string bytes = built;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
    return bytes;
  };
  std::string hashOverwritten = built;
  // In the MO header, word 20 is the number of hash table entries and word 24 the table's offset;
  // entries take 4 bytes each. The catalogue must have such a table, or this copy would equal the
  // good one.
  for (size_t i = 0; i < 4 * word(20); ++i) hashOverwritten[word(24) + i] = '\x5a';
  // Word 12 holds the offset of the original strings' table; set to the file's size, it points
  // just past the last byte.
  const struct {
    const char* damage;
    std::string bytes;
  } damaged[] = {
      {"cut in half", built.substr(0, built.size() / 2)},
      {"offsets past the end", withWord(12, static_cast<uint32_t>(built.size()))},
      {"hash table overwritten", hashOverwritten},
  };
  TempDir prefix;
  const std::string programs = prefix.file(GAMES_DIR);
  const std::string catalogue = prefix.file(LOCALE_DIR "/en/LC_MESSAGES/dedale.mo");
  fs::create_directories(programs);
  fs::create_directories(fs::path(catalogue).parent_path());
  for (const char* program : {DEDALE_GAME, DEDALE_CHECK}) {
    fs::copy_file(program, programs + "/" + fs::path(program).filename().string());
  }
  const std::string game = programs + "/dedale", check = programs + "/dedale-check";
  // With no catalogue at all: French, though the option names come English first.
  const CommandOutput french = runIn("LANG=en_US.UTF-8", game, "--help");
  ASSERT_EQ(french.status, 0);
  // The good catalogue comes first, to show that the copied program finds it in this prefix.
  // Otherwise the French below could come from a wrong layout and not from the damage.
  prefix.write(LOCALE_DIR "/en/LC_MESSAGES/dedale.mo", built);
  ASSERT_EQ(runIn("", game, "--langue en --help").out.rfind("Usage: ", 0), 0u);

  for (const auto& d : damaged) {
    prefix.write(LOCALE_DIR "/en/LC_MESSAGES/dedale.mo", d.bytes);
    const CommandOutput output = runIn("LANG=en_US.UTF-8", game, "--help");
    EXPECT_EQ(output.status, 0) << d.damage;
    EXPECT_EQ(output.out, french.out) << d.damage;
    EXPECT_EQ(output.err.rfind("Catalogue " + catalogue + " inutilisable (", 0), 0u) << output.err;
    // The first newline is also the last byte, so there is exactly one line.
    EXPECT_EQ(output.err.find('\n'), output.err.size() - 1) << d.damage << ": " << output.err;
  }

  // One "%d" turned into "%s": that text alone in French, told in one line.
  std::string turned = built;
  // The length is given because the literal holds a NUL between singular and plural, where a plain
  // C string would end: 8 + 1 + 9 = 18.
  const std::string levels = std::string("%d level\0%d levels", 18);
  const size_t at = turned.find(levels);
  ASSERT_NE(at, std::string::npos);
  // Offset 9 is the `%` of the plural and 10 its `d`, so it becomes "%s levels". The length does
  // not change, so the catalogue's offsets stay right.
  turned[at + 10] = 's';
  prefix.write(LOCALE_DIR "/en/LC_MESSAGES/dedale.mo", turned);
  TempDir empty;
  const CommandOutput output = runIn("LANG=en_US.UTF-8", check, "'" + empty.path() + "'");
  EXPECT_EQ(output.status, 2);
  // Only the count of levels falls back to French; the words around it are still English.
  EXPECT_NE(output.out.find("Summary: 0 niveau, 1 error, 0 warnings. This folder is not a level "
                            "tree.\n"),
            std::string::npos)
      << output.out;
  // The next line says that the prefix holds no pack.
  EXPECT_EQ(output.err.substr(0, output.err.find('\n') + 1),
            "Catalogue " + catalogue +
                ": 1 text stays in French, its translation does not take the same values (the "
                "first: \"%d niveau\").\n");
}

}  // namespace
