// The game's pure decisions: the engine version check, the end of a level, the key table, and
// how long a pass may sleep.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/game.h"
#include "game/keys.h"
#include "game/level_attempt.h"
#include "game/pass_wait.h"

namespace {

TEST(EngineVersion, AcceptsFromTheRequiredVersionUp) {
  EXPECT_FALSE(game::engineVersionAccepted(0));
  EXPECT_FALSE(game::engineVersionAccepted(0x40621));
  EXPECT_TRUE(game::engineVersionAccepted(0x40622));
  EXPECT_TRUE(game::engineVersionAccepted(audio::LayerVersion));
  EXPECT_TRUE(game::engineVersionAccepted(0xFFFFFFFFu));  // compared unsigned
}

TEST(LevelOver, OnlyWhenNobodyIsInPlayAndSomeoneReachedTheGoal) {
  struct Case {
    int inPlay1, inPlay2, reached1, reached2;
    bool over;
  };
  const Case cases[] = {
      {0, 0, 0, 0, false},  // nobody moved yet
      {0, 0, 1, 0, true},   // player 1 alone reached the goal
      {0, 0, 0, 1, true},  {0, 0, 1, 1, true},  {0, 1, 1, 0, false},  // player 2 still searching
      {1, 0, 0, 1, false}, {1, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    board::Board board;
    board.player1().setInPlay(c.inPlay1);
    board.player2().setInPlay(c.inPlay2);
    EXPECT_EQ(game::isLevelOver(board, c.reached1, c.reached2), c.over)
        << c.inPlay1 << c.inPlay2 << c.reached1 << c.reached2;
  }
}

TEST(KeyTable, MoveKeysOfBothPlayers) {
  struct Case {
    int code;
    board::MoveCommand move;
    int player;
    std::string echo;
    cues::CueDirection direction;
  };
  const Case cases[] = {
      {72, board::Player1Up, 1, "HAUT1\n", cues::CueUp},
      {80, board::Player1Down, 1, "BAS1\n", cues::CueDown},
      {75, board::Player1Left, 1, "GAUCHE1\n", cues::CueLeft},
      {77, board::Player1Right, 1, "DROITE1\n", cues::CueRight},
      {'h', board::Player2Up, 2, "HAUT2\n", cues::CueUp},
      {'b', board::Player2Down, 2, "BAS2\n", cues::CueDown},
      {'v', board::Player2Left, 2, "GAUCHE2\n", cues::CueLeft},
      {'n', board::Player2Right, 2, "DROITE2\n", cues::CueRight},
      // The capitals share the arrows' second codes; Caps Lock turns h into player 1's up.
      {'H', board::Player1Up, 1, "HAUT1\n", cues::CueUp},
      {'P', board::Player1Down, 1, "BAS1\n", cues::CueDown},
      {'K', board::Player1Left, 1, "GAUCHE1\n", cues::CueLeft},
      {'M', board::Player1Right, 1, "DROITE1\n", cues::CueRight},
  };
  for (const Case& c : cases) {
    const game::KeyAction action = game::keyActionFor(c.code);
    EXPECT_EQ(action.command, game::KeyCommand::Move) << c.code;
    EXPECT_EQ(action.move, c.move) << c.code;
    EXPECT_EQ(action.player, c.player) << c.code;
    EXPECT_EQ(action.echo, c.echo) << c.code;
    EXPECT_EQ(action.direction, c.direction) << c.code;
  }
}

TEST(KeyTable, PauseQuitAndKeysWithoutACommand) {
  EXPECT_EQ(game::keyActionFor(13).command, game::KeyCommand::PauseToggle);
  EXPECT_EQ(game::keyActionFor(32).command, game::KeyCommand::PauseToggle);
  EXPECT_EQ(game::keyActionFor(27).command, game::KeyCommand::QuitPrompt);
  // First codes of two-code keys, player 2's letters in capitals, end of input.
  for (int code : {0, 224, int{'B'}, int{'V'}, int{'N'}, int{'w'}, int{'q'}, 10, -1, 133}) {
    EXPECT_EQ(game::keyActionFor(code).command, game::KeyCommand::None) << code;
  }
}

TEST(KeyTable, BumpSlotOfEachMoveResult) {
  const int expected[] = {7, -1, 8, -1, -1, -1, 9, 9};  // results 0..7
  for (int result = 0; result < 8; ++result) {
    EXPECT_EQ(game::bumpSlotFor(result), expected[result]) << result;
  }
  EXPECT_EQ(game::bumpSlotFor(board::NoMoveResult), -1);
}

TEST(PassWait, SleepsUntilTheEarliestEndAndAMillisecond) {
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double secondsToEnd, mixPeriod;
    int ms;
  };
  const Case cases[] = {
      {Infinity, 0.005, game::MaxPassWaitMs},  // nothing plays, or only paused sounds
      {std::nan(""), 0.0, game::MaxPassWaitMs},
      {1e12, 0.0, game::MaxPassWaitMs},
      {0.2, 0.005, game::MaxPassWaitMs},
      {0.049, 0.0, 50},
      {0.0123, 0.0, 14},    // rounded up, then the margin
      {0.0173, 0.005, 14},  // the end may come a mixing period early
      {0.001, 0.0, 2},
      {0.0000001, 0.0, 2},
      {0.003, 0.005, 1},  // may have ended already: look again in a millisecond, never spin
      {0.0, 0.0, 1},
      {-0.5, 0.0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::passWaitMs(c.secondsToEnd, c.mixPeriod), c.ms)
        << c.secondsToEnd << " " << c.mixPeriod;
  }
}

// Only playing channels count; a paused one never ends by itself.
TEST(PassWait, EarliestEndOverThePlayingChannels) {
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  ASSERT_EQ(system.initLoopback(8, 8000), audio::Ok);
  const auto sound = [&system](double seconds) {
    audio::Sound made;
    EXPECT_EQ(system.createSoundFromSamples(std::vector<float>(seconds * 8000, 0.1f), 8000,
                                            audio::ModeLoopOff, made),
              audio::Ok);
    return made;
  };
  ChannelTable channels;
  EXPECT_TRUE(std::isinf(game::earliestEnd(channels)));
  ASSERT_EQ(system.playSound(sound(0.5), channels[0]), audio::Ok);
  ASSERT_EQ(system.playSound(sound(0.1), channels[32]), audio::Ok);
  ASSERT_EQ(system.playSound(sound(0.05), channels[3]), audio::Ok);
  ASSERT_EQ(channels[3].setPaused(true), audio::Ok);
  EXPECT_NEAR(game::earliestEnd(channels), 0.1, 0.001);
  EXPECT_NEAR(game::earliestEnd(channels, {0, 3}), 0.5, 0.001);
  EXPECT_TRUE(std::isinf(game::earliestEnd(channels, {3, 4})));
}

}  // namespace
