// The cues against a real audio system rendering into memory: which sound starts on which
// channel, at what pan, pitch and volume, when a cue leaves its sound alone, and what the
// player's mix settings (volumes, one-ear play) make of them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/decode/sound_file.h"
#include "board/sensing.h"
#include "cues/mix_change.h"
#include "cues/move_cues.h"
#include "cues/spatial.h"
#include "cues/wall_cues.h"
#include "support/temp_dir.h"

namespace {

constexpr int MixRate = 48000;
// One sound file is made for each slot of the bank, and SetUp checks that the bank holds them all,
// so a slot's number is also its place in the sound list.
constexpr int Slots = slots::SoundBankCapacity;

// Every slot's file has its own sample rate, so a fresh channel's frequency names its sound.
float rateOf(int slot) { return 20000.0f + 100.0f * slot; }

struct Level {
  float left = 0, right = 0;  // RMS of each side
};

// The files are shared by the whole suite, while the audio system, board, bank and channels are
// new for each case. A case sets senses or positions, calls a cue, then reads back the channel's
// frequency to learn which sound started and renders to learn its volume and side.
class CueTest : public ::testing::Test {
 protected:
  // The sound files, written once for every case: each case loads them afresh.
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    std::string list;
    for (int slot = 0; slot < Slots; ++slot) {
      const std::string name = "s" + std::to_string(slot) + ".wav";
      list += name + "\n";
      // Slot 0 gives 20000 Hz and slot 10 gives 21000 Hz, so two slots never share a rate.
      const int rate = static_cast<int>(rateOf(slot));
      std::vector<float> tone(rate);  // one second
      // The tone is 440 Hz whatever the file's rate, so levels measured from different slots can
      // be compared.
      for (int i = 0; i < rate; ++i) tone[i] = 0.5f * std::sin(2 * M_PI * 440.0 * i / rate);
      dir_->write("Niveau/level0/.keep", "");
      ASSERT_EQ(audio::writeSoundFile(dir_->file("Niveau/level0/" + name), tone, rate,
                                      audio::SoundFileFormat::Wav16),
                audio::Ok);
    }
    dir_->write("Niveau/level0/liste_son.txt", list);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(system.create(), audio::Ok);
    // Loopback output mixes only when a case asks for it, so nothing plays on between two renders.
    ASSERT_EQ(system.initLoopback(slots::ChannelTableSize, MixRate), audio::Ok);
    // Starts as a failure value, so a load that never sets the status cannot pass the check below.
    levels::LoadStatus status = levels::MapMissing;
    ASSERT_EQ(bank.loadSoundList(0, system, status, dir_->path() + "/"), audio::Ok);
    ASSERT_EQ(status, levels::LoadOk);
    ASSERT_EQ(bank.count(), Slots);
    board.goal().setPosition(14, 14);
  }

  // Mixes the next 2400 stereo frames, 50 ms at 48000 Hz, and returns the RMS of each side. Every
  // call moves playback on by that much, so two calls in a row measure different stretches of
  // sound.
  Level render() {
    std::vector<float> mix(2 * 2400);
    EXPECT_EQ(system.renderLoopback(mix.data(), 2400), audio::Ok);
    double l = 0, r = 0;
    for (size_t i = 0; i < mix.size(); i += 2) {
      l += mix[i] * mix[i];
      r += mix[i + 1] * mix[i + 1];
    }
    return {static_cast<float>(std::sqrt(l / 2400)), static_cast<float>(std::sqrt(r / 2400))};
  }
  bool playing(int slot) {
    bool p = false;
    EXPECT_EQ(channels[slot].isPlaying(p), audio::Ok);
    return p;
  }
  float frequency(int slot) {
    float f = 0;
    EXPECT_EQ(channels[slot].getFrequency(f), audio::Ok);
    return f;
  }
  // Every channel is stopped, even those that no cue has used, and stop must report Ok for them
  // too. The block rendered afterwards is thrown away so that no remainder of the old sounds
  // enters the next measurement.
  void stopAll() {
    for (audio::Channel& c : channels) EXPECT_EQ(c.stop(), audio::Ok);
    render();
  }

  static testing_support::TempDir* dir_;
  audio::System system;
  board::Board board;
  sound::SoundBank bank;
  ChannelTable channels;
  // Members are built in the order they are declared, so the context must stay below the four
  // objects it is built from.
  cues::CueContext context{system, board, bank, channels};
};

testing_support::TempDir* CueTest::dir_ = nullptr;

TEST_F(CueTest, WallCueVolumeAndSideOfNearAndFarWalls) {
  board::Player& p = board.player1();
  p.setSense(board::WallLeft, 1);
  EXPECT_EQ(cues::updateWallCue(context, 10, board::WallLeft, 1), audio::Ok);
  EXPECT_FLOAT_EQ(frequency(10), rateOf(10));
  const Level nearLeft = render();
  EXPECT_GT(nearLeft.left, 0.05f);
  // Hard panning is judged by ratio: the far side may hold at most 2% of the near side's level.
  EXPECT_LT(nearLeft.right, nearLeft.left * 0.02f);
  stopAll();

  p.setSense(board::WallLeft, 0);
  board.player2().setSense(board::FarWallRight, 1);
  EXPECT_EQ(cues::updateWallCue(context, 24, board::FarWallRight, 2), audio::Ok);
  EXPECT_FLOAT_EQ(frequency(24), rateOf(24));
  const Level farRight = render();
  EXPECT_LT(farRight.left, farRight.right * 0.02f);
  // The near wall is heard on the left and the far one on the right, so each is measured on its
  // own side.
  EXPECT_NEAR(farRight.right / nearLeft.left, 0.5, 0.05);  // 0.25 against 0.5
}

TEST_F(CueTest, WallCueLeavesAPlayingSoundAloneAndCutsItWhenTheWallGoes) {
  board.player1().setSense(board::WallLeft, 1);
  cues::updateWallCue(context, 10, board::WallLeft, 1);
  ASSERT_EQ(channels[10].setVolume(0), audio::Ok);  // a restart would bring the volume back
  cues::updateWallCue(context, 10, board::WallLeft, 1);
  EXPECT_LT(render().left, 1e-4f);
  EXPECT_TRUE(playing(10));

  board.player1().setSense(board::WallLeft, 0);
  cues::updateWallCue(context, 10, board::WallLeft, 1);
  EXPECT_FALSE(playing(10));
}

// Up raises the pitch by one nudge and down lowers it by one. The second update of the same wall
// must leave the first nudge as it is, not add another.
TEST_F(CueTest, WallCueNudgesPitchOnceFromTheFreshChannel) {
  board::Player& p = board.player1();
  p.setSense(board::FarWallUp, 1);
  p.setSense(board::WallDown, 1);
  cues::updateWallCue(context, 15, board::FarWallUp, 1);
  cues::updateWallCue(context, 13, board::WallDown, 1);
  EXPECT_FLOAT_EQ(frequency(15), cues::nudgePitch(rateOf(15), 1));
  EXPECT_FLOAT_EQ(frequency(13), cues::nudgePitch(rateOf(13), -1));
  cues::updateWallCue(context, 15, board::FarWallUp, 1);
  EXPECT_FLOAT_EQ(frequency(15), cues::nudgePitch(rateOf(15), 1));
}

TEST_F(CueTest, CornerCueRestartsOnlyWhenTheCombinationChanges) {
  board::Player& p = board.player1();
  p.setSense(board::WallDownLeft, 1);
  p.setSense(board::WallUpLeft, 1);
  // The last argument is the combination the previous call returned. Down-left with up-left is the
  // first pair after none and the four singles, so it is number 5 and plays slot 31 + 5 = 36.
  EXPECT_EQ(cues::updateCornerCue(context, 31, 1, 0), 5);
  EXPECT_FLOAT_EQ(frequency(31), rateOf(31 + 5));
  // No slot has this rate, since they start at 20000 Hz.
  ASSERT_EQ(channels[31].setFrequency(12345), audio::Ok);  // a mark that a restart would wipe
  EXPECT_EQ(cues::updateCornerCue(context, 31, 1, 5), 5);
  EXPECT_FLOAT_EQ(frequency(31), 12345);
  const Level left = render();
  EXPECT_LT(left.right, left.left * 0.02f);

  p.setSense(board::WallDownLeft, 0);
  p.setSense(board::WallUpLeft, 0);
  p.setSense(board::WallDownRight, 1);
  p.setSense(board::WallUpRight, 1);
  // The right-hand pair is the last of the six pairs, 5 to 10, so the sound moves to slot 41.
  EXPECT_EQ(cues::updateCornerCue(context, 31, 1, 5), 10);
  EXPECT_FLOAT_EQ(frequency(31), rateOf(31 + 10));
  // This block may still carry the change from left to right, so the next one is measured.
  render();
  const Level right = render();
  EXPECT_LT(right.left, right.right * 0.02f);
}

TEST_F(CueTest, CornerCueOfPlayer2PlaysItsOwnSoundsAndRestartsAfterTheEnd) {
  board.player2().setSense(board::WallDownRight, 1);
  // Player 2's sounds start at slot 47, after the 16 combinations of player 1 in slots 31 to 46.
  // Down-right alone is the third single, hence slot 50.
  EXPECT_EQ(cues::updateCornerCue(context, 32, 2, 0), 3);
  EXPECT_FLOAT_EQ(frequency(32), rateOf(47 + 3));
  ASSERT_EQ(channels[32].stop(), audio::Ok);
  // Same combination, but its sound is over: started again.
  EXPECT_EQ(cues::updateCornerCue(context, 32, 2, 3), 3);
  EXPECT_TRUE(playing(32));
}

// The volumes expected here fit 1 - distance / 10, with silence beyond: 0.9 at 1 cell, 0.5 at 5,
// nothing at 11. The goal stays put, so its pan is the same in each render and the ratios compare
// volume alone.
TEST_F(CueTest, BeaconFollowsTheNearestCountingPlayer) {
  board.goal().setPosition(10, 14);
  board::Player& p1 = board.player1();
  board::Player& p2 = board.player2();
  auto beaconAt = [&](int reached1, int reached2) {
    EXPECT_EQ(cues::updateGoalBeacon(context, 2, reached1, reached2), audio::Ok);
    render();  // let the volume settle
    return render().left;
  };
  EXPECT_LT(beaconAt(0, 0), 1e-4f);  // nobody in play
  EXPECT_FLOAT_EQ(frequency(2), cues::pitchForRow(rateOf(2), 10));

  p1.setInPlay(1);
  p1.setPosition(10, 3);  // 11 cells
  EXPECT_LT(beaconAt(0, 0), 1e-4f);
  p1.setPosition(10, 9);  // 5 cells: 0.5
  const float half = beaconAt(0, 0);
  EXPECT_GT(half, 0.01f);
  p2.setInPlay(1);
  p2.setPosition(11, 15);  // diagonal neighbour: distance 1, 0.9
  // Player 2 is now the nearer one: 0.9 / 0.5 = 1.8.
  EXPECT_NEAR(beaconAt(0, 0) / half, 1.8, 0.1);
  EXPECT_NEAR(beaconAt(0, 1) / half, 1.0, 0.05);  // player 2 has reached it: player 1 counts
  EXPECT_FLOAT_EQ(frequency(2), cues::pitchForRow(rateOf(2), 10));  // never accumulates
}

TEST_F(CueTest, StepAtTheLeftEdgeAndBumpsByDirection) {
  board.player1().setPosition(3, 0);
  EXPECT_EQ(cues::playStepCue(context, 5, 1), audio::Ok);
  EXPECT_FLOAT_EQ(frequency(5), cues::pitchForRow(rateOf(5), 3));
  const Level step = render();
  EXPECT_LT(step.right, step.left * 0.02f);
  stopAll();

  EXPECT_EQ(cues::playBumpCue(context, 7, cues::CueUp), audio::Ok);
  EXPECT_FLOAT_EQ(frequency(7), cues::nudgePitch(rateOf(7), 1));
  EXPECT_EQ(cues::playBumpCue(context, 9, cues::CueDown), audio::Ok);
  EXPECT_FLOAT_EQ(frequency(9), cues::nudgePitch(rateOf(9), -1));
  stopAll();
  EXPECT_EQ(cues::playBumpCue(context, 8, cues::CueRight), audio::Ok);
  EXPECT_FLOAT_EQ(frequency(8), rateOf(8));
  const Level bump = render();
  EXPECT_LT(bump.left, bump.right * 0.02f);
}

// Every cue that pans, each toward a side, with one-ear play: both channels of the mix are the
// same to the sample; without it they are not.
TEST_F(CueTest, OneEarPlayHearsEveryPannedCueTheSameOnBothSides) {
  // Each cue has a channel of its own, so none replaces another and all five sound in the same
  // mix.
  auto playSidedCues = [&] {
    board::Player& p = board.player1();
    p.setInPlay(1);
    p.setPosition(5, 0);
    cues::playStepCue(context, 5, 1);
    cues::playBumpCue(context, 7, cues::CueLeft);
    p.setSense(board::WallRight, 1);
    cues::updateWallCue(context, 12, board::WallRight, 1);
    p.setSense(board::WallUpLeft, 1);
    cues::updateCornerCue(context, 31, 1, 0);
    board.goal().setPosition(5, 3);
    cues::updateGoalBeacon(context, 2, 0, 0);
    std::vector<float> mix(2 * 4800);
    EXPECT_EQ(system.renderLoopback(mix.data(), 4800), audio::Ok);
    return mix;
  };
  // Counts the frames whose two samples are not exactly equal, with no tolerance.
  auto sidesDiffer = [](const std::vector<float>& mix) {
    int differing = 0;
    for (size_t i = 0; i < mix.size(); i += 2) differing += mix[i] != mix[i + 1] ? 1 : 0;
    return differing;
  };
  const std::vector<float> stereo = playSidedCues();
  EXPECT_GT(sidesDiffer(stereo), 1000);
  stopAll();
  // Set while everything is stopped, so that all the cues start again under the new setting.
  context.mix.mono = true;
  const std::vector<float> mono = playSidedCues();
  EXPECT_EQ(sidesDiffer(mono), 0);
  // Two neighbouring frames are added because a single sample could fall on a zero crossing.
  EXPECT_GT(std::fabs(mono[2 * 2000]) + std::fabs(mono[2 * 2001]), 0.0f);  // not silence
}

TEST_F(CueTest, VolumesScaleEveryCueAndTheTimerOnItsOwn) {
  board::Player& p = board.player1();
  p.setSense(board::WallLeft, 1);
  // Returns the level of timer and wall together, then of the wall alone once the timer's channel
  // is stopped. It ends with all channels stopped, so each call starts both sounds under the gains
  // then in force.
  auto levels = [&] {
    cues::startSound(context, 0, 0);  // the timer, as the game starts it
    cues::updateWallCue(context, 10, board::WallLeft, 1);
    render();
    const float both = render().left;
    EXPECT_EQ(channels[0].stop(), audio::Ok);
    render();
    const float wall = render().left;
    stopAll();
    return std::pair<float, float>{both, wall};
  };
  const auto [plainBoth, plainWall] = levels();
  context.mix.gameGain = 2.0f;  // +6 dB, above the sounds as recorded
  const auto [louderBoth, louderWall] = levels();
  EXPECT_NEAR(louderWall / plainWall, 2.0, 0.05);
  EXPECT_NEAR(louderBoth / plainBoth, 2.0, 0.05);
  context.mix.gameGain = 1.0f;
  context.mix.timerGain = 0.0f;  // the timer alone silenced
  const auto [quietTimerBoth, quietTimerWall] = levels();
  EXPECT_NEAR(quietTimerWall / plainWall, 1.0, 0.02);
  // With the timer at zero gain, the two sounds together must measure the same as the plain wall
  // alone, so the comparison is with plainWall and not plainBoth.
  EXPECT_NEAR(quietTimerBoth / plainWall, 1.0, 0.02);
}

TEST_F(CueTest, AMixChangeReachesTheSoundsAlreadyPlaying) {
  board.player2().setSense(board::FarWallUp, 1);
  cues::updateWallCue(context, 23, board::FarWallUp, 2);
  cues::updateCornerCue(context, 32, 2, 0);
  ASSERT_EQ(channels[32].setVolume(0), audio::Ok);  // only the far wall is heard at first
  render();
  const float before = render().left;
  context.mix.gameGain = 0.5f;
  EXPECT_EQ(cues::applyMixToChannels(context), audio::Ok);
  // Applying the mix sets channel volumes again, which can undo the mute above, so it is repeated
  // before measuring.
  ASSERT_EQ(channels[32].setVolume(0), audio::Ok);
  render();
  EXPECT_NEAR(render().left / before, 0.5, 0.03);
  EXPECT_TRUE(playing(23));  // set again, not restarted
}

}  // namespace
