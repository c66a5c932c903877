// The keys that tell a player where they are and the walls around, and set the volumes: what
// each key does, the words of each line, and the volume levels with the file that keeps them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/sensing.h"
#include "console/console.h"
#include "game/keys.h"
#include "game/player_lines.h"
#include "game/volume_levels.h"
#include "support/temp_dir.h"

namespace {

using game::SideDown;
using game::SideLeft;
using game::SideRight;
using game::SideUp;

TEST(TellKeys, EachKeyAndNoSecondCodeOfATwoCodeKey) {
  struct Case {
    int code;
    game::KeyCommand command;
    int player;
    game::VolumeKind volume;
    int steps;
  };
  using game::KeyCommand;
  using game::VolumeKind;
  const Case cases[] = {
      {'i', KeyCommand::TellWhere, 1, VolumeKind::Game, 0},
      {'r', KeyCommand::TellWhere, 2, VolumeKind::Game, 0},
      {'o', KeyCommand::TellWalls, 1, VolumeKind::Game, 0},
      {'t', KeyCommand::TellWalls, 2, VolumeKind::Game, 0},
      {'s', KeyCommand::Volume, 0, VolumeKind::Game, -1},
      {'-', KeyCommand::Volume, 0, VolumeKind::Game, -1},
      {'d', KeyCommand::Volume, 0, VolumeKind::Game, 1},
      {'+', KeyCommand::Volume, 0, VolumeKind::Game, 1},
      {'x', KeyCommand::Volume, 0, VolumeKind::Timer, -1},
      {'c', KeyCommand::Volume, 0, VolumeKind::Timer, 1},
  };
  for (const Case& c : cases) {
    const game::KeyAction action = game::keyActionFor(c.code);
    EXPECT_EQ(action.command, c.command) << char(c.code);
    if (c.command == KeyCommand::Volume) {
      EXPECT_EQ(action.volume, c.volume) << char(c.code);
      EXPECT_EQ(action.volumeSteps, c.steps) << char(c.code);
    } else {
      EXPECT_EQ(action.player, c.player) << char(c.code);
    }
  }
  // Every second code of a two-code key (F2..F10, Home..Delete, F11, F12) but the arrows
  // and F1 still does nothing, nor do the capitals of the new keys under Caps Lock.
  for (int code = 60; code <= 83; ++code) {
    if (code == 72 || code == 75 || code == 77 || code == 80) continue;
    EXPECT_EQ(game::keyActionFor(code, 0).command, KeyCommand::None) << code;
    EXPECT_EQ(game::keyActionFor(code, 224).command, KeyCommand::None) << code;
  }
  for (int code :
       {133, 134, int{'I'}, int{'R'}, int{'O'}, int{'T'}, int{'S'}, int{'D'}, int{'X'}, int{'C'}}) {
    EXPECT_EQ(game::keyActionFor(code).command, KeyCommand::None) << code;
  }
}

// F1 in each form a terminal sends, through the key decoder, and the keys whose codes it shares:
// F1's second code is ';', F5's is '?', and Esc Esc or an arrow must stay what they are.
TEST(HelpKey, QuestionMarkAndF1OnlyNotTheirLookAlikes) {
  using game::KeyCommand;
  struct Case {
    const char* bytes;
    std::vector<KeyCommand> commands;  // of each code, read after the one before
  };
  const Case cases[] = {
      {"?", {KeyCommand::Help}},
      {"\x1bOP", {KeyCommand::None, KeyCommand::Help}},     // xterm
      {"\x1b[11~", {KeyCommand::None, KeyCommand::Help}},   // rxvt, older xterm
      {"\x1b[[A", {KeyCommand::None, KeyCommand::Help}},    // the Linux console
      {"\x1b[1;2P", {KeyCommand::None, KeyCommand::Help}},  // Shift+F1
      {";", {KeyCommand::None}},
      {"\x1b[15~", {KeyCommand::None, KeyCommand::None}},  // F5: 0, '?'
      {"\x1b[[E", {KeyCommand::None, KeyCommand::None}},   // F5 on the Linux console
      {"\x1b[A", {KeyCommand::None, KeyCommand::Move}},    // up arrow
      {"\x1b[[", {}},  // not finished: nothing yet, and no Esc either
  };
  for (const Case& c : cases) {
    console::KeyDecoder decoder;
    for (const char* b = c.bytes; *b != '\0'; ++b) decoder.push(static_cast<unsigned char>(*b));
    std::vector<KeyCommand> commands;
    int previous = -1;
    while (decoder.ready()) {
      const int code = decoder.next();
      commands.push_back(game::keyActionFor(code, previous).command);
      previous = code;
    }
    EXPECT_EQ(commands, c.commands) << c.bytes + 1;
  }
  // Esc Esc stays the quit pair: two Esc codes, the second no help.
  console::KeyDecoder decoder;
  decoder.push(27);
  decoder.push(27);
  decoder.flushPending();
  ASSERT_TRUE(decoder.ready());
  EXPECT_EQ(decoder.next(), 27);
  ASSERT_TRUE(decoder.ready());
  EXPECT_EQ(game::keyActionFor(decoder.next(), 27).command, KeyCommand::QuitPrompt);
  // The help names every key of play.
  const std::string help = game::keysHelpText();
  for (const char* key : {"flèches", "h, b, v, n", "Entrée", "Échap", "i :", "r :", "o :", "t :",
                          "s ou -", "d ou +", "x :", "c :", "? ou F1"}) {
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
}

TEST(TellLines, WhereCountsRowsAndColumnsFromOne) {
  // Row 4 and column 11 count from zero, so each is told one higher: 5 and 12.
  EXPECT_EQ(game::whereLine(1, 4, 11), "Joueur 1 : ligne 5, colonne 12");
  EXPECT_EQ(game::whereLine(2, 0, 28), "Joueur 2 : ligne 1, colonne 29");
}

// Rows and columns from the player to the goal, each way, one and more, and none.
TEST(TellLines, WhereAndGoalCountsTheCellsToTheGoal) {
  struct Case {
    int player, row, column, goalRow, goalColumn;
    const char* line;
  };
  const Case cases[] = {
      {1, 4, 11, 8, 18,
       "Joueur 1 : ligne 5, colonne 12 ; but : 4 lignes plus bas, 7 colonnes à droite"},
      {2, 9, 3, 8, 2,
       "Joueur 2 : ligne 10, colonne 4 ; but : 1 ligne plus haut, 1 colonne à gauche"},
      {1, 14, 0, 14, 28, "Joueur 1 : ligne 15, colonne 1 ; but : même ligne, 28 colonnes à droite"},
      {1, 28, 5, 0, 5, "Joueur 1 : ligne 29, colonne 6 ; but : 28 lignes plus haut, même colonne"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::whereAndGoalLine(c.player, c.row, c.column, c.goalRow, c.goalColumn), c.line);
  }
  board::Board board;
  board.player2().setPosition(9, 3);
  board.goal().setPosition(8, 2);
  EXPECT_EQ(game::whereLineOf(board, 2, false), "Joueur 2 : ligne 10, colonne 4");
  EXPECT_EQ(game::whereLineOf(board, 2, true), game::whereAndGoalLine(2, 9, 3, 8, 2));
}

TEST(TellLines, WallsAsWords) {
  struct Case {
    int player, nearWalls, farWalls;
    const char* line;
  };
  // The sides are told in the order left, up, right, down, whatever the order of the flags. Near
  // and far walls each get their own part, plural from two sides on, and a part with no wall is
  // left out with its semicolon.
  const Case cases[] = {
      {1, 0, 0, "Joueur 1 : aucun mur à un ou deux pas"},
      {1, SideLeft | SideUp, SideRight,
       "Joueur 1 : murs à gauche et en haut ; mur à deux pas à droite"},
      {2, SideDown, 0, "Joueur 2 : mur en bas"},
      {2, 0, SideUp, "Joueur 2 : mur à deux pas en haut"},
      {1, SideLeft | SideRight | SideDown, 0, "Joueur 1 : murs à gauche, à droite et en bas"},
      {1, SideLeft | SideUp | SideRight | SideDown, SideLeft | SideDown,
       "Joueur 1 : murs à gauche, en haut, à droite et en bas ; murs à deux pas à gauche et en "
       "bas"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::wallsLine(c.player, c.nearWalls, c.farWalls), c.line);
  }
}

TEST(TellLines, SensedWallsReadOnlyFlagsThatAreOne) {
  board::Player player;
  player.setSense(board::WallUp, 1);
  player.setSense(board::FarWallRight, 1);
  player.setSense(board::FarWallDown, 2);   // only 1 counts as set
  player.setSense(board::WallDownLeft, 1);  // a diagonal is no side
  // Starting at -1, with every bit set, shows that both results are assigned afresh: flags merely
  // added to the old value would leave -1.
  int nearWalls = -1;
  int farWalls = -1;
  game::sensedWalls(player, nearWalls, farWalls);
  EXPECT_EQ(nearWalls, SideUp);
  EXPECT_EQ(farWalls, SideRight);
}

TEST(VolumeLevels, StepsStayInTheRangeAndLinesTellTheValue) {
  // One step is 3 dB and the range is -30 to +6, so a step past either end stays at that end.
  EXPECT_EQ(game::steppedVolume(0, 1), 3);
  EXPECT_EQ(game::steppedVolume(3, 1), 6);
  EXPECT_EQ(game::steppedVolume(6, 1), 6);
  EXPECT_EQ(game::steppedVolume(-27, -1), -30);
  EXPECT_EQ(game::steppedVolume(-30, -1), -30);
  EXPECT_EQ(game::steppedVolume(5, -1), 2);  // a level off the steps moves by a step too
  EXPECT_EQ(game::volumeLine(game::VolumeKind::Game, -3), "Volume du jeu : -3 dB");
  EXPECT_EQ(game::volumeLine(game::VolumeKind::Game, 0), "Volume du jeu : 0 dB");
  EXPECT_EQ(game::volumeLine(game::VolumeKind::Timer, 6),
            "Volume de la minuterie : +6 dB (au plus fort)");
  EXPECT_EQ(game::volumeLine(game::VolumeKind::Timer, -30),
            "Volume de la minuterie : -30 dB (au plus faible)");
  // The levels are given as game, then timer. A gain is 10^(dB/20): -6 dB gives about 0.501 and +6
  // dB about 1.995.
  const cues::MixSettings mix = game::mixOf({-6, 6}, true);
  EXPECT_NEAR(mix.gameGain, 0.501, 0.001);
  EXPECT_NEAR(mix.timerGain, 1.995, 0.001);
  EXPECT_TRUE(mix.mono);
}

TEST(VolumeLevels, ParsesOnlyWholeDecibelsInTheRange) {
  struct Case {
    const char* text;
    bool ok;
    int db;
  };
  const Case cases[] = {
      {"0", true, 0},   {"-30", true, -30}, {"+6", true, 6},    {"6", true, 6},   {"-4", true, -4},
      {"7", false, 0},  {"-31", false, 0},  {"", false, 0},     {"-", false, 0},  {"3dB", false, 0},
      {" 3", false, 0}, {"1.5", false, 0},  {"0003", false, 0}, {"--3", false, 0}};
  for (const Case& c : cases) {
    // 99 is outside the range, so finding it afterwards proves that a refused text leaves the
    // caller's value alone.
    int db = 99;
    EXPECT_EQ(game::parseVolumeDb(c.text, db), c.ok) << c.text;
    EXPECT_EQ(db, c.ok ? c.db : 99) << c.text;
  }
}

TEST(VolumeFile, KeepsEveryLineThatReadsAndNoneOfAnotherFile) {
  const struct {
    std::string text;
    bool whole;
    int gameDb, timerDb;  // read over {1, 2}
  } cases[] = {
      {game::volumeFileText({-9, 3}), true, -9, 3},
      {"dedale-volumes 1\njeu -9\n", true, -9, 2},
      {"dedale-volumes 1\njeu -9\nminuterie 3", false, -9, 2},  // cut short
      {"dedale-volumes 1\njeu -9\nminuterie 3\nx\n", false, -9, 3},
      {"dedale-volumes 1\njeu 40\nminuterie 3\n", false, 1, 3},
      {"dedale-volumes 1\njeu\nminuterie -3 \n", false, 1, 2},
      {"", false, 1, 2},
      {"dedale-volumes 2\njeu 0\nminuterie 0\n", false, 1, 2},
  };
  for (const auto& c : cases) {
    game::VolumeLevels read{1, 2};
    EXPECT_EQ(game::parseVolumeFile(c.text, read), c.whole) << c.text;
    EXPECT_EQ(read.gameDb, c.gameDb) << c.text;
    EXPECT_EQ(read.timerDb, c.timerDb) << c.text;
  }
}

TEST(VolumeFile, SavedBelowItsBaseWhichIsNeverMade) {
  testing_support::TempDir dir;
  const std::string base = dir.path() + "/home";
  const std::string folder = base + "/.local/state/dedale";
  // No home: nothing is made, not even the home itself.
  EXPECT_EQ(game::saveVolumeFile({folder, base}, {3, -3}), game::VolumeSave::Failed);
  struct stat info {};
  EXPECT_NE(stat(base.c_str(), &info), 0);

  ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
  ASSERT_EQ(game::saveVolumeFile({folder, base}, {3, -3}), game::VolumeSave::Saved);
  // Replaces the file whole, and removes what a save killed before its rename left.
  dir.write("home/.local/state/dedale/.volumes.txt.Ab3dEf", "dedale-volumes 1\n");
  ASSERT_EQ(game::saveVolumeFile({folder, base}, {6, -6}), game::VolumeSave::Saved);
  EXPECT_NE(stat((folder + "/.volumes.txt.Ab3dEf").c_str(), &info), 0);
  EXPECT_EQ(testing_support::readWholeFile(folder + "/volumes.txt"),
            "dedale-volumes 1\njeu 6\nminuterie -6\n");
  game::VolumeLevels read;
  EXPECT_TRUE(game::readVolumeFile(folder, read));
  EXPECT_EQ(read.gameDb, 6);
  // A state folder outside the home is made whole, one beside it whose name starts as the
  // home's too.
  for (const std::string& outside : {dir.path() + "/state/dedale", base + "x/dedale"}) {
    EXPECT_EQ(game::saveVolumeFile({outside, base}, {0, 0}), game::VolumeSave::Saved);
    EXPECT_TRUE(game::readVolumeFile(outside, read));
  }
  // The store of a run with no usable folder keeps nothing and reads nothing.
  game::VolumeStore none(game::StateFolder{});
  EXPECT_FALSE(none.load(read));
  // A folder in the file's place is not read.
  const std::string other = base + "/other";
  dir.write("home/other/volumes.txt/x", "");
  EXPECT_FALSE(game::readVolumeFile(other, read));
}

}  // namespace
