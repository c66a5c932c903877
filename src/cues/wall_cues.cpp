#include "cues/wall_cues.h"

#include "board/sensing.h"
#include "cues/spatial.h"

namespace cues {

namespace {

constexpr int DirectionsPerRing = 4;  // senses 0..3 are near walls, 4..7 the far ones

// Combination of each flag pattern, indexed by downLeft | upLeft << 1 | downRight << 2 |
// upRight << 3. Singles, pairs and triples are numbered in the order the game's sound lists
// were authored for, which is not the order of the flags.
constexpr int CombinationOfPattern[16] = {
    0,   // none
    1,   // down-left
    2,   // up-left
    5,   // down-left, up-left
    3,   // down-right
    6,   // down-left, down-right
    8,   // up-left, down-right
    12,  // down-left, up-left, down-right
    4,   // up-right
    7,   // down-left, up-right
    9,   // up-left, up-right
    11,  // down-left, up-left, up-right
    10,  // down-right, up-right
    14,  // down-left, down-right, up-right
    13,  // up-left, down-right, up-right
    15,  // all four
};

float cornerPan(int combination) {
  switch (combination) {
    case 1:
    case 2:
    case 5:
      return -1.0f;
    case 3:
    case 4:
    case 10:
      return 1.0f;
    default:
      return 0.0f;
  }
}

}  // namespace

CornerCombination cornerCombination(int downLeft, int upLeft, int downRight, int upRight) {
  const int pattern = (downLeft == 1 ? 1 : 0) | (upLeft == 1 ? 2 : 0) | (downRight == 1 ? 4 : 0) |
                      (upRight == 1 ? 8 : 0);
  const int combination = CombinationOfPattern[pattern];
  return {combination, cornerPan(combination)};
}

int updateWallCue(CueContext& context, int channelSlot, int sense, int player) {
  audio::Channel& channel = context.channels[channelSlot];
  bool playing = false;
  channel.isPlaying(playing);
  const bool wanted = context.board.player(player).sense(sense) == 1;
  int checked = audio::Ok;
  if (!wanted) {
    channel.stop();
  } else if (!playing) {
    startSound(context, channelSlot, channelSlot);
    audio::Channel& started = context.channels[channelSlot];
    started.setVolume(sense < DirectionsPerRing ? NearWallVolume : FarWallVolume);
    // Senses 0..3 and 4..7 are each left, up, right, down. An up or down wall is nudged once
    // from what the fresh channel reports, so repeats never accumulate.
    float frequency = 0;
    started.getFrequency(frequency);
    checked = aimToward(started, static_cast<CueDirection>(sense % DirectionsPerRing), frequency);
  }
  context.system.update();
  return checked;
}

int updateCornerCue(CueContext& context, int channelSlot, int player, int lastCombination) {
  const board::Player& p = context.board.player(player);
  const CornerCombination corner =
      cornerCombination(p.sense(board::WallDownLeft), p.sense(board::WallUpLeft),
                        p.sense(board::WallDownRight), p.sense(board::WallUpRight));
  audio::Channel& channel = context.channels[channelSlot];
  bool playing = false;
  channel.isPlaying(playing);
  // Set before any restart: a sound started below plays at the new-channel volume until the
  // next call.
  channel.setVolume(CornerVolume);
  if (playing && corner.combination == lastCombination) {
    context.system.update();
    return lastCombination;
  }
  if (playing) channel.stop();
  const int soundSlot =
      channelSlot + corner.combination + (player == 1 ? 0 : Player2CornerSoundOffset);
  startSound(context, soundSlot, channelSlot);
  context.channels[channelSlot].setPan(corner.pan);
  context.system.update();
  return corner.combination;
}

}  // namespace cues
