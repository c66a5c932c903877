// The idle reminder against the game's own clock, held still by the test: passes of a level
// attempt run on an audio system rendering into memory, with keys written into a pipe that
// stands in for the standard input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/decode/sound_file.h"
#include "game/game.h"
#include "game/slot_sounds.h"
#include "sound/slot_plan.h"
#include "support/key_pipe.h"
#include "support/temp_dir.h"

namespace {

constexpr int MixRate = 8000;
constexpr std::int64_t LevelStart = 1000000;  // game clock's seconds when the level starts

class IdleReminder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every slot holds a second of sound, so that every cue of a pass finds its sound and the
    // reminder, never rendered, sounds until it is stopped.
    const std::vector<float> tone(MixRate, 0.25f);
    ASSERT_NO_FATAL_FAILURE(
        testing_support::writeSlotSounds(dir, MixRate, [&](int) { return tone; }));
    ASSERT_EQ(game->engineSystem.create(), audio::Ok);
    ASSERT_EQ(game->engineSystem.initLoopback(game::EngineChannelCount, MixRate), audio::Ok);
    levels::LoadStatus status = levels::MapMissing;
    ASSERT_EQ(game->soundBank.loadSoundList(0, game->engineSystem, status, dir.path() + "/"),
              audio::Ok);
    ASSERT_EQ(status, levels::LoadOk);

    ASSERT_TRUE(keys.open());
    game->introPlayed = true;
    game->clock.hold(LevelStart);
    game::startLevel(*game, game->attempt);
  }

  // One pass with the game's clock `seconds` after the level's start.
  void passAt(int seconds) {
    game->clock.hold(LevelStart + seconds);
    game::runLevelPass(*game, game->attempt);
  }
  void press(const char* key) { ASSERT_TRUE(keys.type(std::string(key, 1))); }
  bool reminding() {
    bool playing = false;
    EXPECT_EQ(game->channels[slots::IdleReminderSound].isPlaying(playing), audio::Ok);
    return playing;
  }

  testing_support::TempDir dir;
  std::unique_ptr<game::Game> game = std::make_unique<game::Game>();
  testing_support::KeyPipe keys;  // ends before the game
};

TEST_F(IdleReminder, ComesAtTwentySecondsAndIsNotRestartedWhileItSounds) {
  passAt(19);
  EXPECT_FALSE(reminding()) << "19 seconds";
  passAt(20);
  ASSERT_TRUE(reminding()) << "20 seconds";
  // A handle goes stale when its voice plays anything again.
  const audio::Channel first = game->channels[slots::IdleReminderSound];
  passAt(30);
  bool firstPlaying = false;
  EXPECT_EQ(first.isPlaying(firstPlaying), audio::Ok);
  EXPECT_TRUE(firstPlaying) << "started again";
}

TEST_F(IdleReminder, AnyKeyStopsItAndCountsAgainFromTheKey) {
  passAt(25);
  ASSERT_TRUE(reminding());
  press("w");  // no command, a key all the same
  passAt(26);
  EXPECT_FALSE(reminding()) << "after the key";
  passAt(45);
  EXPECT_FALSE(reminding()) << "19 seconds after the key";
  passAt(46);
  EXPECT_TRUE(reminding()) << "20 seconds after the key";
}

// The keys that tell or set something count as keys for the reminder, and as no move: the
// players stay out of play, where they stood.
TEST_F(IdleReminder, KeysThatTellCountAsKeysAndMoveNobody) {
  const int row = game->board.player1().row();
  const int column = game->board.player1().column();
  int second = 20;
  for (const char* key : {"i", "o", "r", "t", "s", "d", "x", "c"}) {
    SCOPED_TRACE(key);
    passAt(second);
    ASSERT_TRUE(reminding());
    press(key);
    passAt(second + 1);
    EXPECT_FALSE(reminding());
    second += 21;
  }
  EXPECT_EQ(game->board.player1().inPlay(), 0);
  EXPECT_EQ(game->board.player2().inPlay(), 0);
  EXPECT_EQ(game->board.player1().row(), row);
  EXPECT_EQ(game->board.player1().column(), column);
}

TEST_F(IdleReminder, NeverWhilePausedAndCountsFromTheResume) {
  press(" ");
  passAt(1);
  ASSERT_TRUE(game->attempt.paused);
  passAt(60);
  EXPECT_FALSE(reminding()) << "paused";
  press(" ");
  passAt(61);
  ASSERT_FALSE(game->attempt.paused);
  passAt(80);
  EXPECT_FALSE(reminding()) << "19 seconds after the resume";
  passAt(81);
  EXPECT_TRUE(reminding()) << "20 seconds after the resume";
}

}  // namespace
