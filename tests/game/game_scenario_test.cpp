// The real game in a pseudo-terminal: load errors, moves and their echoes, winning, losing
// to the timer, the ending, pause, quit, a key during the intro, play without the clock, the
// engine-error exit, and where the cues are heard in the mix.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "game/game_runner.h"
#include "support/at_once.h"

namespace game_test {
namespace {

constexpr double Patience = 5;  // seconds for any expected line

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The lone Esc needs the console's escape wait to pass before the next byte.
std::string openMap(int r1, int c1, int r2, int c2, int goalRow, int goalColumn) {
  return MapText().set(r1, c1, '1').set(r2, c2, '2').set(goalRow, goalColumn, '@').text();
}

// Starts a level 0 made of `map` and waits for its level line.
void startLevel(GameRun& run, const SoundPack& pack, const std::string& map) {
  run.writeSounds(pack);
  run.writeMap(0, map);
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience), std::string::npos) << run.transcript();
}

// Starts a level 0 where player 1 stands just left of the goal, so that one step right wins
// it, and writes `next` as level 1 when given.
void startBesideTheGoal(GameRun& run, const SoundPack& pack, const std::string& next = "") {
  ASSERT_NO_FATAL_FAILURE(startLevel(run, pack, openMap(10, 10, 20, 20, 10, 11)));
  if (!next.empty()) run.writeMap(1, next);
}

void expectInOrder(const std::string& transcript, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = transcript.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing \"" << line << "\" in:\n" << transcript;
    at = found + line.size();
  }
}

// One case of a test whose cases run at once, as each waits on the game's clock and sounds far
// more than it works.
struct Play {
  std::string name;
  std::function<void()> play;
};

void playAtOnce(const std::vector<Play>& cases) {
  testing_support::runAtOnce(
      cases, [](const Play& c) { c.play(); }, testing_support::casesAtOnce());
}

// A level tree that does not load; the cases at once.
struct LoadErrorCase {
  const char* name;
  int soundLines;  // 0: no sound list at all
  bool withMap;
  std::string map;
  std::vector<std::string> lines;
  const char* absent;
};

void loadErrorEndsAfterOneCharacter(const LoadErrorCase& c) {
  GameRun run;
  if (c.soundLines > 0) {
    SoundPack pack;
    pack.lines = c.soundLines;
    pack.timerSeconds = 0.1;
    run.writeSounds(pack);
  }
  if (c.withMap) run.writeMap(0, c.map);
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor(c.lines.back(), Patience), std::string::npos) << run.transcript();
  run.drain(0.3);
  EXPECT_TRUE(run.running()) << "ended before any input";
  expectInOrder(run.transcript(), c.lines);
  if (c.absent != nullptr) {
    EXPECT_EQ(run.transcript().find(c.absent), std::string::npos);
  }
  run.send("x");
  EXPECT_EQ(run.waitExit(Patience), 0);
}

const std::string ValidMap = openMap(5, 5, 20, 20, 10, 10);

TEST(Scenario, ALoadErrorPrintsItsMessageAndEndsAfterOneCharacter) {
  const std::vector<LoadErrorCase> cases{
      LoadErrorCase{"NoSoundList",
                    0,
                    true,
                    ValidMap,
                    {"ERROR", "Initialisation terminee\n",
                     "ERREUR DE CHARGEMENT : fichier liste_son.txt manquant"},
                    "Initialisation plateau"},
      LoadErrorCase{
          "TooFewSounds",
          62,
          true,
          ValidMap,
          {"Fichier de son initialise\n", "Initialisation terminee\n",
           "Initialisation plateau terminee\n", "ERREUR DE CHARGEMENT : nombre de son incorrect"},
          "Niveau"},
      LoadErrorCase{
          "MapMissingWinsOverTooFewSounds",
          62,
          false,
          "",
          {"Initialisation terminee\n", "ERREUR DE CHARGEMENT : fichier carte.txt manquant"},
          "nombre de son"},
      LoadErrorCase{
          "MapWithoutPlayer2",
          63,
          true,
          MapText().set(3, 3, '1').set(7, 7, '@').text(),
          {"Initialisation terminee\n", "ERREUR DE CHARGEMENT : fichier de carte incorrect"},
          "Initialisation plateau"}};
  testing_support::runAtOnce(cases, loadErrorEndsAfterOneCharacter, testing_support::casesAtOnce());
}

void moveAndBump() {
  SoundPack pack;
  pack.tones[7] = 700;  // player 1's bump
  GameRun run;
  std::string map =
      MapText().set(5, 5, '1').set(20, 20, '2').set(10, 10, '@').set(5, 4, '#').text();
  ASSERT_NO_FATAL_FAILURE(startLevel(run, pack, map));

  run.send(ArrowLeft);  // into the wall
  size_t at = run.waitFor("GAUCHE1\n", Patience);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  const std::string unchangedRow = "    #1" + std::string(23, ' ') + "\n";
  EXPECT_NE(run.transcript().find("\n\n" + std::string(29, ' ') + "\n"), std::string::npos);
  EXPECT_NE(run.transcript().rfind(unchangedRow, at), std::string::npos);

  run.send(ArrowRight);
  const size_t moved = run.waitFor("DROITE1\n", Patience, at);
  ASSERT_NE(moved, std::string::npos) << run.transcript();
  const std::string movedRow = "    # 1" + std::string(22, ' ') + "\n";
  const size_t rowAt = run.transcript().find(movedRow, at);
  EXPECT_NE(rowAt, std::string::npos) << run.transcript().substr(at);
  EXPECT_LT(rowAt, moved);  // the board comes before the echo

  run.drain(0.2);
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
  Mix mix;
  ASSERT_TRUE(run.readMix(mix));
  EXPECT_GT(energy(mix.left), 1e-5);  // the bump toward the wall on the left
  EXPECT_GT(energy(mix.left), 20 * energy(mix.right));
}

void reachingTheGoalAlone() {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(startBesideTheGoal(run, SoundPack{}, openMap(3, 3, 20, 20, 2, 3)));
  run.send(ArrowRight);
  const size_t won = run.waitFor("\nNiveau : 1\n", Patience);
  ASSERT_NE(won, std::string::npos) << run.transcript();
  expectInOrder(run.transcript(), {"@", "DROITE1\n", "J1 OK\n", "\nNiveau : 1\n"});
  const std::string& t = run.transcript();
  EXPECT_EQ(t.find("J1 OK"), t.rfind("J1 OK"));
  EXPECT_EQ(t.find("PERDU"), std::string::npos);

  run.send(ArrowUp);  // level 1 is the last one: there is no map for level 2
  ASSERT_NE(run.waitFor("ERREUR DE CHARGEMENT : fichier carte.txt manquant", Patience, won),
            std::string::npos)
      << run.transcript();
  // The missing map's line stays for the level authors' packs, ended, and a line says what
  // ends the game.
  ASSERT_NE(run.waitFor("Appuyez sur une touche pour finir la partie.\n", Patience, won),
            std::string::npos)
      << run.transcript();
  expectInOrder(run.transcript().substr(won),
                {"J1 OK\n",
                 "\nBRAVO ! Vous avez gagné 2 niveaux, jusqu'au dernier.\n"
                 "ERREUR DE CHARGEMENT : fichier carte.txt manquant\n"
                 "Appuyez sur une touche pour finir la partie.\n"});
  run.drain(0.2);
  EXPECT_TRUE(run.running());
  run.send("x");
  EXPECT_EQ(run.waitExit(Patience), 0);
}

void endingCountsLevelsSinceLoss() {
  SoundPack pack;
  pack.timerSeconds = 1.5;
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(startBesideTheGoal(run, pack, openMap(3, 3, 20, 20, 2, 3)));
  run.send(ArrowRight);
  const size_t first = run.waitFor("\nNiveau : 1\n", Patience);
  ASSERT_NE(first, std::string::npos) << run.transcript();
  const size_t lost = run.waitFor("\nPERDU\n", Patience, first);  // level 1 left to the timer
  ASSERT_NE(lost, std::string::npos) << run.transcript();
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience, lost), std::string::npos) << run.transcript();
  run.send(ArrowRight);
  ASSERT_NE(run.waitFor("\nNiveau : 1\n", Patience, lost), std::string::npos) << run.transcript();
  run.send(ArrowUp);
  ASSERT_NE(run.waitFor("fichier carte.txt manquant", Patience, lost), std::string::npos)
      << run.transcript();
  // Three levels were won, the first before the loss.
  expectInOrder(run.transcript().substr(lost),
                {"\nBRAVO ! Vous avez gagné 2 niveaux, jusqu'au dernier.\nERREUR DE CHARGEMENT"});
  run.send("x");
  EXPECT_EQ(run.waitExit(Patience), 0);
}

void introPlaysOnce() {
  SoundPack pack;
  pack.timerSeconds = 0.5;
  // Intro and lost sound long enough that the test seeing a line late on a loaded machine
  // cannot pass for either being cut short or played again.
  constexpr double IntroSeconds = 2.0;
  constexpr double LostSeconds = 1.0;
  constexpr double Slack = 0.3;
  pack.lengths = {{3, IntroSeconds}, {4, LostSeconds}};
  GameRun run;
  run.writeSounds(pack);
  run.writeMap(0, openMap(5, 5, 20, 20, 10, 10));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.start());
  const size_t first = run.waitFor("\nNiveau : 0\n", Patience);
  ASSERT_NE(first, std::string::npos);
  const double untilFirst =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(untilFirst, IntroSeconds) << "the level began before the intro ended";

  const size_t lost = run.waitFor("\nPERDU\n", Patience, first);
  ASSERT_NE(lost, std::string::npos);
  const auto lostAt = std::chrono::steady_clock::now();
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience, lost), std::string::npos);
  const double untilAgain =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - lostAt).count();
  EXPECT_GE(untilAgain, LostSeconds - Slack) << "the lost sound was cut short";
  EXPECT_LT(untilAgain, IntroSeconds - Slack) << "the intro played again";
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

// What a key does during the intro, with a sound device and without one.
struct IntroCase {
  const char* name;
  bool device;                    // the wave writer; else no output opens and the game is silent
  std::vector<std::string> keys;  // sent during the intro, each alone
  bool quits;                     // the keys quit the game; else the level is played
};

void keyDuringTheIntro(const IntroCase& c) {
  constexpr double IntroSeconds = 3;
  constexpr double KeysAt = 0.5;   // seconds after the start
  constexpr double KeyGap = 0.15;  // past the console's wait for the rest of an escape sequence
  constexpr double IntroHz = 500;
  SoundPack pack;
  pack.lengths[3] = IntroSeconds;
  pack.tones[3] = IntroHz;
  GameRun run;
  if (!c.device) {
    run.folder().write("silent.conf", "[general]\ndrivers = wave\n[wave]\nfile = " +
                                          run.folder().file("none/mix.wav") + "\n");
    run.setEnvironment("ALSOFT_CONF", run.folder().file("silent.conf"));
  }
  run.writeSounds(pack);
  run.writeMap(0, openMap(14, 14, 20, 20, 5, 5));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.start());
  run.drain(KeysAt);
  ASSERT_EQ(run.transcript().find("Niveau : 0"), std::string::npos) << "the intro was short";
  for (const std::string& key : c.keys) {
    run.send(key);
    run.drain(KeyGap);
  }
  if (c.quits) {
    EXPECT_EQ(run.waitExit(IntroSeconds - KeysAt), 0) << run.transcript();
    EXPECT_EQ(run.transcript().find("Niveau : 0"), std::string::npos) << run.transcript();
    return;
  }
  const size_t level = run.waitFor("\nNiveau : 0\n", IntroSeconds + Patience);
  ASSERT_NE(level, std::string::npos) << run.transcript();
  const double untilLevel =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (c.keys.empty()) {
    EXPECT_GE(untilLevel, IntroSeconds) << "the intro ended before its length";
  } else {
    EXPECT_LT(untilLevel, IntroSeconds - KeysAt) << "the key did not end the intro";
  }
  run.drain(0.3);
  EXPECT_EQ(run.transcript().find("DROITE1"), std::string::npos) << "the key was replayed";
  run.send(ArrowLeft);
  ASSERT_NE(run.waitFor("GAUCHE1\n", Patience, level), std::string::npos) << run.transcript();
  run.quit();
  ASSERT_EQ(run.waitExit(Patience), 0);
  if (!c.device) return;
  Mix mix;
  ASSERT_TRUE(run.readMix(mix));
  // The intro's tone stops with the key: about 0.6 s of it, never its 3 s.
  constexpr size_t Window = 1024;
  size_t sounding = 0;
  for (size_t at = 0; at + Window <= mix.left.size(); at += Window) {
    const std::vector<float> part(mix.left.begin() + at, mix.left.begin() + at + Window);
    if (tonePower(part, mix.sampleRate, IntroHz) > 1e-3) sounding += Window;
  }
  EXPECT_LT(static_cast<double>(sounding) / mix.sampleRate, IntroSeconds / 2);
}

void withoutTheClock() {
  constexpr double TimerHz = 1500;
  SoundPack pack;
  pack.timerSeconds = 0.6;
  pack.tones[0] = TimerHz;
  pack.tones[5] = 1000;  // player 1's footstep, at the pitch of its row
  GameRun run;
  const std::string progress = "state/dedale/progression.txt";
  const std::string saved = "dedale-progression 1\nniveaux 0\n";
  run.folder().write(progress, saved);
  run.setArguments({"--sans-chrono"});
  ASSERT_NO_FATAL_FAILURE(startLevel(run, pack, openMap(10, 10, 20, 20, 10, 12)));
  run.writeMap(1, openMap(3, 3, 20, 20, 25, 25));
  run.drain(2.5 * pack.timerSeconds);
  EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos);
  run.send(ArrowRight);
  ASSERT_NE(run.waitFor("DROITE1\n", Patience), std::string::npos) << run.transcript();
  run.drain(0.3);  // the footstep, which the level's end would cut, is heard whole
  run.send(ArrowRight);
  ASSERT_NE(run.waitFor("\nNiveau : 1\n", Patience), std::string::npos) << run.transcript();
  run.drain(2.5 * pack.timerSeconds);
  EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos);
  run.quit();
  ASSERT_EQ(run.waitExit(Patience), 0);
  EXPECT_EQ(testing_support::readWholeFile(run.folder().file(progress)), saved);

  Mix mix;
  ASSERT_TRUE(run.readMix(mix));
  EXPECT_GT(energy(mix.left), 1e-5) << "the footstep is heard";
  // The timer, once in each level, would give some 1e-2.
  EXPECT_LT(tonePower(mix.left, mix.sampleRate, TimerHz), 1e-6) << "the timer was heard";
}

void timerRunningOutLoses() {
  SoundPack pack;
  pack.timerSeconds = 1;
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(startLevel(run, pack, openMap(5, 5, 20, 20, 10, 10)));
  const size_t lost = run.waitFor("\nPERDU\n", Patience);
  ASSERT_NE(lost, std::string::npos) << run.transcript();
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience, lost), std::string::npos) << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

void timerEndingWithOneAtTheGoal() {
  SoundPack pack;
  pack.timerSeconds = 2;
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(startBesideTheGoal(run, pack, openMap(3, 3, 20, 20, 3, 10)));
  run.send("v");  // player 2 comes into play and stays out on the board
  ASSERT_NE(run.waitFor("GAUCHE2\n", Patience), std::string::npos);
  run.send(ArrowRight);
  const size_t atGoal = run.waitFor("J1 OK\n", Patience);
  ASSERT_NE(atGoal, std::string::npos) << run.transcript();
  run.send(ArrowLeft);  // player 1 is done for this level: the key does nothing
  run.drain(0.4);
  EXPECT_EQ(run.transcript().find("GAUCHE1", atGoal), std::string::npos);
  EXPECT_EQ(run.transcript().find("Niveau : 1"), std::string::npos) << "player 2 still plays";
  ASSERT_NE(run.waitFor("\nNiveau : 1\n", Patience, atGoal), std::string::npos) << run.transcript();
  EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos);
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

void pauseHoldsTheTimer() {
  SoundPack pack;
  pack.timerSeconds = 1.2;
  pack.tones[30] = 440;  // pause loop
  pack.tones[5] = 1000;  // player 1's footstep
  pack.tones[0] = 1500;  // the timer itself, paused with everything else
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(startLevel(run, pack, openMap(14, 14, 20, 20, 5, 5)));
  run.send(" ");
  run.drain(0.3);
  run.send(ArrowLeft);
  run.drain(1.5);  // longer than the timer
  EXPECT_EQ(run.transcript().find("GAUCHE1"), std::string::npos);
  EXPECT_EQ(run.transcript().find("PERDU"), std::string::npos);
  run.quit();  // Esc while paused asks too; Esc again quits
  EXPECT_EQ(run.waitExit(Patience), 0);

  Mix mix;
  ASSERT_TRUE(run.readMix(mix));
  const double pauseTone = tonePower(mix.left, mix.sampleRate, 440);
  EXPECT_GT(pauseTone, 1e-3);
  EXPECT_LT(tonePower(mix.left, mix.sampleRate, 1000), pauseTone / 100);
}

// The levels whose timer ends them, or must not, and the keys during the intro.
TEST(Scenario, TheTimerAndTheIntroEndOnlyAsThePlayersAndTheOptionsSay) {
  std::vector<Play> cases{
      {"TheEndingCountsTheLevelsWonSinceTheLastLoss", endingCountsLevelsSinceLoss},
      {"TheIntroPlaysOnceAndEndSoundsHoldBackTheNextLevel", introPlaysOnce},
      {"WithoutTheClockALevelOutlastsItsTimerAndLeavesTheProgressAlone", withoutTheClock},
      {"TheTimerRunningOutLosesAndStartsOverAtLevel0", timerRunningOutLoses},
      {"TimerEndingWithOnePlayerAtTheGoalCountsAsWon", timerEndingWithOneAtTheGoal},
      {"PauseHoldsTheTimerIgnoresMovesAndPlaysOnlyThePauseSound", pauseHoldsTheTimer},
  };
  const std::vector<IntroCase> intro{
      IntroCase{"AnArrow", true, {ArrowRight}, false},
      IntroCase{"AnArrowWithoutASoundDevice", false, {ArrowRight}, false},
      // The Esc that ends the intro is the first of the quit pair.
      IntroCase{"EscEscQuits", true, {Escape, Escape}, true},
      IntroCase{"EscThenAnotherKeyPlays", true, {Escape, "x"}, false},
      IntroCase{"NoKeyWithoutASoundDeviceLastsItsLength", false, {}, false}};
  for (const IntroCase& c : intro) {
    cases.push_back({std::string("AKeyDuringTheIntro/") + c.name, [c] { keyDuringTheIntro(c); }});
  }
  playAtOnce(cases);
}

void escThenAnotherKey() {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(startLevel(run, SoundPack{}, openMap(14, 14, 20, 20, 5, 5)));
  run.send(Escape);
  pause(0.15);
  run.send(ArrowLeft);  // the answer is the arrow's first code; its second moves player 1
  ASSERT_NE(run.waitFor("GAUCHE1\n", Patience), std::string::npos) << run.transcript();
  run.send(Escape);
  pause(0.15);
  run.send("x");
  run.send("\r");
  run.send(" ");
  run.send(ArrowRight);
  ASSERT_NE(run.waitFor("DROITE1\n", Patience), std::string::npos) << run.transcript();
  EXPECT_TRUE(run.running());
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

// --bavard prints what speech would say of the pause and the quit prompt, each on its line.
void everyStatusPrinted() {
  GameRun run;
  run.setArguments({"--bavard", "--sans-plateau"});
  ASSERT_NO_FATAL_FAILURE(startLevel(run, SoundPack{}, openMap(14, 14, 20, 20, 5, 5)));
  const size_t from = run.transcript().size();
  for (const char* key : {"\r", "\r", Escape, "x"}) {
    run.send(key);
    pause(0.15);  // past the console's wait for the rest of an escape sequence
  }
  const std::string lines =
      "Pause\nFin de la pause\n"
      "Quitter ? Échap pour quitter, une autre touche pour continuer.\nOn continue\n";
  EXPECT_NE(run.waitFor(lines, Patience, from), std::string::npos) << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

void engineError() {
  SoundPack pack;
  pack.lines = 64;
  pack.missing = {27};  // 63 sounds load, but player 1's goal sound has none
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(startBesideTheGoal(run, pack));
  run.send(ArrowRight);
  const std::string error = std::string("FMOD error! (1) ") + audio::describe(1) + "\n";
  ASSERT_NE(run.waitFor("Appuyez sur une touche pour continuer...", Patience), std::string::npos)
      << run.transcript();
  expectInOrder(run.transcript(), {"J1 OK\n", error});
  run.drain(0.2);
  EXPECT_TRUE(run.running());
  run.send("x");
  EXPECT_EQ(run.waitExit(Patience), 255);
}

// In English, the error's file and the key wait are English too.
void engineErrorInEnglish() {
  GameRun run;
  run.writeSounds(SoundPack{});
  run.folder().write("Niveau/level0/son5.wav", "not a sound");  // opens, does not decode
  run.writeMap(0, openMap(10, 10, 20, 20, 10, 11));
  run.setArguments({"--langue", "en"});
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("Press a key to continue...", Patience), std::string::npos)
      << run.transcript();
  EXPECT_NE(run.transcript().find("File: "), std::string::npos) << run.transcript();
  for (const char* french : {"Appuyez", "Fichier"}) {
    EXPECT_EQ(run.transcript().find(french), std::string::npos) << run.transcript();
  }
  run.send("x");
  EXPECT_EQ(run.waitExit(Patience), 255);
}

// Moves, the goal, the quit prompt and an engine error, each with the lines it prints.
TEST(Scenario, MovesTheGoalTheQuitPromptAndAnEngineErrorPrintTheirLines) {
  playAtOnce({
      {"MoveAndBumpPrintTheBoardThenTheirEcho", moveAndBump},
      {"ReachingTheGoalAloneWinsAndWinningTheLastLevelEndsTheGame", reachingTheGoalAlone},
      {"EscThenAnotherKeyGoesOnAndPauseTwiceResumes", escThenAnotherKey},
      {"WithBavardThePauseAndTheQuitPromptArePrinted", everyStatusPrinted},
      {"AnEngineErrorPrintsItsLineWaitsForAKeyAndExits255", engineError},
      {"AnEngineErrorInEnglishNamesItsFileAndItsKeyInEnglish", engineErrorInEnglish},
  });
}

// Where a cue is heard in the mix.
struct SideCase {
  const char* name;
  int soundSlot;
  std::string map;
  const char* keys;
  bool left;  // heard on the left, else on the right
};

void heardOnItsSide(const SideCase& c) {
  SoundPack pack;
  pack.tones[c.soundSlot] = 800;
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(startLevel(run, pack, c.map));
  run.send(c.keys);
  run.drain(0.5);
  run.quit();
  ASSERT_EQ(run.waitExit(Patience), 0);
  Mix mix;
  ASSERT_TRUE(run.readMix(mix));
  const double near = c.left ? energy(mix.left) : energy(mix.right);
  const double far = c.left ? energy(mix.right) : energy(mix.left);
  EXPECT_GT(near, 1e-5);
  EXPECT_GT(near, 20 * far);
}

std::string wallColumnMap() {
  MapText map;
  for (int row = 10; row <= 20; ++row) map.set(row, 13, '#');
  return map.set(15, 14, '1').set(25, 25, '2').set(3, 3, '@').text();
}

void beaconByItsDistance() {
  SoundPack pack;
  pack.tones[2] = 600;
  // Goal at (14, 14); player 1 ends one step left at distance 12, 8 and 2.
  const int starts[] = {27, 23, 17};
  std::unique_ptr<GameRun> runs[3];
  for (int i = 0; i < 3; ++i) {
    runs[i] = std::make_unique<GameRun>();
    ASSERT_NO_FATAL_FAILURE(startLevel(*runs[i], pack, openMap(14, starts[i], 25, 25, 14, 14)));
  }
  for (auto& run : runs) run->send(ArrowLeft);
  for (auto& run : runs) ASSERT_NE(run->waitFor("GAUCHE1\n", Patience), std::string::npos);
  pause(0.8);
  for (auto& run : runs) run->quit();
  double heard[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(runs[i]->waitExit(Patience), 0);
    Mix mix;
    ASSERT_TRUE(runs[i]->readMix(mix));
    heard[i] = energy(mix.left) + energy(mix.right);
  }
  EXPECT_LT(heard[0], 1e-7) << "distance 12";
  EXPECT_GT(heard[1], 1e-5) << "distance 8";
  EXPECT_GT(heard[2], 4 * heard[1]) << "0.8 against 0.2";
}

TEST(Scenario, CuesAreHeardOnTheirSideAndTheBeaconByItsDistanceInTheMix) {
  const std::vector<SideCase> sides{
      SideCase{"StepIntoColumn0", 5, openMap(14, 1, 20, 20, 5, 5), ArrowLeft, true},
      SideCase{"StepIntoColumn28", 5, openMap(14, 27, 20, 20, 5, 5), ArrowRight, false},
      SideCase{"WallToTheLeft", 10, wallColumnMap(), ArrowUp, true},
      // Player 2 steps next to player 1, who then bumps into it.
      SideCase{"PlayersCollideToTheRight", 9, openMap(14, 14, 14, 16, 5, 5), "v\x1b[C", false}};
  std::vector<Play> cases{{"BeaconIsSilentBeyond10CellsAndLouderWhenNear", beaconByItsDistance}};
  for (const SideCase& c : sides) {
    cases.push_back({std::string("HeardOnItsSide/") + c.name, [c] { heardOnItsSide(c); }});
  }
  playAtOnce(cases);
}

}  // namespace
}  // namespace game_test
