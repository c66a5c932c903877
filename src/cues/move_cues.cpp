#include "cues/move_cues.h"

namespace cues {

// directionOf() casts between the two enums without a table, so renumbering just one of them must
// stop the build here.
static_assert(CueLeft == static_cast<int>(board::Direction::Left) &&
                  CueUp == static_cast<int>(board::Direction::Up) &&
                  CueRight == static_cast<int>(board::Direction::Right) &&
                  CueDown == static_cast<int>(board::Direction::Down),
              "a cue's direction is numbered as the board's");

CueDirection directionOf(board::MoveCommand command) {
  return static_cast<CueDirection>(board::directionOf(command));
}

// A cue reports the result of its last channel call, as the game checks it; the calls before
// it act on the same channel, and a pass's update() is checked by the level's own loop.
int playStepCue(CueContext& context, int channelSlot, int player) {
  (void)context.channels[channelSlot].stop();
  startSound(context, channelSlot, channelSlot);
  const board::Player& p = context.board.player(player);
  audio::Channel& channel = context.channels[channelSlot];
  (void)channel.setFrequency(pitchForRow(context.bank.defaultFrequency(channelSlot), p.row()));
  const int checked = setCuePan(context, channel, panForColumn(p.column()));
  (void)context.system.update();
  return checked;
}

int playBumpCue(CueContext& context, int channelSlot, CueDirection direction) {
  (void)context.channels[channelSlot].stop();
  startSound(context, channelSlot, channelSlot);
  audio::Channel& channel = context.channels[channelSlot];
  const float frequency = context.bank.defaultFrequency(channelSlot);
  // A fresh channel is centred, as one-ear play wants it: the pitch alone tells the side.
  const int checked = context.mix.mono && direction == CueRight
                          ? channel.setFrequency(frequency * MonoRightBumpPitchRatio)
                          : aimToward(context, channel, direction, frequency);
  (void)context.system.update();
  return checked;
}

int updateGoalBeacon(CueContext& context, int channelSlot, int player1Reached, int player2Reached) {
  audio::Channel& channel = context.channels[channelSlot];
  bool playing = false;
  (void)channel.isPlaying(playing);  // always Ok: the answer is in `playing`
  if (!playing) startSound(context, channelSlot, channelSlot);

  const board::Goal& goal = context.board.goal();
  const board::Player& p1 = context.board.player1();
  const board::Player& p2 = context.board.player2();
  // Stays in force when neither player is both in play and short of the goal. With distances 7 and
  // 4 the beacon uses 4; once the nearer player has arrived, it uses 7.
  int nearestDistance = NoPlayerDistance;
  if (p1.inPlay() == 1 && player1Reached == 0) {
    nearestDistance = p1.distanceTo(goal.row(), goal.column());
  }
  if (p2.inPlay() == 1 && player2Reached == 0) {
    const int distance = p2.distanceTo(goal.row(), goal.column());
    if (distance < nearestDistance) nearestDistance = distance;
  }

  audio::Channel& beacon = context.channels[channelSlot];
  setCueVolume(context, channelSlot, beaconVolume(nearestDistance));
  (void)beacon.setFrequency(pitchForRow(context.bank.defaultFrequency(channelSlot), goal.row()));
  const int checked = setCuePan(context, beacon, panForColumn(goal.column()));
  (void)context.system.update();
  return checked;
}

}  // namespace cues
