// The real game reading a settings file and its state folder: the file's options apply, the
// command line wins over them and turns its flags off, a line that cannot be read or that
// clashes with another is named on stderr while the rest applies, --aleatoire --continuer goes
// on with the seed played last, and a state folder locked by another program neither stalls
// the game nor loses its saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/game_runner.h"
#include "support/temp_dir.h"

namespace game_test {
namespace {

constexpr double Patience = 5;
constexpr const char* SettingsFile = "config/dedale/dedale.conf";

void writeLevels(GameRun& run, int count) {
  run.writeSounds(SoundPack{});
  for (int level = 0; level < count; ++level) {
    run.writeMap(level, MapText().set(5, 5, '1').set(20, 20, '2').set(10, 10, '@').text());
  }
}

// The stderr lines, each without "dedale : PATH, " ("dedale: PATH, ") when it names the
// settings file.
std::string fileLines(const GameRun& run) {
  std::string text = run.errorOutput();
  for (const char* program : {"dedale : ", "dedale: "}) {
    const std::string prefix = program + run.folder().file(SettingsFile) + ", ";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
      text.erase(at, prefix.size());
    }
  }
  return text;
}

TEST(SettingsScenario, TheFileAppliesUnderTheCommandLine) {
  const std::string withLevel =
      "# Mes réglages\n"
      "niveau = 1\n"
      "sans-plateau = oui\n"
      "bruit = 2\n"
      "sans-intro = oui\n";
  const std::string unknownLine = "ligne 4 : option inconnue « bruit » ; ligne ignorée\n";
  const struct {
    std::string settings;
    std::vector<std::string> arguments;
    const char* levelLine;
    bool board;          // a board is printed after a move
    std::string errors;  // stderr, the settings file's name left out
  } cases[] = {
      {withLevel, {}, "\nNiveau : 1\n", false, unknownLine},
      {withLevel, {"--niveau", "0"}, "\nNiveau : 0\n", false, unknownLine},
      // What the file turns on, the command line turns off.
      {withLevel, {"--sans-plateau=non"}, "\nNiveau : 1\n", true, unknownLine},
      // --continuer and --niveau go together from the two places: the command line's wins.
      {"continuer = oui\nsans-plateau = oui\nsans-intro = oui\n",
       {"--niveau", "1"},
       "\nNiveau : 1\n",
       false,
       ""},
      // Both from the file: the later line wins, and the earlier is named. An editor's
      // byte-order mark and the English words are taken.
      {"\xEF\xBB\xBF"
       "continuer = oui\nlevel = 1\nno-board = yes\nsans-intro = TRUE\n",
       {},
       "\nNiveau : 1\n",
       false,
       "ligne 1 : continuer ne va pas avec niveau (ligne 2) ; ligne ignorée\n"},
      // The file's language is that of its own errors.
      {"langue = en\nbruit = 2\nmono = peut-être\nsans-plateau = 1\nsans-intro = 1\n",
       {},
       "\nLevel: 0\n",
       false,
       "line 2: unknown option \"bruit\"; line left out\n"
       "line 3: mono takes yes or no, not \"peut-être\"; line left out\n"},
  };
  for (const auto& c : cases) {
    GameRun run;
    writeLevels(run, 2);
    run.folder().write(SettingsFile, c.settings);
    run.setArguments(c.arguments);
    run.separateErrorOutput();
    ASSERT_TRUE(run.start());
    const size_t at = run.waitFor(c.levelLine, Patience);
    ASSERT_NE(at, std::string::npos) << run.transcript() << run.errorOutput();
    run.send(ArrowDown);
    ASSERT_NE(run.waitFor("1\n", Patience, at), std::string::npos) << run.transcript();
    run.drain(0.2);
    EXPECT_EQ(run.transcript().find('@', at) != std::string::npos, c.board) << run.transcript();
    run.quit();
    EXPECT_EQ(run.waitExit(Patience), 0);
    EXPECT_EQ(fileLines(run), c.errors) << c.settings;
  }
}

TEST(SettingsScenario, ARandomRunContinuedWithoutASeedIsThePlayedLastOrTheSavedAreListed) {
  const std::string seeds = "dedale-progression 1\ngraine 7 2\ngraine 9 1\n";
  const struct {
    std::string progress, settings;
    std::vector<std::string> arguments;
    const char* levelLine;  // nullptr: the game does not start
    std::string errors;     // part of stderr
  } cases[] = {
      {"", "", {"--aleatoire", "--continuer"}, nullptr, "Aucune graine enregistrée.\n"},
      // An older game's file knows no last seed.
      {seeds,
       "",
       {"--random", "--continue"},
       nullptr,
       "reprendre ; voir dedale --help\n"
       "Graines enregistrées, à donner à --aleatoire (niveau atteint) :\n"
       "  7 (niveau 2)\n  9 (niveau 1)\n"},
      {seeds + "derniere-graine 9\n",
       "",
       {"--aleatoire", "--continuer"},
       "\nNiveau : 1\n",
       "Graine : 9\n"},
      // From the settings file, the game starts without the line.
      {"",
       "continuer = oui\n",
       {"--aleatoire"},
       "\nNiveau : 0\n",
       "ligne 1 : aucune partie --aleatoire jouée à reprendre ; ligne ignorée\nGraine : "},
  };
  for (const auto& c : cases) {
    GameRun run;
    writeLevels(run, 0);
    if (!c.progress.empty()) run.folder().write("state/dedale/progression.txt", c.progress);
    run.folder().write(SettingsFile, c.settings);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--sans-intro");
    run.setArguments(arguments);
    run.separateErrorOutput();
    ASSERT_TRUE(run.start());
    if (c.levelLine == nullptr) {
      EXPECT_EQ(run.waitExit(Patience), 2);
      EXPECT_EQ(run.transcript(), "");
    } else {
      EXPECT_NE(run.waitFor(c.levelLine, Patience), std::string::npos)
          << run.transcript() << run.errorOutput();
      run.quit();
      EXPECT_EQ(run.waitExit(Patience), 0);
    }
    EXPECT_NE(fileLines(run).find(c.errors), std::string::npos) << run.errorOutput();
  }
}

// Holds an exclusive lock on a folder, as `flock FOLDER sleep 60` does, until released.
class HeldLock {
 public:
  explicit HeldLock(const std::string& folder)
      : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) release();
  }
  ~HeldLock() { release(); }
  bool held() const { return fd_ >= 0; }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(SettingsScenario, ALockedStateFolderNeitherStallsTheGameNorLosesItsSaves) {
  for (const bool releasedBeforeTheEnd : {true, false}) {
    GameRun run;
    writeLevels(run, 1);
    const std::string state = run.folder().file("state/dedale");
    run.folder().write("state/dedale/volumes.txt", "dedale-volumes 1\njeu 0\nminuterie 0\n");
    HeldLock lock(state);
    ASSERT_TRUE(lock.held());
    run.setArguments({"--sans-intro"});
    run.separateErrorOutput();
    ASSERT_TRUE(run.start());
    // The level's start saves the level reached; a save that waited on the lock would hold
    // the level line, and every echo, for as long as the lock is held.
    const size_t at = run.waitFor("\nNiveau : 0\n", Patience);
    ASSERT_NE(at, std::string::npos) << run.transcript() << run.errorOutput();
    run.send(ArrowDown);
    ASSERT_NE(run.waitFor("BAS1\n", Patience, at), std::string::npos) << run.transcript();
    run.send("s");
    ASSERT_NE(run.waitFor("Volume du jeu : -3 dB\n", Patience, at), std::string::npos);
    run.send("s");
    ASSERT_NE(run.waitFor("Volume du jeu : -6 dB\n", Patience, at), std::string::npos);
    if (releasedBeforeTheEnd) lock.release();
    run.quit();
    EXPECT_EQ(run.waitExit(Patience), 0);
    std::string expected =
        "Le dossier " + state +
        " est verrouillé par un autre programme : la progression sera enregistrée plus tard.\n"
        "Attention : le dossier " +
        state + " est verrouillé par un autre programme ; les volumes seront gardés plus tard.\n";
    if (!releasedBeforeTheEnd) {
      expected += "Le dossier " + state +
                  " est resté verrouillé par un autre programme : la progression de cette "
                  "partie n'est pas enregistrée.\n"
                  "Attention : le dossier " +
                  state +
                  " est resté verrouillé par un autre programme ; les derniers volumes ne sont "
                  "pas gardés.\n";
    }
    EXPECT_EQ(run.errorOutput(), expected);
    EXPECT_EQ(testing_support::readWholeFile(state + "/progression.txt"),
              releasedBeforeTheEnd ? "dedale-progression 1\nniveaux 0\n" : "");
    EXPECT_EQ(testing_support::readWholeFile(state + "/volumes.txt"),
              releasedBeforeTheEnd ? "dedale-volumes 1\njeu -6\nminuterie 0\n"
                                   : "dedale-volumes 1\njeu 0\nminuterie 0\n");
  }
}

TEST(SettingsScenario, AStateFolderThatCannotBeWrittenIsNamedWithoutItsControlBytes) {
  GameRun run;
  writeLevels(run, 1);
  // A file in the place of a folder: neither save can be made.
  const std::string blocked = run.folder().file("state\x1b[2J");
  run.folder().write("state\x1b[2J", "");
  run.setEnvironment("XDG_STATE_HOME", blocked);
  run.setArguments({"--sans-intro"});
  run.separateErrorOutput();
  ASSERT_TRUE(run.start());
  const size_t at = run.waitFor("\nNiveau : 0\n", Patience);
  ASSERT_NE(at, std::string::npos) << run.transcript() << run.errorOutput();
  run.send("s");
  ASSERT_NE(run.waitFor("Volume du jeu : -3 dB\n", Patience, at), std::string::npos);
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
  const std::string shown = run.folder().file("state\\x1B[2J/dedale");
  EXPECT_EQ(run.errorOutput(), "Impossible d'enregistrer la progression dans " + shown +
                                   " : la partie continue sans.\n"
                                   "Attention : les volumes ne peuvent pas être gardés dans " +
                                   shown + " ; le jeu continue.\n");
}

}  // namespace
}  // namespace game_test
