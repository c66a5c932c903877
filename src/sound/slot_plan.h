// The fixed role of every sound slot (its line in the sound list) and the channel slot each
// one is played on.
#pragma once

namespace slots {

// Sound slots.
constexpr int TimerSound = 0;
constexpr int IdleReminderSound = 1;
constexpr int GoalBeaconSound = 2;
constexpr int IntroSound = 3;
constexpr int LostSound = 4;
constexpr int Player1StepSound = 5;
constexpr int Player2StepSound = 6;
constexpr int Player1BumpSound = 7;
constexpr int Player2BumpSound = 8;
constexpr int PlayersCollideSound = 9;
constexpr int Player1WallSounds = 10;  // + sense 0..7
constexpr int Player2WallSounds = 18;  // + sense 0..7
constexpr int UnusedSound = 26;        // loaded, never played
constexpr int Player1GoalSound = 27;
constexpr int Player2GoalSound = 28;
constexpr int QuitPromptSound = 29;
constexpr int PauseSound = 30;
constexpr int Player1CornerSounds = 31;  // + corner combination 0..15
constexpr int Player2CornerSounds = 47;  // + corner combination 0..15
constexpr int LastPlayedSound = 62;

constexpr int SoundBankCapacity = 65;  // slots 0..64; 63 and 64 are never played
constexpr int LevelOverrideRows = 50;  // a level folder may replace slots 0..49
constexpr int MinimumSoundCount = 63;  // fewest sounds a level needs
constexpr int ReleasedSoundRows = 32;  // shut-down releases slots 0..31 one by one

// Channel slots. Every sound above is played on the channel slot of its own number, but the
// corner sounds, which share one channel per player.
constexpr int ChannelTableSize = 33;
constexpr int Player1CornerChannel = 31;
constexpr int Player2CornerChannel = 32;
constexpr int SweptChannels = 32;  // stop and pause sweeps cover slots 0..31, never 32

}  // namespace slots
