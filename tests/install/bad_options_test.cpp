// The three programs with bad options, --help and --version, run as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

using testing_support::CommandOutput;

// Runs `program` with `arguments` in an empty folder.
CommandOutput run(const std::string& program, const std::vector<std::string>& arguments) {
  TempDir dir;
  // Single quotes keep spaces and accents whole for the shell; a path or argument holding a single
  // quote would end the quoting early, so none may. With &&, the program does not run if the
  // folder cannot be entered.
  std::string command = "cd '" + dir.path() + "' && '" + program + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  return testing_support::runShellCommand(command);
}

// Each case must give status 2, an empty standard output and exactly one line of error that
// contains the expected words. Matching only a part lets a case hold just the piece it is about.
TEST(ProgramOptions, BadOptionsPrintOneLineAndExitTwoBeforeStarting) {
  TempDir dir;
  dir.write("fichier", "x");
  const std::string missing = dir.file("absent");
  const std::string file = dir.file("fichier");
  // Far beyond what any message shows, within what one argument may hold.
  const std::string huge(100000, '9');
  // An é takes two bytes in UTF-8, so the argument is 1 + 2 × 50000 = 100001 bytes. The leading x
  // puts each é at an odd offset. The message is expected to show x and 31 of them, 1 + 2 × 31 =
  // 63 bytes; a cut at 64 would fall inside the next é.
  std::string accented = "x", accentedStart = "« x";
  for (int i = 0; i < 50000; ++i) accented += "é";
  for (int i = 0; i < 31; ++i) accentedStart += "é";
  // Kept in a named string because the case table stores only a pointer to its characters, which
  // must stay valid until the loop ends.
  const std::string accentedMessage = accentedStart + "… » (100001 octets)";
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    const char* message;  // part of the one stderr line
  } cases[] = {
      {DEDALE_GAME, {"--inconnue"}, "option inconnue « --inconnue »"},
      {DEDALE_GAME, {"--niveau"}, "l'option --niveau attend une valeur"},
      {DEDALE_GAME, {"--niveau", "-1"}, "--niveau attend un numéro de niveau de 0 à 9999"},
      {DEDALE_GAME, {"--niveau", "abc"}, "pas « abc »"},
      {DEDALE_GAME, {"--niveau=10000"}, "de 0 à 9999"},
      {DEDALE_GAME, {"--niveaux", missing}, "n'existe pas"},
      {DEDALE_GAME, {"--niveaux", file}, "n'est pas un dossier"},
      {DEDALE_GAME,
       {"--sans-intro=peut-être"},
       "l'option --sans-intro attend oui ou non, pas « peut-être »"},
      {DEDALE_GAME, {"--no-speech=2"}, "l'option --no-speech attend oui ou non, pas « 2 »"},
      {DEDALE_GAME, {"--version=1"}, "l'option --version ne prend pas de valeur"},
      {DEDALE_GAME, {"niveau"}, "argument en trop « niveau »"},
      {DEDALE_GAME, {"--volume", "7"}, "--volume attend un nombre de dB de -30 à 6, pas « 7 »"},
      {DEDALE_GAME, {"--volume-chrono=-4.5"}, "--volume-chrono attend un nombre de dB"},
      {DEDALE_GAME, {"--niveau", huge}, "pas « 9999999999"},
      {DEDALE_GAME, {"--aleatoire", huge + "x"}, "99999… » (100001 octets)"},
      {DEDALE_GAME, {"--x" + huge}, "option inconnue « --x999"},
      {DEDALE_GAME, {huge}, "argument en trop « 999"},
      // Cut between two characters, never inside one.
      {DEDALE_GAME, {"--niveau", accented}, accentedMessage.c_str()},
      {DEDALE_CHECK, {"--inconnue"}, "option inconnue"},
      {DEDALE_CHECK, {"--niveaux"}, "attend une valeur"},
      {DEDALE_CHECK, {"--niveaux", missing}, "n'existe pas"},
      {DEDALE_CHECK, {"--niveaux", file}, "n'est pas un dossier"},
      {DEDALE_CHECK, {"a", "--niveaux", "b"}, "un seul dossier à la fois"},
      {DEDALE_GEN, {"--inconnue"}, "option inconnue"},
      {DEDALE_GEN, {"--seed"}, "attend une valeur"},
      {DEDALE_GEN, {"--size", "abc"}, "--size attend"},
  };
  for (const auto& c : cases) {
    std::string label = c.program;
    // Arguments are cut to 100 bytes in the label, or a failure with the huge ones would print
    // 100000 characters.
    for (const std::string& argument : c.arguments) label += " " + argument.substr(0, 100);
    const CommandOutput output = run(c.program, c.arguments);
    EXPECT_EQ(output.status, 2) << label;
    EXPECT_EQ(output.out, "") << label;
    // Counts line ends, so a second line fails, and so does a message without its final newline.
    EXPECT_EQ(std::count(output.err.begin(), output.err.end(), '\n'), 1)
        << label << ": " << output.err;
    EXPECT_NE(output.err.find(c.message), std::string::npos) << label << ": " << output.err;
    // A value is echoed short, however long it came.
    EXPECT_LT(output.err.size(), 512u) << label.substr(0, 100);
  }
}

// The answer goes to standard output, unlike a refusal, and both forms must name the program as it
// was started.
TEST(ProgramOptions, HelpAndVersionPrintAndExitZero) {
  for (const char* program : {DEDALE_GAME, DEDALE_CHECK, DEDALE_GEN}) {
    // Keeps what follows the last slash of the path. The version line and the usage line are both
    // built from this name, so renaming a program changes what it must print.
    const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
    const CommandOutput version = run(program, {"--version"});
    EXPECT_EQ(version.status, 0) << program;
    EXPECT_EQ(version.out, name + " " + DEDALE_VERSION + "\n");
    const CommandOutput help = run(program, {"--help"});
    EXPECT_EQ(help.status, 0) << program;
    // A search backwards from position 0 can match only there, so this asks that the help begin
    // with the usage line, not merely contain it.
    EXPECT_EQ(help.out.rfind("Utilisation : " + name + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
  // Only the game has these options, so its help is looked at apart from the loop over the three
  // programs.
  const CommandOutput help = run(DEDALE_GAME, {"--help"});
  for (const char* option :
       {"--niveaux DOSSIER", "--niveau N", "--sans-intro", "--sans-chrono", "--sans-plateau"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
