// The game: one run of the program, from the start of the audio system through the level
// loop to its shut-down, with the load-error messages and the engine version check.
#pragma once

#include <cstdint>
#include <string>

#include "audio/audio.h"
#include "board/board.h"
#include "console/console.h"
#include "cues/cue_context.h"
#include "game/announcer.h"
#include "game/clock.h"
#include "game/endless_run.h"
#include "game/game_options.h"
#include "game/level_attempt.h"
#include "game/progress.h"
#include "game/step_trace.h"
#include "game/volume_levels.h"
#include "levels/load_status.h"
#include "sound/channel_table.h"
#include "sound/sound_bank.h"

namespace game {

constexpr std::uint32_t RequiredEngineVersion = 0x40622;  // compared unsigned
constexpr int EngineChannelCount = 32;

struct Game {
  audio::System engineSystem;
  board::Board board;
  sound::SoundBank soundBank;
  ChannelTable channels;  // every slot empty at start
  console::Keyboard keyboard;
  Clock clock;
  levels::LoadStatus loadStatus = levels::LoadOk;
  bool introPlayed = false;
  bool finished = false;
  int levelsWonInARow = 0;  // since the run's first level or its last loss
  LevelAttempt attempt;     // the level being played
  StepTrace trace;
  GameOptions options;
  Announcer announcer;  // prints, and with --parole says, every status line
  EndlessRun endless;
  ProgressStore progress;   // records nothing until given a folder
  VolumeLevels volumes;     // as the player set them
  cues::MixSettings mix;    // what the volumes and one-ear play make of every cue
  VolumeStore volumeStore;  // keeps nothing until given a folder
  // The volumes the last game kept that this one plays (the command line gave none): told at
  // the start when not 0 dB.
  bool gameVolumeKept = false;
  bool timerVolumeKept = false;
  // The endless run's seed was not given (drawn, or the last run's continued): said at the
  // start and printed again at the end, so that the run can be played again.
  bool seedToTell = false;
  int audioError = audio::Ok;  // the first audio error; the game ends once it is set

  bool audioFailed() const { return audioError != audio::Ok; }

  cues::CueContext cueContext() { return {engineSystem, board, soundBank, channels, mix}; }
};

// Whether an audio system of this version can run the game.
bool engineVersionAccepted(std::uint32_t version);

// The message of a load status 2..5 as printed (no line break) and as said; any code but 2, 3, 4
// gives the message of 5.
struct LoadErrorLine {
  std::string printed;
  std::string spoken;
};
LoadErrorLine loadErrorLine(levels::LoadStatus status);

// Prints (and says) the message of a load status 2..5 (no line break); any code but 2, 3, 4
// gives the message of 5.
void reportLoadError(Announcer& announcer, levels::LoadStatus status);

// The congratulation for winning the pack's last level after `levelsWon` levels in a row
// (1 or more), as one line between blank lines.
void sayEnding(Announcer& announcer, int levelsWon);

// Runs the whole game in the level tree of game.options; returns the exit status of an orderly end.
int runGame(Game& game);

}  // namespace game
