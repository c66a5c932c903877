// Endless play in the real game, in a pseudo-terminal: the made timer ending a level on time,
// a generated maze playing exactly as the same map read from a file, the progress file and
// --continuer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "game/endless_level.h"
#include "game/game_runner.h"
#include "game/progress.h"
#include "sound/slot_plan.h"
#include "support/at_once.h"
#include "support/temp_dir.h"

namespace game_test {
namespace {

constexpr double Patience = 5;       // seconds for any expected line
constexpr double FileTimerHz = 300;  // the pack's own timer, which endless play must not use

using Clock = std::chrono::steady_clock;

void madeTimerEndsTheLevel() {
  constexpr double TimerSeconds = 3;
  SoundPack pack;
  pack.tones[0] = FileTimerHz;
  pack.timerSeconds = 10;
  GameRun run;
  run.writeSounds(pack);  // no map at all: the mazes are generated
  run.setTimerSeconds(3);
  run.setArguments({"--aleatoire", "5"});
  ASSERT_TRUE(run.start());
  const size_t started = run.waitFor("\nNiveau : 0\n", Patience);
  ASSERT_NE(started, std::string::npos) << run.transcript();
  const Clock::time_point levelStart = Clock::now();
  const size_t lost = run.waitFor("\nPERDU\n", Patience, started);
  const double played = std::chrono::duration<double>(Clock::now() - levelStart).count();
  ASSERT_NE(lost, std::string::npos) << run.transcript();
  // The lines are seen as the test is scheduled, late on a loaded machine; the pack's timer
  // would take 10 s and the maze's own rule at least 30.
  constexpr double Slack = 1.0;
  EXPECT_GE(played, TimerSeconds - Slack);
  EXPECT_LT(played, TimerSeconds + Slack);
  EXPECT_EQ(run.transcript().find("Graine"), std::string::npos) << "a given seed is not printed";
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience, lost), std::string::npos) << run.transcript();
  run.quit();
  ASSERT_EQ(run.waitExit(Patience), 0);

  Mix mix;
  ASSERT_TRUE(run.readMix(mix));
  EXPECT_GT(energy(mix.left), 1e-5) << "the made timer is heard";
  // The pack's timer tone would give about 1e-2; the made timer's clicks leave some 1e-5.
  EXPECT_LT(tonePower(mix.left, mix.sampleRate, FileTimerHz), 1e-3) << "the pack's timer played";
  EXPECT_EQ(testing_support::readWholeFile(run.folder().file("state/dedale/progression.txt")),
            "dedale-progression 1\ngraine 5 0\nderniere-graine 5\n");
}

// The part of a transcript from the level line to the quit.
std::string levelPart(const std::string& transcript) {
  const size_t from = transcript.find("\nNiveau : 0\n");
  return from == std::string::npos ? "" : transcript.substr(from);
}

std::string playKeys(GameRun& run, const std::vector<std::string>& arguments) {
  run.setArguments(arguments);
  run.setTimerSeconds(30);
  if (!run.start() || run.waitFor("\nNiveau : 0\n", Patience) == std::string::npos) return "";
  for (const char* key : {ArrowUp, ArrowLeft, ArrowDown, ArrowRight, "h", "v", "b", "n", "n"}) {
    run.send(key);
    run.drain(0.15);
  }
  run.drain(0.3);
  run.quit();
  run.waitExit(Patience);
  return levelPart(run.transcript());
}

void generatedMazePlaysAsItsMap() {
  SoundPack pack;
  pack.timerSeconds = 30;
  GameRun generated;
  generated.writeSounds(pack);
  GameRun fromFile;
  fromFile.writeSounds(pack);
  fromFile.writeMap(0, game::endlessLevel(77, 0).mapText);
  // Both games at once: each waits on its keys far more than it works.
  std::string fromSeed, fromMap;
  std::thread seedGame([&] { fromSeed = playKeys(generated, {"--aleatoire", "77"}); });
  fromMap = playKeys(fromFile, {});
  seedGame.join();

  ASSERT_NE(fromSeed.find("Niveau : 0"), std::string::npos) << generated.transcript();
  EXPECT_NE(fromSeed.find("HAUT1"), std::string::npos);
  EXPECT_EQ(fromSeed, fromMap);
}

void continueStartsAtTheHighest() {
  SoundPack pack;
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"--aleatoire 5 --continuer", {"--aleatoire", "5", "--continuer"}, "\nNiveau : 3\n"},
      {"--continuer", {"--continuer"}, "\nNiveau : 7\n"},
      // Nothing saved for this seed.
      {"--aleatoire 6 --continuer", {"--aleatoire", "6", "--continuer"}, "\nNiveau : 0\n"},
  };
  // The drawn seed's game starts first and the others meanwhile, all at once: each waits on
  // its start far more than it works.
  GameRun drawn;
  drawn.writeSounds(pack);
  drawn.setArguments({"--aleatoire"});
  ASSERT_TRUE(drawn.start());
  testing_support::runAtOnce(
      cases,
      [&pack](const Case& c) {
        GameRun run;
        run.writeSounds(pack);
        run.writeMap(7, MapText().set(3, 3, '1').set(5, 5, '2').set(9, 9, '@').text());
        run.folder().write("state/dedale/progression.txt",
                           "dedale-progression 1\nniveaux 7\ngraine 5 3\n");
        run.setArguments(c.arguments);
        ASSERT_TRUE(run.start());
        EXPECT_NE(run.waitFor(c.line, Patience), std::string::npos) << run.transcript();
        run.quit();
        EXPECT_EQ(run.waitExit(Patience), 0);
      },
      testing_support::casesAtOnce());
  ASSERT_NE(drawn.waitFor("\nNiveau : 0\n", Patience), std::string::npos) << drawn.transcript();
  drawn.quit();
  EXPECT_EQ(drawn.waitExit(Patience), 0);
  std::smatch seed;
  const std::string transcript = drawn.transcript();
  ASSERT_TRUE(std::regex_search(transcript, seed, std::regex("Graine : ([0-9]+)\n"))) << transcript;
  // Again at the end, the same, to replay it.
  const std::string seedLine = seed[0];
  EXPECT_GT(transcript.rfind(seedLine), transcript.find("\nNiveau : 0\n")) << transcript;
  game::Progress saved;
  ASSERT_EQ(game::readProgress(drawn.folder().file("state/dedale"), saved), game::ProgressOk);
  EXPECT_EQ(saved.seedLevels.count(std::stoull(seed[1])), 1u)
      << "the printed seed is the one played";
}

// A start at a later level included.
void levelFoldersOwnSounds() {
  constexpr double OwnSoundHz = 900;
  constexpr int Seed = 12;
  struct Case {
    const char* name;
    bool endless;
    int firstLevel;
    bool ownSoundHeard;
  };
  const std::vector<Case> cases{{"generated, from level 1", true, 1, false},
                                {"from the file, from level 1", false, 1, true},
                                {"from the file, from level 2", false, 2, true}};
  // The games at once: each waits on its keys far more than it works.
  testing_support::runAtOnce(
      cases,
      [](const Case& c) {
        SoundPack pack;
        GameRun run;
        run.writeSounds(pack);
        run.writeMap(1, game::endlessLevel(Seed, 1).mapText);
        run.writeMap(2, game::endlessLevel(Seed, 2).mapText);
        // Level 1's own footstep and bump for player 1, as a level author would give them.
        std::vector<float> tone(pack.sampleRate / 5);
        for (size_t i = 0; i < tone.size(); ++i) {
          tone[i] = 0.5f * std::sin(2 * M_PI * OwnSoundHz * i / pack.sampleRate);
        }
        for (const int slot : {slots::Player1StepSound, slots::Player1BumpSound}) {
          run.folder().write("Niveau/level1/.keep", "");
          ASSERT_EQ(audio::writeSoundFile(
                        run.folder().file("Niveau/level1/son" + std::to_string(slot) + ".wav"),
                        tone, pack.sampleRate, audio::SoundFileFormat::Wav16),
                    audio::Ok);
        }
        std::vector<std::string> arguments = {"--niveau", std::to_string(c.firstLevel)};
        if (c.endless) arguments.insert(arguments.end(), {"--aleatoire", std::to_string(Seed)});
        run.setArguments(arguments);
        run.setTimerSeconds(30);
        ASSERT_TRUE(run.start());
        const std::string levelLine = "\nNiveau : " + std::to_string(c.firstLevel) + "\n";
        ASSERT_NE(run.waitFor(levelLine, Patience), std::string::npos) << run.transcript();
        for (const char* key : {ArrowUp, ArrowDown, ArrowLeft, ArrowRight}) {
          run.send(key);
          run.drain(0.25);
        }
        run.quit();
        ASSERT_EQ(run.waitExit(Patience), 0);
        Mix mix;
        ASSERT_TRUE(run.readMix(mix));
        const double own = tonePower(mix.left, mix.sampleRate, OwnSoundHz) +
                           tonePower(mix.right, mix.sampleRate, OwnSoundHz);
        if (c.ownSoundHeard) {
          EXPECT_GT(own, 1e-4);
        } else {
          EXPECT_LT(own, 1e-6);
        }
      },
      testing_support::casesAtOnce());
}

void stateFolderNotWritable() {
  SoundPack pack;
  GameRun run;
  run.writeSounds(pack);
  run.writeMap(0, MapText().set(3, 3, '1').set(20, 20, '2').set(3, 4, '@').text());
  run.writeMap(1, MapText().set(5, 5, '1').set(20, 20, '2').set(5, 6, '@').text());
  run.folder().write("not-a-folder", "");
  run.setEnvironment("XDG_STATE_HOME", run.folder().file("not-a-folder"));
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience), std::string::npos) << run.transcript();
  run.send(ArrowRight);
  ASSERT_NE(run.waitFor("\nNiveau : 1\n", Patience), std::string::npos) << run.transcript();
  run.drain(0.3);
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
  const std::string& transcript = run.transcript();
  const size_t told = transcript.find("Impossible d'enregistrer la progression");
  ASSERT_NE(told, std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Impossible d'enregistrer", told + 1), std::string::npos) << transcript;
}

// The games of endless play at once: each waits on its timer, its keys and its sounds far more
// than it works.
struct EndlessCase {
  const char* name;
  void (*play)();
};

TEST(EndlessScenario, GeneratedLevelsPlayTheirMazeTimerAndSoundsAndKeepTheProgress) {
  const std::vector<EndlessCase> cases{
      {"TheMadeTimerEndsTheLevelOnTimeAndALossStartsTheRunOver", madeTimerEndsTheLevel},
      {"AGeneratedMazePlaysExactlyAsTheSameMapReadFromAFile", generatedMazePlaysAsItsMap},
      {"ContinueStartsAtTheHighestLevelReachedAndADrawnSeedIsPrinted", continueStartsAtTheHighest},
      {"ALevelFoldersOwnSoundsPlayFromThatLevelOnButNotInGeneratedLevels", levelFoldersOwnSounds},
      {"AStateFolderThatCannotBeWrittenIsToldOnceAndTheGamePlaysOn", stateFolderNotWritable},
  };
  testing_support::runAtOnce(
      cases, [](const EndlessCase& c) { c.play(); }, testing_support::casesAtOnce());
}

}  // namespace
}  // namespace game_test
