// The gallery of sounds (dedale --ecouter): every cue a player can meet, one after another,
// each with its name, played by the game's own cues from the sounds the game would play. The
// list is data; the player loop is at the edge.
#pragma once

#include <string>
#include <vector>

#include "audio/audio.h"
#include "board/board.h"
#include "cues/cue_context.h"

namespace game {

struct Game;

enum class GalleryCue {
  Step,          // detail: index into GallerySteps
  Bump,          // detail: cues::CueDirection
  Wall,          // detail: sense 0..7
  Corner,        // detail: corner combination 0..15
  Goal,          // the player's arrival
  Collision,     // the players bump into each other; detail: the mover's direction
  Beacon,        // detail: the player's distance to the goal, in cells
  TimerCalm,     // the first seconds of the level's timer
  TimerHurried,  // its last seconds
  Slot,          // detail: a sound slot played as the game plays it, centred, as it is
};

struct GalleryEntry {
  GalleryCue cue;
  int player;  // 1 or 2: whose sounds; 1 for the sounds both share (the beacon nears player 1)
  int detail;
  std::string name;  // printed before it plays
};

struct GalleryCell {
  int row;
  int column;
};

// Where the gallery's footsteps are heard: the four corners of the board and its middle.
constexpr int GalleryStepCount = 5;
extern const GalleryCell GallerySteps[GalleryStepCount];

// The goal of the beacon's entries, the middle of the board.
constexpr GalleryCell GalleryGoal = {cues::BoardCentre, cues::BoardCentre};
constexpr int BeaconFarCells = 9;  // the farthest cell at which the beacon is heard
constexpr int BeaconNearCells = 1;

constexpr double TimerCalmSeconds = 6;

// Every entry, player 1's then player 2's, then those of both.
std::vector<GalleryEntry> galleryEntries();

// "3/75 : Joueur 1 : pas au milieu".
std::string galleryLine(int index, int count, const GalleryEntry& entry);

// The two parts of the level's timer that the gallery plays, made from its file.
struct TimerClips {
  audio::Sound calm;
  audio::Sound hurried;
};

// Makes the clips from the timer sound's file at `path`; returns the first failing result.
int makeTimerClips(audio::System& system, const std::string& path, TimerClips& clips);

// Stops every channel, sets `scratch` as the entry needs it (the player's cell, its senses,
// the goal) and plays the entry through the cue that plays it in the game. `context` must
// read its board from `scratch`. Returns the cue's result.
int playGalleryEntry(cues::CueContext& context, board::Board& scratch, const GalleryEntry& entry,
                     const TimerClips& clips);

// Keeps the entry sounding as play keeps its cue while its state lasts: a wall, a corner
// chord and the beacon start again when their sound ends, the pause loops; the other entries
// play once. Call it between keys with the board playGalleryEntry set.
int keepGalleryEntry(cues::CueContext& context, const GalleryEntry& entry);

// The gallery in place of the levels: the sounds of the level tree the game would play, then
// the player's keys until Esc or the end of the input; the volume keys of play work too. An audio
// error is kept in the game.
void runGallery(Game& game);

}  // namespace game
