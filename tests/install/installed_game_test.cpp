// The installed game: an install into a prefix of the test's own, the game started from an
// empty folder, from a moved prefix, with a working folder or a --niveaux tree of the test's
// own; its manual pages found by man.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_runner.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using game_test::GameRun;
using testing_support::TempDir;

constexpr double Patience = 10;  // seconds for any expected line; the full pack loads first

// `cmake --install` of this build into `prefix`.
bool install(const std::string& prefix) {
  std::string output;
  const int status =
      testing_support::runShellCommand(std::string("'") + CMAKE_COMMAND_PATH + "' --install '" +
                                           BUILD_DIR + "' --prefix '" + prefix + "'",
                                       output);
  EXPECT_EQ(status, 0) << output;
  return status == 0;
}

// Starts `program` with `arguments` in the run's own folder and waits for `line`.
void startAndWait(GameRun& run, const std::string& program,
                  const std::vector<std::string>& arguments, const std::string& line) {
  run.setProgram(program);
  run.setArguments(arguments);
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor(line, Patience), std::string::npos) << run.transcript();
}

TEST(InstalledGame, PlaysItsPackFromAnEmptyFolderAndAfterThePrefixMoves) {
  TempDir prefixes;
  const std::string first = prefixes.file("premier");
  ASSERT_TRUE(install(first));
  {
    GameRun run;  // the pack's spoken intro lasts 42 s: the level line in time shows it skipped
    startAndWait(run, first + "/" GAMES_DIR "/dedale", {"--sans-intro"}, "\nNiveau : 0\n");
    run.quit();
    EXPECT_EQ(run.waitExit(Patience), 0) << run.transcript();
  }

  const std::string moved = prefixes.file("ailleurs");
  fs::rename(first, moved);
  const std::string game = moved + "/" GAMES_DIR "/dedale";
  {
    GameRun run;
    startAndWait(run, game, {"--sans-intro", "--niveau", "3"}, "\nNiveau : 3\n");
    run.quit();
    EXPECT_EQ(run.waitExit(Patience), 0) << run.transcript();
  }
  {
    GameRun run;  // a level with no map ends as the last level does
    startAndWait(run, game, {"--niveau=42"}, "ERREUR DE CHARGEMENT : fichier carte.txt manquant");
    run.send("x");
    EXPECT_EQ(run.waitExit(Patience), 0) << run.transcript();
  }
  std::string output;
  TempDir empty;
  const std::string check = moved + "/" GAMES_DIR "/dedale-check";
  EXPECT_EQ(
      testing_support::runShellCommand("cd '" + empty.path() + "' && '" + check + "'", output), 0)
      << output;
  EXPECT_NE(output.find("Les niveaux sont jouables."), std::string::npos) << output;

  // With the pack gone, both programs say where they looked.
  const std::string pack = moved + "/" PACK_DIR "/Niveau";
  fs::remove_all(pack);
  const std::string looked = "Aucun dossier de niveaux trouvé ; cherché dans : ./Niveau, " + pack;
  {
    GameRun run;
    startAndWait(run, game, {}, "ERREUR DE CHARGEMENT : fichier liste_son.txt manquant");
    ASSERT_NE(run.waitFor(looked + "\n", Patience), std::string::npos) << run.transcript();
    run.send("x");
    EXPECT_EQ(run.waitExit(Patience), 0) << run.transcript();
  }
  EXPECT_EQ(
      testing_support::runShellCommand("cd '" + empty.path() + "' && '" + check + "'", output), 2)
      << output;
  EXPECT_NE(output.find(looked + "\n"), std::string::npos) << output;
}

TEST(InstalledGame, TheWorkingFoldersNiveauWinsOverTheInstalledPack) {
  TempDir prefix;
  ASSERT_TRUE(install(prefix.path()));
  GameRun run;
  run.writeSounds(game_test::SoundPack{});  // a tree with no map: the installed pack has one
  startAndWait(run, prefix.path() + "/" GAMES_DIR "/dedale", {},
               "ERREUR DE CHARGEMENT : fichier carte.txt manquant");
  EXPECT_EQ(run.transcript().find("Niveau : 0"), std::string::npos) << run.transcript();
  run.send("x");
  EXPECT_EQ(run.waitExit(Patience), 0) << run.transcript();
}

// man-db looks for pages next to each folder of the PATH: with PREFIX/games there, `man dedale`
// finds PREFIX/share/man with no MANPATH.
TEST(InstalledGame, ManFindsThePagesOfAPrefixWhoseProgramsAreOnThePath) {
  std::string output;
  if (testing_support::runShellCommand("command -v man", output) != 0) {
    GTEST_SKIP() << "man is not installed (scripts/install-deps test installs man-db)";
  }
  TempDir prefix;
  ASSERT_TRUE(install(prefix.path()));
  const std::string pages = prefix.path() + "/" MAN_INSTALL_DIR;
  const struct {
    const char* language;  // man's -L
    std::string folder;
  } languages[] = {{"en", pages + "/man"}, {"fr", pages + "/fr/man"}};
  for (const auto& l : languages) {
    for (const char* page : {"dedale", "dedale-check", "dedale-gen"}) {
      ASSERT_EQ(testing_support::runShellCommand("unset MANPATH; PATH='" + prefix.path() +
                                                     "/" GAMES_DIR "':\"$PATH\" man -w -L " +
                                                     l.language + " " + page,
                                                 output),
                0)
          << output;
      EXPECT_EQ(output.rfind(l.folder, 0), 0u) << page << " found at " << output;
    }
  }
}

// Which sound list a game reads shows when a file it names is gone: the game says so.
TEST(InstalledGame, AnEnglishPlayerHearsTheEnglishListOfAnyTreeThatHoldsOne) {
  TempDir prefix;
  ASSERT_TRUE(install(prefix.path()));
  const std::string game = prefix.path() + "/" GAMES_DIR "/dedale";
  const std::string level0 = prefix.path() + "/" PACK_DIR "/Niveau/level0";
  TempDir author;
  fs::copy(prefix.path() + "/" PACK_DIR "/Niveau", author.file("Niveau"),
           fs::copy_options::recursive);
  ASSERT_TRUE(fs::remove(level0 + "/pause.en.flac"));
  ASSERT_TRUE(fs::remove(author.file("Niveau/level0/pause.en.flac")));
  TempDir frenchOnly;  // a tree with liste_son.txt alone plays it in every language
  fs::copy(author.file("Niveau"), frenchOnly.file("Niveau"), fs::copy_options::recursive);
  ASSERT_TRUE(fs::remove(frenchOnly.file("Niveau/level0/liste_son.en.txt")));
  const struct {
    std::vector<std::string> arguments;
    bool readsEnglishList;
  } cases[] = {
      {{"--sans-intro", "--langue", "en"}, true},
      {{"--sans-intro", "--langue", "fr"}, false},
      {{"--no-intro", "--language=en", "--levels", author.path()}, true},
      {{"--no-intro", "--language=fr", "--levels", author.path()}, false},
      {{"--no-intro", "--language=en", "--levels", frenchOnly.path()}, false},
  };
  for (const auto& c : cases) {
    GameRun run;
    // The sound list is read by then; a pack that lacks a sound then stops at a load error.
    const bool english = c.arguments[1] == "--language=en" || c.arguments[2] == "en";
    startAndWait(run, game, c.arguments,
                 english ? "Sound file initialised\n" : "Fichier de son initialise\n");
    run.quit();
    EXPECT_EQ(run.waitExit(Patience), 0) << run.transcript();
    EXPECT_EQ(run.transcript().find("pause.en.flac") != std::string::npos, c.readsEnglishList)
        << run.transcript();
  }
}

TEST(GameOptions, NiveauxPlaysATreeOfItsOwnFromTheChosenLevelWithoutTheBoard) {
  GameRun tree;  // only its folder is used: the tree lies there
  game_test::SoundPack pack;
  pack.timerSeconds = 1.5;
  tree.writeSounds(pack);
  const std::string map =
      game_test::MapText().set(5, 5, '1').set(20, 20, '2').set(27, 27, '@').text();
  tree.writeMap(2, map);

  GameRun run;
  startAndWait(run, DEDALE_GAME,
               {"--niveaux", tree.folder().path(), "--niveau", "2", "--sans-plateau"},
               "\nNiveau : 2\n");
  run.send(game_test::ArrowRight);
  ASSERT_NE(run.waitFor("DROITE1\n", Patience), std::string::npos) << run.transcript();
  // Lost to the timer: back to level 2, not 0.
  const size_t lost = run.waitFor("\nPERDU\n", Patience);
  ASSERT_NE(lost, std::string::npos) << run.transcript();
  ASSERT_NE(run.waitFor("\nNiveau : 2\n", Patience, lost), std::string::npos) << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0) << run.transcript();

  // No board: none of its 29-character rows, only status lines and echoes.
  std::istringstream lines(run.transcript());
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.size(), static_cast<size_t>(board::BoardSize)) << run.transcript();
  }
}

}  // namespace
