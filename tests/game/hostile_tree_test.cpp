// Level trees a stranger could hand a player, and inputs a rough machine could give: the real
// game and dedale-check on each, under a watchdog. Each must end on its own, in bounded
// memory, with the message that says what is wrong and nothing but plain text on stdout.
// The figures (time, peak resident memory) are printed, not asserted against a clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "support/at_once.h"
#include "support/temp_dir.h"
#include "support/watched_run.h"

#ifndef DEDALE_BINARY
#error "DEDALE_BINARY must name the game binary"
#endif
#ifndef DEDALE_CHECK
#error "DEDALE_CHECK must name the checker binary"
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr double WatchdogSeconds = 60;
// Far above what any of these trees needs once bounded, far below what they took unbounded.
constexpr long MemoryCeilingKilobytes = 1024 * 1024;
constexpr int ListedSounds = 63;
constexpr int SampleRate = 8000;      // Hz, short sounds
constexpr int LongSoundRate = 48000;  // Hz
constexpr int ExitAfterAudioError = 255;

const char* const Level0 = "Niveau/level0/";

void writeSound(const std::string& path, double seconds, int rate = SampleRate) {
  fs::create_directories(fs::path(path).parent_path());
  const std::vector<float> samples(static_cast<size_t>(seconds * rate), 0.0f);
  ASSERT_EQ(audio::writeSoundFile(path, samples, rate, audio::SoundFileFormat::Flac16), audio::Ok);
}

std::string soundName(int slot) { return "s" + std::to_string(slot) + ".flac"; }

// Player 2 one step below an open cell, the goal far off: a move is always possible.
std::string corridorMap() {
  std::string text;
  for (int row = 0; row < 29; ++row) {
    std::string line(29, '#');
    if (row == 1) line = "#1          @             2#";
    if (row == 2) line[26] = ' ';
    line.resize(29, '#');
    text += line + "\n";
  }
  return text;
}

// 63 short silent sounds, a 3-second timer and a level-0 map.
void writePlayableTree(const TempDir& dir) {
  std::string list;
  for (int slot = 0; slot < ListedSounds; ++slot) {
    list += soundName(slot) + "\n";
    writeSound(dir.file(Level0 + soundName(slot)), slot == 0 ? 3 : 0.05);
  }
  dir.write(std::string(Level0) + "liste_son.txt", list);
  dir.write(std::string(Level0) + "carte.txt", corridorMap());
}

void replaceBy(const TempDir& dir, const std::string& relative,
               const std::function<void(const std::string&)>& make) {
  const std::string path = dir.file(relative);
  fs::remove(path);
  make(path);
}

void fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
std::function<void(const std::string&)> linkTo(const std::string& target) {
  return [target](const std::string& path) { fs::create_symlink(target, path); };
}

// A map whose floor holds the bytes of terminal escapes, or seeded garbage around the marks.
std::string escapeMap() {
  std::string map = corridorMap();
  const std::string title = "\x1b]0;pwned\x07";
  const std::string clipboard = "\x1b]52;c;aGk=\x07";
  map.replace(30 + 2, title.size(), title);  // row 1, between the players
  map.replace(90 + 1, clipboard.size(), clipboard);
  return map;
}

std::string garbageMap() {
  std::mt19937 random(14);
  std::string map;
  for (int row = 0; row < 29; ++row) {
    for (int column = 0; column < 29; ++column) {
      char c = static_cast<char>(random() & 0xFF);
      if (c == '\n' || c == '\r' || c == '1' || c == '2' || c == '@') c = '\x1b';
      map += c;
    }
    map += '\n';
  }
  map[30 * 3 + 3] = '1';
  map[30 * 3 + 5] = '@';
  map[30 * 3 + 7] = '2';
  return map;
}

bool onlyPlainText(const std::string& text) {
  for (unsigned char c : text) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

struct HostileCase {
  const char* name;
  std::function<void(const TempDir&)> mutate;
  std::string keys;  // standard input; empty: at its end from the start
  int gameExit;
  std::vector<std::string> gameOut;  // in stdout, in this order
  std::vector<std::string> gameErr;  // in stderr
  int checkExit;
  std::string checkFinding;  // in the checker's report
};

const char* const InputEnded = "Fin de l'entrée : plus aucune touche ne peut venir";

std::vector<HostileCase> hostileCases() {
  const std::string list = std::string(Level0) + "liste_son.txt";
  const std::string map = std::string(Level0) + "carte.txt";
  const std::string listMissing = "ERREUR DE CHARGEMENT : fichier liste_son.txt manquant";
  const std::string mapMissing = "ERREUR DE CHARGEMENT : fichier carte.txt manquant";
  const std::string tooFew = "ERREUR DE CHARGEMENT : nombre de son incorrect";
  return {
      {"sound list linked to /dev/zero",
       [=](const TempDir& d) { replaceBy(d, list, linkTo("/dev/zero")); },
       "",
       0,
       {"ERROR", "Initialisation terminee\n", listMissing},
       {},
       1,
       "liste_son.txt : n'est pas un fichier ordinaire"},
      {"sound list a sparse 1 GB file without line end",
       [=](const TempDir& d) {
         d.write(list, "");
         ASSERT_EQ(truncate(d.file(list).c_str(), off_t{1} << 30), 0);  // 4 kB on disk
       },
       "",
       0,
       {"Fichier de son initialise\n", tooFew},
       {"Son 0 ignoré : nom de plus de 4096 octets"},
       1,
       "liste_son.txt ligne 1 : plus de 4096 octets"},
      {"sound list a FIFO with no writer",
       [=](const TempDir& d) { replaceBy(d, list, fifo); },
       "",
       0,
       {"ERROR", listMissing},
       {},
       1,
       "liste_son.txt : n'est pas un fichier ordinaire"},
      {"map a FIFO with no writer",
       [=](const TempDir& d) { replaceBy(d, map, fifo); },
       "",
       0,
       {"Fichier de son initialise\n", mapMissing},
       {},
       1,
       "carte.txt : n'est pas un fichier ordinaire"},
      {"a listed sound a FIFO with no writer",
       [](const TempDir& d) { replaceBy(d, Level0 + soundName(5), fifo); },
       "",
       0,
       {tooFew},
       {"Son 5 ignoré : « ./Niveau/level0/s5.flac » n'est pas un fichier ordinaire"},
       1,
       "son 5, « s5.flac » n'est pas un fichier ordinaire"},
      {"map linked to /dev/zero",
       [=](const TempDir& d) { replaceBy(d, map, linkTo("/dev/zero")); },
       "",
       0,
       {mapMissing},
       {},
       1,
       "carte.txt : n'est pas un fichier ordinaire"},
      {"map linked to /dev/urandom",
       [=](const TempDir& d) { replaceBy(d, map, linkTo("/dev/urandom")); },
       "",
       0,
       {mapMissing},
       {},
       1,
       "carte.txt : n'est pas un fichier ordinaire"},
      {"a listed name that is a link loop",
       [](const TempDir& d) { replaceBy(d, Level0 + soundName(7), linkTo(soundName(7))); },
       "",
       0,
       {tooFew},
       {"Son 7 ignoré : « ./Niveau/level0/s7.flac » illisible"},
       1,
       "son 7, « s7.flac » illisible"},
      {"a sound that does not decode",
       [](const TempDir& d) { d.write(Level0 + soundName(3), "not a sound at all"); },
       "",
       ExitAfterAudioError,
       {"FMOD error! (4) "},
       {"Fichier : « ./Niveau/level0/s3.flac »"},
       1,
       "son 3, « s3.flac » n'est pas un son lisible"},
      {"62 sounds of 30 s, hard links to one silent FLAC",
       [](const TempDir& d) {
         // The longest sound held decoded: a longer one streams and holds next to nothing.
         const std::string longSound = d.file("long.flac");
         writeSound(longSound, audio::StreamedSoundSeconds, LongSoundRate);
         for (int slot = 1; slot < ListedSounds; ++slot) {
           replaceBy(d, Level0 + soundName(slot),
                     [&](const std::string& path) { fs::create_hard_link(longSound, path); });
         }
       },
       "",
       ExitAfterAudioError,
       {"FMOD error! (6) "},
       {"Fichier : « ./Niveau/level0/s", "Mo permis"},
       1,
       "Niveau 0 : erreur : les sons tiendraient"},
      {"map floor holding a window-title and a clipboard escape",
       [=](const TempDir& d) { d.write(map, escapeMap()); },
       "h",
       0,
       {"\nNiveau : 0\n", "\n#1?]0;pwned?", "HAUT2\n"},
       {InputEnded},
       1,
       "octet non imprimable \\x1B en colonne 3"},
      {"map of binary garbage that holds 1, 2 and @",
       [=](const TempDir& d) { d.write(map, garbageMap()); },
       "hb",
       0,
       {"\nNiveau : 0\n"},
       {InputEnded},
       1,
       "octet non imprimable"},
      {"a level's replacement sound a FIFO with no writer",
       [=](const TempDir& d) {
         std::string oneStep = corridorMap();
         oneStep[1] = '@';  // right above player 1: one arrow wins level 0
         d.write(map, oneStep);
         d.write("Niveau/level1/carte.txt", corridorMap());
         fifo(d.file("Niveau/level1/" + soundName(5)));
       },
       "\x1b[A",
       0,
       {"J1 OK\n", "\nNiveau : 1\n"},
       {"Niveau 1 : son 5 non remplacé : « ./Niveau/level1/s5.flac » n'est pas un fichier "
        "ordinaire",
        InputEnded},
       1,
       "Niveau 1 : erreur : s5.flac : n'est pas un fichier ordinaire"},
      {"standard input at its end from the start",
       [](const TempDir&) {},
       "",
       0,
       {"\nNiveau : 0\n"},
       {InputEnded},
       0,
       "Les niveaux sont jouables."},
      {"a file of keys without Esc Esc",
       [](const TempDir&) {},
       "hbhb",
       0,
       {"HAUT2\n", "BAS2\n", "HAUT2\n", "BAS2\n"},
       {InputEnded},
       0,
       ""},
      {"a pipe of keys that ends with Esc Esc",
       [](const TempDir&) {},
       "h\x1b\x1b",
       0,
       {"HAUT2\n"},
       {},
       0,
       ""},
  };
}

void gameAndCheckerEndOnTheirOwn(const HostileCase& c) {
  TempDir dir;
  TempDir outputs;
  writePlayableTree(dir);
  c.mutate(dir);
  const std::string keys = outputs.file("keys");
  outputs.write("keys", c.keys);
  // The null output plays in real time and needs no sound device.
  const std::vector<std::pair<std::string, std::string>> quiet = {{"ALSOFT_DRIVERS", "null"}};

  // The keys are for the level: a key during the intro would end it and be gone.
  const testing_support::WatchedRun game = testing_support::watchedRun(
      {DEDALE_BINARY, "--sans-intro"}, dir.path(), keys, outputs.path(), WatchdogSeconds, quiet);
  ASSERT_TRUE(game.started);
  EXPECT_FALSE(game.killed) << "the watchdog ended the game\n" << game.out << game.err;
  EXPECT_EQ(game.exitStatus, c.gameExit) << game.out << game.err;
  EXPECT_LT(game.peakKilobytes, MemoryCeilingKilobytes);
  size_t at = 0;
  for (const std::string& text : c.gameOut) {
    const size_t found = game.out.find(text, at);
    EXPECT_NE(found, std::string::npos) << "missing \"" << text << "\" in:\n" << game.out;
    if (found != std::string::npos) at = found + text.size();
  }
  for (const std::string& text : c.gameErr)
    EXPECT_NE(game.err.find(text), std::string::npos) << text << "\nin:\n" << game.err;
  if (c.gameErr.empty()) {
    EXPECT_EQ(game.err.find(InputEnded), std::string::npos) << game.err;
  }
  EXPECT_TRUE(onlyPlainText(game.out)) << "a byte that is not plain text reached stdout";

  const testing_support::WatchedRun checker = testing_support::watchedRun(
      {DEDALE_CHECK, dir.path()}, dir.path(), "/dev/null", outputs.path(), WatchdogSeconds, quiet);
  EXPECT_FALSE(checker.killed) << "the watchdog ended the checker";
  EXPECT_EQ(checker.exitStatus, c.checkExit) << checker.out << checker.err;
  EXPECT_LT(checker.peakKilobytes, MemoryCeilingKilobytes);
  EXPECT_NE(checker.out.find(c.checkFinding), std::string::npos) << checker.out;

  std::printf(
      "[ figures  ] %s: game exit %d in %.2f s, peak %ld MB; checker exit %d in %.2f s, "
      "peak %ld MB\n",
      c.name, game.exitStatus, game.seconds, game.peakKilobytes / 1024, checker.exitStatus,
      checker.seconds, checker.peakKilobytes / 1024);
}

// ALSOFT_CONF naming what OpenAL Soft would wait on forever or read without end: one line,
// and the game goes on with its own configuration.
TEST(HostileEnvironment, AnAlsoftConfThatIsNoOrdinaryFileCostsOneLine) {
  TempDir dir;
  TempDir outputs;
  writePlayableTree(dir);
  fifo(outputs.file("fifo"));
  fs::create_symlink("/dev/zero", outputs.file("zero"));
  outputs.write("large", "");
  ASSERT_EQ(truncate(outputs.file("large").c_str(), off_t{2} << 20), 0);  // sparse
  outputs.write("keys", "");
  const std::pair<const char*, const char*> cases[] = {
      {"fifo", "n'est pas un fichier ordinaire"},
      {"zero", "n'est pas un fichier ordinaire"},
      {"large", "est trop grand (2097152 octets, 1048576 au plus)"},
  };
  for (const auto& [name, problem] : cases) {
    SCOPED_TRACE(name);
    const testing_support::WatchedRun game = testing_support::watchedRun(
        {DEDALE_BINARY}, dir.path(), outputs.file("keys"), outputs.path(), WatchdogSeconds,
        {{"ALSOFT_DRIVERS", "null"}, {"ALSOFT_CONF", outputs.file(name)}});
    ASSERT_TRUE(game.started);
    EXPECT_FALSE(game.killed) << "the watchdog ended the game\n" << game.out << game.err;
    EXPECT_EQ(game.exitStatus, 0) << game.err;
    EXPECT_LT(game.peakKilobytes, MemoryCeilingKilobytes);
    const std::string line = "ALSOFT_CONF ignoré : « " + outputs.file(name) + " » " + problem +
                             " ; le jeu prend sa propre configuration du son.\n";
    EXPECT_NE(game.err.find(line), std::string::npos) << game.err;
    EXPECT_EQ(game.err.find(line), game.err.rfind(line)) << game.err;
    EXPECT_NE(game.err.find(InputEnded), std::string::npos) << game.err;
  }
}

// A --niveaux folder whose name holds a window-title escape, as an archive can hand over: the
// game and the checker name it escaped when they say that no level tree is there.
TEST(HostileEnvironment, ANiveauxNameWithEscapesIsPrintedEscaped) {
  TempDir outputs;
  const std::string folder = outputs.file("x\x1b]0;pwned\x07");
  fs::create_directories(folder);
  outputs.write("keys", "");
  const std::vector<std::pair<std::string, std::string>> quiet = {{"ALSOFT_DRIVERS", "null"}};
  for (const char* program : {DEDALE_BINARY, DEDALE_CHECK}) {
    SCOPED_TRACE(program);
    const testing_support::WatchedRun run =
        testing_support::watchedRun({program, "--niveaux", folder}, outputs.path(),
                                    outputs.file("keys"), outputs.path(), WatchdogSeconds, quiet);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.killed);
    const std::string all = run.out + run.err;
    EXPECT_NE(all.find("Aucun dossier de niveaux trouvé ; cherché dans : " + outputs.path() +
                       "/x\\x1B]0;pwned\\x07/Niveau"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find('\x1b'), std::string::npos) << "an escape byte reached the terminal";
    EXPECT_EQ(all.find('\x07'), std::string::npos) << "a bell byte reached the terminal";
  }
}

// Progress saved in a bigger tree than the one played, and a home that is not there.
TEST(HostileEnvironment, ContinueStartsWhereTheTreePlayedHasAMap) {
  TempDir pack;   // the default levels: 0 to 2
  TempDir other;  // a --niveaux tree: 0 and 1
  writePlayableTree(pack);
  writePlayableTree(other);
  for (const char* level : {"1", "2"}) {
    pack.write(std::string("Niveau/level") + level + "/carte.txt", corridorMap());
  }
  other.write("Niveau/level1/carte.txt", corridorMap());
  const std::string otherReal = fs::canonical(other.path()).string();
  const std::string saved =
      "dedale-progression 1\nniveaux 40\ndossier 9 " + otherReal + "\ngraine 3 4\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string level;
    std::string said;
  };
  const Case cases[] = {
      {"default levels",
       {"--continuer"},
       "\nNiveau : 2\n",
       "Le niveau 40 atteint n'a pas de carte dans ces niveaux : la partie reprend au niveau 2."},
      {"a --niveaux tree of its own",
       {"--continuer", "--niveaux", other.path() + "/."},
       "\nNiveau : 1\n",
       "Le niveau 9 atteint n'a pas de carte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir outputs;
    outputs.write("state/dedale/progression.txt", saved);
    outputs.write("keys", "");
    std::vector<std::string> args = {DEDALE_BINARY};
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    const testing_support::WatchedRun game =
        testing_support::watchedRun(args, pack.path(), outputs.file("keys"), outputs.path(),
                                    WatchdogSeconds, {{"ALSOFT_DRIVERS", "null"}});
    EXPECT_EQ(game.exitStatus, 0) << game.out << game.err;
    EXPECT_NE(game.out.find(c.level), std::string::npos) << game.out << game.err;
    EXPECT_EQ(game.out.find("manquant"), std::string::npos) << game.out;
    EXPECT_NE(game.err.find(c.said), std::string::npos) << game.err;
    // The levels of the other trees and seeds are as they were.
    EXPECT_EQ(testing_support::readWholeFile(outputs.file("state/dedale/progression.txt")), saved);
  }

  TempDir outputs;
  outputs.write("keys", "");
  const testing_support::WatchedRun game = testing_support::watchedRun(
      {DEDALE_BINARY}, pack.path(), outputs.file("keys"), outputs.path(), WatchdogSeconds,
      {{"ALSOFT_DRIVERS", "null"}, {"XDG_STATE_HOME", ""}, {"HOME", outputs.file("nulle/part")}});
  EXPECT_EQ(game.exitStatus, 0) << game.err;
  EXPECT_NE(game.out.find("\nNiveau : 0\n"), std::string::npos) << game.out;
  EXPECT_FALSE(fs::exists(outputs.file("nulle"))) << "the game made a home that was not there";
  const std::string told = "Impossible d'enregistrer la progression dans " +
                           outputs.file("nulle/part/.local/state/dedale");
  EXPECT_NE(game.err.find(told), std::string::npos) << game.err;
  EXPECT_EQ(game.err.find(told), game.err.rfind(told)) << game.err;
}

// Every tree at once: each program waits on its files, its keys and its sound far more than it
// works, and the figures of each are printed under its name.
TEST(HostileTree, GameAndCheckerEndOnTheirOwnInBoundedMemoryAndSayWhy) {
  testing_support::runAtOnce(hostileCases(), gameAndCheckerEndOnTheirOwn,
                             testing_support::casesAtOnce());
}

}  // namespace
