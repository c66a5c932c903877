// The real game in a pseudo-terminal: the keys that tell where a player is and the walls
// around, the volumes kept from one game to the next, one-ear play in the recorded mix, the
// gallery of sounds, and their lines said with --parole on a speech-dispatcher of the test's
// own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_runner.h"
#include "support/at_once.h"
#include "support/slowness.h"
#include "support/speech_server.h"
#include "support/temp_dir.h"

namespace game_test {
namespace {

constexpr double Patience = 5;  // seconds for any expected line

#define SKIP_WITHOUT_SPEECH_SERVER()                                         \
  do {                                                                       \
    std::string why;                                                         \
    if (!testing_support::SpeechServer::installed(why)) GTEST_SKIP() << why; \
  } while (0)

// The texts received from `first` on.
std::vector<std::string> textsFrom(const testing_support::SpeechServer& server, size_t first) {
  std::vector<std::string> texts;
  const std::vector<testing_support::ReceivedMessage> received = server.received();
  for (size_t i = first; i < received.size(); ++i) texts.push_back(received[i].text);
  return texts;
}

void startLevel(GameRun& run, const SoundPack& pack, const std::string& map) {
  run.writeSounds(pack);
  run.writeMap(0, map);
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience), std::string::npos) << run.transcript();
}

// Types `keys`, waits for `lines` in what the game prints, and quits.
void typeThenQuit(GameRun& run, const std::string& keys, const std::string& lines) {
  run.send(keys);
  EXPECT_NE(run.waitFor(lines, Patience), std::string::npos) << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

void whereAndWallsArePrinted() {
  GameRun run;
  // Player 1 at row 5, column 12 of the print: a wall on its left, one two cells to its right.
  const std::string map = MapText()
                              .set(4, 11, '1')
                              .set(4, 10, '#')
                              .set(4, 13, '#')
                              .set(20, 0, '2')
                              .set(10, 10, '@')
                              .text();
  ASSERT_NO_FATAL_FAILURE(startLevel(run, SoundPack{}, map));
  const size_t start = run.transcript().size();
  run.send("i");
  size_t at = run.waitFor("Joueur 1 : ligne 5, colonne 12\n", Patience, start);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  run.send("o");
  at = run.waitFor("Joueur 1 : mur à gauche ; mur à deux pas à droite\n", Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  run.send("t");
  at = run.waitFor("Joueur 2 : mur à gauche\n", Patience, at);  // the board's edge
  ASSERT_NE(at, std::string::npos) << run.transcript();
  run.send("r");
  at = run.waitFor("Joueur 2 : ligne 21, colonne 1\n", Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  run.drain(0.2);
  // Nothing moved: no board, no echo, just the four lines.
  EXPECT_EQ(run.transcript().substr(start),
            "Joueur 1 : ligne 5, colonne 12\n"
            "Joueur 1 : mur à gauche ; mur à deux pas à droite\n"
            "Joueur 2 : mur à gauche\n"
            "Joueur 2 : ligne 21, colonne 1\n");
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

// With --mono the beacon's side is not heard: the where-am-I key also tells the goal's way.
void whereTellsTheGoalInMono() {
  GameRun run;
  run.setArguments({"--mono"});
  const std::string map = MapText().set(4, 11, '1').set(20, 0, '2').set(10, 10, '@').text();
  ASSERT_NO_FATAL_FAILURE(startLevel(run, SoundPack{}, map));
  typeThenQuit(run, "ir",
               "Joueur 1 : ligne 5, colonne 12 ; but : 6 lignes plus bas, 1 colonne à gauche\n"
               "Joueur 2 : ligne 21, colonne 1 ; but : 10 lignes plus haut, 10 colonnes à "
               "droite\n");
}

void volumesKeptForTheNextGame() {
  testing_support::TempDir state;
  const std::string map = MapText().set(5, 5, '1').set(20, 20, '2').set(10, 10, '@').text();
  {
    GameRun run;
    run.setEnvironment("XDG_STATE_HOME", state.path());
    ASSERT_NO_FATAL_FAILURE(startLevel(run, SoundPack{}, map));
    run.send("dd+x");
    ASSERT_NE(run.waitFor("Volume de la minuterie : -3 dB\n", Patience), std::string::npos)
        << run.transcript();
    const std::string lines = run.transcript().substr(run.transcript().find("Volume"));
    EXPECT_EQ(lines,
              "Volume du jeu : +3 dB\nVolume du jeu : +6 dB (au plus fort)\n"
              "Volume du jeu : +6 dB (au plus fort)\nVolume de la minuterie : -3 dB\n");
    run.quit();
    EXPECT_EQ(run.waitExit(Patience), 0);
  }
  {
    GameRun run;
    run.setEnvironment("XDG_STATE_HOME", state.path());
    ASSERT_NO_FATAL_FAILURE(startLevel(run, SoundPack{}, map));
    // Told once at the start, since the game does not play as the sounds are.
    const std::string kept =
        "Volume du jeu gardé de la partie précédente : +6 dB\n"
        "Volume de la minuterie gardé de la partie précédente : -3 dB\n";
    EXPECT_EQ(run.transcript().find(kept), run.transcript().rfind(kept)) << run.transcript();
    EXPECT_NE(run.transcript().find(kept), std::string::npos) << run.transcript();
    typeThenQuit(run, "sx", "Volume du jeu : +3 dB\nVolume de la minuterie : -6 dB\n");
  }
  {
    GameRun run;
    run.setEnvironment("XDG_STATE_HOME", state.path());
    run.setArguments({"--volume", "-30"});
    ASSERT_NO_FATAL_FAILURE(startLevel(run, SoundPack{}, map));
    // The volume the command line gave is no surprise.
    EXPECT_EQ(run.transcript().find("Volume du jeu gardé"), std::string::npos);
    EXPECT_NE(
        run.transcript().find("Volume de la minuterie gardé de la partie précédente : -6 dB\n"),
        std::string::npos)
        << run.transcript();
    typeThenQuit(run, "-c",
                 "Volume du jeu : -30 dB (au plus faible)\nVolume de la minuterie : -3 dB\n");
  }
}

void settingsFileGivesTheVolumes() {
  GameRun run;
  run.folder().write("config/dedale/dedale.conf", "volume = -30\nvolume-chrono = 9\n");
  run.separateErrorOutput();
  const std::string map = MapText().set(5, 5, '1').set(20, 20, '2').set(10, 10, '@').text();
  ASSERT_NO_FATAL_FAILURE(startLevel(run, SoundPack{}, map));
  typeThenQuit(run, "sc",
               "Volume du jeu : -30 dB (au plus faible)\nVolume de la minuterie : +3 dB\n");
  const std::string errors = run.errorOutput();
  EXPECT_NE(errors.find("--volume-chrono attend un nombre de dB de -30 à 6"), std::string::npos)
      << errors;
}

// On its own, one game after the other: the timer's share of each mix depends on how soon the
// game starts and ends, which games at once on a busy machine do apart.
TEST(VolumeKeys, TheTimerVolumeOptionSoftensTheTimerInTheMix) {
  SoundPack pack;
  pack.tones[0] = 300;  // the timer
  const std::string map = MapText().set(5, 5, '1').set(20, 20, '2').set(10, 10, '@').text();
  double timerEnergy[2] = {0, 0};
  const std::vector<std::vector<std::string>> arguments = {{}, {"--volume-chrono", "-12"}};
  for (int i = 0; i < 2; ++i) {
    GameRun run;
    run.setArguments(arguments[i]);
    ASSERT_NO_FATAL_FAILURE(startLevel(run, pack, map));
    run.drain(0.5);
    run.quit();
    ASSERT_EQ(run.waitExit(Patience), 0);
    Mix mix;
    ASSERT_TRUE(run.readMix(mix));
    timerEnergy[i] = tonePower(mix.left, mix.sampleRate, 300);
  }
  ASSERT_GT(timerEnergy[0], 0);
  // -12 dB of amplitude is a sixteenth of the power.
  EXPECT_NEAR(timerEnergy[1] / timerEnergy[0], 1.0 / 16, 0.02);
}

// Player 1 in the top-left corner, walls on its left and above, steps and bumps on its side:
// in stereo the two sides differ; with --mono they are the same to the sample.
void bothSidesTheSameInMono() {
  SoundPack pack;
  pack.tones = {{5, 500}, {7, 700}, {10, 300}, {11, 330}, {31 + 5, 900}, {2, 1200}};
  const std::string map = MapText().set(0, 1, '1').set(20, 20, '2').set(3, 2, '@').text();
  struct Case {
    const char* name;
    bool mono;
  };
  // Both games at once: each waits on its sounds far more than it works.
  const std::vector<Case> cases{{"stereo", false}, {"--mono", true}};
  testing_support::runAtOnce(
      cases,
      [&pack, &map](const Case& c) {
        const bool mono = c.mono;
        GameRun run;
        if (mono) run.setArguments({"--mono"});
        ASSERT_NO_FATAL_FAILURE(startLevel(run, pack, map));
        run.send(ArrowLeft);
        ASSERT_NE(run.waitFor("GAUCHE1\n", Patience), std::string::npos) << run.transcript();
        run.send(ArrowLeft);  // a bump into the board's edge
        ASSERT_NE(run.waitFor("GAUCHE1\n", Patience, run.transcript().find("GAUCHE1") + 1),
                  std::string::npos);
        run.drain(0.5);
        run.quit();
        ASSERT_EQ(run.waitExit(Patience), 0);
        Mix mix;
        ASSERT_TRUE(run.readMix(mix));
        ASSERT_GT(energy(mix.left) + energy(mix.right), 1e-5) << "silent";
        size_t differing = 0;
        for (size_t i = 0; i < mix.left.size(); ++i) differing += mix.left[i] != mix.right[i];
        if (mono) {
          EXPECT_EQ(differing, 0u);
        } else {
          EXPECT_GT(energy(mix.left), 4 * energy(mix.right));
        }
      },
      testing_support::casesAtOnce());
}

// Esc ends the gallery with its line, and the game.
void leaveGallery(GameRun& run, size_t at) {
  run.drain(0.2);
  run.send(Escape);
  EXPECT_NE(run.waitFor("Fin de l'écoute des sons.\n", Patience, at), std::string::npos)
      << run.transcript();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

void galleryArrowsEnterAndEsc() {
  SoundPack pack;
  pack.tones[5] = 500;  // player 1's step, the first entry
  GameRun run;
  run.writeSounds(pack);
  run.setArguments({"--ecouter"});
  ASSERT_TRUE(run.start());
  const std::string first = "1/77 : Joueur 1 : pas en haut à gauche\n";
  size_t at = run.waitFor(first, Patience);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  // The left arrow right behind the right one: the second entry, on the right, is cut by the
  // game's next look at the keys, however late a busy machine lets the test see its line.
  run.send(std::string(ArrowRight) + ArrowLeft);
  at = run.waitFor("2/77 : Joueur 1 : pas en haut à droite\n", Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  at = run.waitFor(first, Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  run.send("\r");
  at = run.waitFor(first, Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  run.send(ArrowLeft);  // the first entry has none before it: the player is told so
  at = run.waitFor("C'est le premier son ; flèche droite pour le suivant.\n", Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  run.send("c");  // the volume keys of play
  at = run.waitFor("Volume de la minuterie : +3 dB\n", Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  ASSERT_NO_FATAL_FAILURE(leaveGallery(run, at));
  EXPECT_EQ(run.transcript().find("Niveau"), std::string::npos);
  Mix mix;
  ASSERT_TRUE(run.readMix(mix));
  // The second entry is cut at the game's next pass, long before its 80 ms are out, so that
  // the mix is the first entry's, on the left. A machine slowed several times over (the
  // ThreadSanitizer run) may take those 80 ms to its next pass: there only the lines hold.
  if (testing_support::slowness() == 1) {
    EXPECT_GT(tonePower(mix.left, mix.sampleRate, 500),
              10 * tonePower(mix.right, mix.sampleRate, 500));
  }
}

// Right past the last entry tells the end of the list and plays nothing again.
void galleryTellsItsEnd() {
  GameRun run;
  run.writeSounds(SoundPack{});
  run.setArguments({"--ecouter"});
  ASSERT_TRUE(run.start());
  size_t at = run.waitFor("1/77 : ", Patience);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  std::string keys;
  for (int i = 0; i < 77; ++i) keys += ArrowRight;
  run.send(keys);
  at = run.waitFor("\n77/77 : Question avant de quitter\n", Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  at = run.waitFor("C'est le dernier son ; flèche gauche pour le précédent, Échap pour finir.\n",
                   Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  ASSERT_NO_FATAL_FAILURE(leaveGallery(run, at));
  EXPECT_EQ(run.transcript().find("77/77", run.transcript().find("77/77") + 1), std::string::npos)
      << "the last entry played again";
}

void galleryRowWithoutItsSound() {
  SoundPack pack;
  pack.lines = 65;         // 63 sounds all the same, as the game needs
  pack.missing = {0, 29};  // the timer and the quit prompt, the last entry
  GameRun run;
  run.writeSounds(pack);
  run.setArguments({"--ecouter"});
  run.separateErrorOutput();
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("1/77 : ", Patience), std::string::npos) << run.transcript();
  std::string keys;
  for (int i = 0; i < 80; ++i) keys += ArrowRight;
  run.send(keys);
  const size_t last = run.waitFor("77/77 : Question avant de quitter\n", Patience);
  ASSERT_NE(last, std::string::npos) << run.transcript();
  run.send(Escape);
  EXPECT_NE(run.waitFor("Fin de l'écoute des sons.\n", Patience, last), std::string::npos);
  EXPECT_EQ(run.waitExit(Patience), 0);
  EXPECT_EQ(run.transcript().find("FMOD"), std::string::npos) << run.transcript();
}

// Each answer is said as it is printed, one key at a time (a newer answer replaces an older
// one still waiting to be sent).
void tellLinesAreSaid() {
  testing_support::SpeechServer server;
  ASSERT_TRUE(server.start());
  GameRun run;
  for (const auto& [name, value] : server.clientEnvironment()) run.setEnvironment(name, value);
  run.setArguments({"--parole", "--sans-intro"});
  const std::string map =
      MapText().set(4, 11, '1').set(4, 10, '#').set(20, 20, '2').set(10, 10, '@').text();
  ASSERT_NO_FATAL_FAILURE(startLevel(run, SoundPack{}, map));
  ASSERT_TRUE(server.waitForMessages(1, Patience));  // the level's number
  size_t count = 1;
  // The help key, then F1 as xterm sends it.
  for (const char* key : {"i", "o", "d", "?", "\x1bOP"}) {
    run.send(key);
    ASSERT_TRUE(server.waitForMessages(++count, Patience)) << key;
  }
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
  const std::vector<std::string> said = textsFrom(server, 1);
  ASSERT_GE(said.size(), 5u);
  EXPECT_EQ(said[0], "Joueur 1 : ligne 5, colonne 12");
  EXPECT_EQ(said[1], "Joueur 1 : mur à gauche");
  EXPECT_EQ(said[2], "Volume du jeu : +3 dB");
  // The list of keys as one message, printed as it is said, a key or pair a line.
  const std::string help =
      "Touches : flèches : joueur 1 ; h, b, v, n : joueur 2 (haut, bas, gauche, droite). Entrée "
      "ou Espace : pause, puis reprise. Échap : quitter ? Échap de nouveau pour quitter, une "
      "autre touche pour continuer. i : où est le joueur 1 ; r : où est le joueur 2. o : murs "
      "autour du joueur 1 ; t : murs autour du joueur 2. s ou - : jeu moins fort ; d ou + : jeu "
      "plus fort. x : minuterie moins forte ; c : minuterie plus forte. ? ou F1 : cette liste "
      "des touches";
  EXPECT_EQ(said[3], help);
  EXPECT_EQ(said[4], help);
  const std::string printed = run.transcript();
  const size_t first = printed.find("Touches :\nflèches : joueur 1");
  ASSERT_NE(first, std::string::npos) << printed;
  EXPECT_NE(printed.find("? ou F1 : cette liste des touches\n", first), std::string::npos);
  EXPECT_NE(printed.find("Touches :\n", first + 1), std::string::npos) << "F1 printed no list";
}

void galleryHelpAndNamesAreSaid() {
  testing_support::SpeechServer server;
  ASSERT_TRUE(server.start());
  GameRun run;
  for (const auto& [name, value] : server.clientEnvironment()) run.setEnvironment(name, value);
  run.writeSounds(SoundPack{});
  run.setArguments({"--ecouter", "--parole"});
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(server.waitForMessages(2, Patience));
  run.send(ArrowRight);
  ASSERT_TRUE(server.waitForMessages(3, Patience));
  run.send(Escape);
  EXPECT_EQ(run.waitExit(Patience), 0);
  const std::vector<std::string> said = textsFrom(server, 0);
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(said[0].rfind("Écoute des sons : flèche droite le suivant", 0), 0u) << said[0];
  EXPECT_EQ(said[1], "1/77 : Joueur 1 : pas en haut à gauche");
  EXPECT_EQ(said[2], "2/77 : Joueur 1 : pas en haut à droite");
}

// The games of one test at once: each waits on its keys and its sounds far more than it works.
struct KeysCase {
  const char* name;
  void (*play)();
};

void playAtOnce(const std::vector<KeysCase>& cases) {
  testing_support::runAtOnce(
      cases, [](const KeysCase& c) { c.play(); }, testing_support::casesAtOnce());
}

TEST(PlayerKeys, WhereAndWallsTheVolumesOneEarPlayAndTheGalleryAnswerTheirKeys) {
  playAtOnce({
      {"TellKeys.WhereAndWallsArePrintedAndMoveNobody", whereAndWallsArePrinted},
      {"TellKeys.InMonoWhereAlsoTellsTheGoalsWay", whereTellsTheGoalInMono},
      {"VolumeKeys.KeptForTheNextGameUnlessTheCommandLineSaysOtherwise", volumesKeptForTheNextGame},
      {"VolumeKeys.TheSettingsFileGivesTheVolumesAndABadOneIsToldAndLeftOut",
       settingsFileGivesTheVolumes},
      {"OneEarPlay.BothSidesOfTheMixAreTheSameSampleForSample", bothSidesTheSameInMono},
      {"Gallery.ArrowsGoThroughTheEntriesEnterPlaysAgainAndEscLeaves", galleryArrowsEnterAndEsc},
      {"Gallery.ARowWithoutItsSoundIsPassedInSilence", galleryRowWithoutItsSound},
      {"Gallery.RightPastTheLastEntryTellsTheEnd", galleryTellsItsEnd},
  });
}

TEST(PlayerKeys, TheTellKeysAndTheGallerySayTheirLinesWithParole) {
  SKIP_WITHOUT_SPEECH_SERVER();
  playAtOnce({
      {"TellKeys.TheirLinesAreSaidWithParole", tellLinesAreSaid},
      {"Gallery.ItsHelpAndEachNameAreSaidWithParole", galleryHelpAndNamesAreSaid},
  });
}

}  // namespace
}  // namespace game_test
