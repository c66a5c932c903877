// The installed game and its package: an install into a prefix of the test's own, the game
// started from an empty folder, from a moved prefix, with a working folder or a --niveaux
// tree of the test's own; the Debian package's contents, dependencies and lintian's verdict.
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

// Which sound list a game reads shows when a file it names is gone: the game says so.
TEST(InstalledGame, AnEnglishPlayerHearsThePacksEnglishSpeechAndAnAuthorsTreeAsItIs) {
  TempDir prefix;
  ASSERT_TRUE(install(prefix.path()));
  const std::string game = prefix.path() + "/" GAMES_DIR "/dedale";
  const std::string level0 = prefix.path() + "/" PACK_DIR "/Niveau/level0";
  TempDir author;
  fs::copy(prefix.path() + "/" PACK_DIR "/Niveau", author.file("Niveau"),
           fs::copy_options::recursive);
  ASSERT_TRUE(fs::remove(level0 + "/pause.en.flac"));
  ASSERT_TRUE(fs::remove(author.file("Niveau/level0/pause.en.flac")));
  const struct {
    std::vector<std::string> arguments;
    bool readsEnglishList;
  } cases[] = {
      {{"--sans-intro", "--langue", "en"}, true},
      {{"--sans-intro", "--langue", "fr"}, false},
      {{"--no-intro", "--language=en", "--levels", author.path()}, false},
  };
  for (const auto& c : cases) {
    GameRun run;
    // The sound list is read by then; a pack that lacks a sound then stops at a load error.
    const bool english = c.arguments[1] != "--langue" || c.arguments[2] == "en";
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

TEST(Package, HoldsTheGameItsPackAndManualPagesAndPassesLintian) {
  TempDir out;
  std::string output;
  ASSERT_EQ(testing_support::runShellCommand(std::string("'") + CPACK_COMMAND_PATH +
                                                 "' -G DEB --config '" + BUILD_DIR +
                                                 "/CPackConfig.cmake' -B '" + out.path() + "'",
                                             output),
            0)
      << output;
  const std::string deb = out.file("dedale_" DEDALE_VERSION "_") + "*.deb";
  ASSERT_EQ(testing_support::runShellCommand("dpkg-deb -c " + deb, output), 0) << output;
  for (const char* path :
       {"./usr/games/dedale\n", "./usr/games/dedale-check\n", "./usr/games/dedale-gen\n",
        "./usr/share/games/dedale/Niveau/level0/liste_son.txt\n",
        "./usr/share/games/dedale/Niveau/level0/carte.txt\n", "./usr/share/man/man6/dedale.6.gz\n",
        "./usr/share/man/man1/dedale-check.1.gz\n", "./usr/share/man/man1/dedale-gen.1.gz\n",
        "./usr/share/man/fr/man6/dedale.6.gz\n", "./usr/share/man/fr/man1/dedale-check.1.gz\n",
        "./usr/share/man/fr/man1/dedale-gen.1.gz\n",
        "./usr/share/games/dedale/Niveau/level0/liste_son.en.txt\n",
        "./usr/share/locale/en/LC_MESSAGES/dedale.mo\n", "./usr/share/doc/dedale/copyright\n",
        "./usr/share/doc/dedale/changelog.gz\n", "./usr/share/doc/dedale/README.md\n",
        "./usr/share/doc/dedale/levels/README.md\n"}) {
    EXPECT_NE(output.find(path), std::string::npos) << path << output;
  }
  ASSERT_EQ(testing_support::runShellCommand(
                "dpkg-deb -f " + deb + " Version Section Depends Recommends", output),
            0)
      << output;
  EXPECT_NE(output.find("Version: " DEDALE_VERSION "\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Section: games\n"), std::string::npos) << output;
  for (const char* library : {"libopenal1", "libsndfile1", "libstdc++6", "libc6"})
    EXPECT_NE(output.find(library), std::string::npos) << library << " in " << output;
  EXPECT_EQ(output.find("espeak"), std::string::npos) << "only the pack's maker speaks";
  EXPECT_NE(output.find("Recommends: libasound2-plugins"), std::string::npos)
      << "a server that starts after the game is reached through ALSA: " << output;

  // The changelog's last entry is this version's.
  ASSERT_EQ(testing_support::runShellCommand(
                "dpkg-deb --fsys-tarfile " + deb +
                    " | tar -xO ./usr/share/doc/dedale/changelog.gz | gzip -dc | head -n 1",
                output),
            0)
      << output;
  EXPECT_EQ(output.rfind("dedale (" DEDALE_VERSION ") ", 0), 0u) << output;

  if (testing_support::runShellCommand("command -v lintian", output) != 0) {
    GTEST_SKIP() << "lintian is not installed (scripts/install-deps installs it)";
  }
  EXPECT_EQ(testing_support::runShellCommand("lintian --fail-on error,warning " + deb, output), 0)
      << output;
}

}  // namespace
