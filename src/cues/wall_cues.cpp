#include "cues/wall_cues.h"

#include "board/sensing.h"
#include "cues/spatial.h"

namespace cues {

namespace {

constexpr int DirectionsPerRing = 4;  // senses 0..3 are near walls, 4..7 the far ones

// The diagonal walls of each combination, as CornerWall bits. Singles, pairs and triples are
// numbered in the order the game's sound lists were authored for, which is not the order of
// the flags: this is the one place that order is written.
constexpr int WallsOfCombination[CornerCombinations] = {
    0,                                                                // none
    CornerDownLeft,                                                   // 1
    CornerUpLeft,                                                     // 2
    CornerDownRight,                                                  // 3
    CornerUpRight,                                                    // 4
    CornerDownLeft | CornerUpLeft,                                    // 5
    CornerDownLeft | CornerDownRight,                                 // 6
    CornerDownLeft | CornerUpRight,                                   // 7
    CornerUpLeft | CornerDownRight,                                   // 8
    CornerUpLeft | CornerUpRight,                                     // 9
    CornerDownRight | CornerUpRight,                                  // 10
    CornerDownLeft | CornerUpLeft | CornerUpRight,                    // 11: all but down-right
    CornerDownLeft | CornerUpLeft | CornerDownRight,                  // 12: all but up-right
    CornerUpLeft | CornerDownRight | CornerUpRight,                   // 13: all but down-left
    CornerDownLeft | CornerDownRight | CornerUpRight,                 // 14: all but up-left
    CornerDownLeft | CornerUpLeft | CornerDownRight | CornerUpRight,  // 15
};

struct PatternTable {
  int combination[CornerCombinations];
};

// The inverse of WallsOfCombination: the combination of each pattern of wall bits.
constexpr PatternTable invertWalls() {
  PatternTable table{};
  for (int c = 0; c < CornerCombinations; ++c) table.combination[WallsOfCombination[c]] = c;
  return table;
}

constexpr PatternTable CombinationOfPattern = invertWalls();

constexpr int LeftWalls = CornerDownLeft | CornerUpLeft;
constexpr int RightWalls = CornerDownRight | CornerUpRight;

// Hard left or right when every diagonal wall stands on that side, centred otherwise.
float cornerPan(int walls) {
  if (walls != 0 && (walls & ~LeftWalls) == 0) return -1.0f;
  if (walls != 0 && (walls & ~RightWalls) == 0) return 1.0f;
  return 0.0f;
}

}  // namespace

CornerCombination cornerCombination(int downLeft, int upLeft, int downRight, int upRight) {
  const int walls = (downLeft == 1 ? CornerDownLeft : 0) | (upLeft == 1 ? CornerUpLeft : 0) |
                    (downRight == 1 ? CornerDownRight : 0) | (upRight == 1 ? CornerUpRight : 0);
  return {CombinationOfPattern.combination[walls], cornerPan(walls)};
}

float wallVolume(int sense) { return sense < DirectionsPerRing ? NearWallVolume : FarWallVolume; }

int cornerWalls(int combination) {
  return combination >= 0 && combination < CornerCombinations ? WallsOfCombination[combination] : 0;
}

// As the move cues: the result of the last channel call is the cue's, and isPlaying,
// getFrequency and stop always succeed.
int updateWallCue(CueContext& context, int channelSlot, int sense, int player) {
  audio::Channel& channel = context.channels[channelSlot];
  bool playing = false;
  (void)channel.isPlaying(playing);
  const bool wanted = context.board.player(player).sense(sense) == 1;
  int checked = audio::Ok;
  if (!wanted) {
    (void)channel.stop();
  } else if (!playing) {
    startSound(context, channelSlot, channelSlot);
    audio::Channel& started = context.channels[channelSlot];
    setCueVolume(context, channelSlot, wallVolume(sense));
    // Senses 0..3 and 4..7 are each left, up, right, down. An up or down wall is nudged once
    // from what the fresh channel reports, so repeats never accumulate.
    float frequency = 0;
    (void)started.getFrequency(frequency);
    checked = aimToward(context, started, static_cast<CueDirection>(sense % DirectionsPerRing),
                        frequency);
  }
  (void)context.system.update();
  return checked;
}

int updateCornerCue(CueContext& context, int channelSlot, int player, int lastCombination) {
  const board::Player& p = context.board.player(player);
  const CornerCombination corner =
      cornerCombination(p.sense(board::WallDownLeft), p.sense(board::WallUpLeft),
                        p.sense(board::WallDownRight), p.sense(board::WallUpRight));
  audio::Channel& channel = context.channels[channelSlot];
  bool playing = false;
  (void)channel.isPlaying(playing);
  // Set before any restart: a sound started below plays at the new-channel volume until the
  // next call.
  setCueVolume(context, channelSlot, CornerVolume);
  if (playing && corner.combination == lastCombination) {
    (void)context.system.update();
    return lastCombination;
  }
  if (playing) (void)channel.stop();
  const int soundSlot =
      channelSlot + corner.combination + (player == 1 ? 0 : Player2CornerSoundOffset);
  startSound(context, soundSlot, channelSlot);
  setCuePan(context, context.channels[channelSlot], corner.pan);
  (void)context.system.update();
  return corner.combination;
}

}  // namespace cues
