/*
 * Lets a player hear the game's cues one by one, from a list walked with the arrow keys. An entry
 * pairs a translated name with a kind of cue and a number, `detail`, whose meaning depends on the
 * kind. No level is played: a scratch board is set so that the cue functions of play find the
 * position or walls they work from. Each pass of runGallery names a newly chosen entry, plays it
 * when speech is quiet, then keeps the repeating cues sounding. playGalleryEntry has to come
 * before keepGalleryEntry, which works from the board as the former left it.
 */
#include "game/gallery.h"

#include <algorithm>
#include <cstdio>

#include "audio/decode/sound_file.h"
#include "board/sensing.h"
#include "console/console.h"
#include "cues/move_cues.h"
#include "cues/wall_cues.h"
#include "game/check_result.h"
#include "game/game.h"
#include "game/keys.h"
#include "game/pass_wait.h"
#include "i18n/translation.h"
#include "pack/timer_sound.h"
#include "sound/slot_plan.h"
#include "text/printable.h"

namespace game {

// Row, then column. The index is the `detail` of a Step entry and also picks its text in
// StepNames, so both lists must keep the same order: top left, top right, middle, bottom left,
// bottom right.
const GalleryCell GallerySteps[GalleryStepCount] = {{0, 0},
                                                    {0, board::BoardSize - 1},
                                                    {cues::BoardCentre, cues::BoardCentre},
                                                    {board::BoardSize - 1, 0},
                                                    {board::BoardSize - 1, board::BoardSize - 1}};

namespace {

constexpr int Players = 2;
constexpr int Directions = 4;
constexpr int WallSenses = 8;
// In bytes, the closing zero included: snprintf cuts a longer text at 199. A name goes through two
// buffers of this size, the second time with its place in the list in front, so a long translation
// has to leave room for that.
constexpr int LineCapacity = 200;

// Whole texts; %d is the player.
constexpr const char* StepNames[GalleryStepCount] = {
    i18n::trLater("Joueur %d : pas en haut à gauche"),
    i18n::trLater("Joueur %d : pas en haut à droite"), i18n::trLater("Joueur %d : pas au milieu"),
    i18n::trLater("Joueur %d : pas en bas à gauche"),
    i18n::trLater("Joueur %d : pas en bas à droite")};
// The index is cast to cues::CueDirection when the bump is played, so these texts must stand in
// the order of that enum's values.
constexpr const char* BumpNames[Directions] = {i18n::trLater("Joueur %d : choc vers la gauche"),
                                               i18n::trLater("Joueur %d : choc vers le haut"),
                                               i18n::trLater("Joueur %d : choc vers la droite"),
                                               i18n::trLater("Joueur %d : choc vers le bas")};
// By wall sense: 0..3 are the near walls, 4..7 the far ones, each four in the order left, up,
// right, down.
constexpr const char* WallNames[WallSenses] = {i18n::trLater("Joueur %d : mur à gauche"),
                                               i18n::trLater("Joueur %d : mur en haut"),
                                               i18n::trLater("Joueur %d : mur à droite"),
                                               i18n::trLater("Joueur %d : mur en bas"),
                                               i18n::trLater("Joueur %d : mur à deux pas à gauche"),
                                               i18n::trLater("Joueur %d : mur à deux pas en haut"),
                                               i18n::trLater("Joueur %d : mur à deux pas à droite"),
                                               i18n::trLater("Joueur %d : mur à deux pas en bas")};
// By the diagonal walls' bits (cues::CornerWall).
constexpr const char* CornerNames[cues::CornerCombinations] = {
    i18n::trLater("Joueur %d : coins sans mur"),
    i18n::trLater("Joueur %d : coin, mur en bas à gauche"),
    i18n::trLater("Joueur %d : coin, mur en haut à gauche"),
    i18n::trLater("Joueur %d : coins, murs en haut à gauche et en bas à gauche"),
    i18n::trLater("Joueur %d : coin, mur en bas à droite"),
    i18n::trLater("Joueur %d : coins, murs en bas à gauche et en bas à droite"),
    i18n::trLater("Joueur %d : coins, murs en haut à gauche et en bas à droite"),
    i18n::trLater("Joueur %d : coins, murs en haut à gauche, en bas à gauche et en bas à droite"),
    i18n::trLater("Joueur %d : coin, mur en haut à droite"),
    i18n::trLater("Joueur %d : coins, murs en haut à droite et en bas à gauche"),
    i18n::trLater("Joueur %d : coins, murs en haut à gauche et en haut à droite"),
    i18n::trLater("Joueur %d : coins, murs en haut à gauche, en haut à droite et en bas à gauche"),
    i18n::trLater("Joueur %d : coins, murs en haut à droite et en bas à droite"),
    i18n::trLater("Joueur %d : coins, murs en haut à droite, en bas à gauche et en bas à droite"),
    i18n::trLater("Joueur %d : coins, murs en haut à gauche, en haut à droite et en bas à droite"),
    i18n::trLater(
        "Joueur %d : coins, murs en haut à gauche, en haut à droite, en bas à gauche et en bas à "
        "droite"),
};
constexpr const char* GoalName = i18n::trLater("Joueur %d : arrivée");

constexpr const char* GalleryHelp = i18n::trLater(
    "Écoute des sons : flèche droite le suivant, flèche gauche le précédent, Entrée de "
    "nouveau, Échap pour finir.");
constexpr const char* GalleryEnd = i18n::trLater("Fin de l'écoute des sons.");
constexpr const char* LastEntry =
    i18n::trLater("C'est le dernier son ; flèche gauche pour le précédent, Échap pour finir.");
constexpr const char* FirstEntry =
    i18n::trLater("C'est le premier son ; flèche droite pour le suivant.");
constexpr const char* LineFormat = "%d/%d : %s";
constexpr const char* TimerUnreadNote = i18n::trLater(
    "Attention : le son de la minuterie %s ne peut pas être lu (%s) ; ses exemples restent "
    "muets.");

// Each translation of `format` must keep exactly one %d, as the player's number is the only
// argument passed.
std::string named(const char* format, int player) {
  char text[LineCapacity];
  std::snprintf(text, sizeof text, i18n::tr(format), player);
  return text;
}

int stepSlot(int player) { return player == 1 ? slots::Player1StepSound : slots::Player2StepSound; }
int bumpSlot(int player) { return player == 1 ? slots::Player1BumpSound : slots::Player2BumpSound; }
int wallSlot(int player) {
  return player == 1 ? slots::Player1WallSounds : slots::Player2WallSounds;
}
int cornerChannel(int player) {
  return player == 1 ? slots::Player1CornerChannel : slots::Player2CornerChannel;
}
int goalSlot(int player) { return player == 1 ? slots::Player1GoalSound : slots::Player2GoalSound; }

// A board with both players out of play, off every wall, at the middle.
void clearBoard(board::Board& scratch) {
  scratch.goal().setPosition(GalleryGoal.row, GalleryGoal.column);
  for (int player = 1; player <= Players; ++player) {
    board::Player& p = scratch.player(player);
    p.setInPlay(0);
    p.setPosition(GalleryGoal.row, GalleryGoal.column);
    for (int sense = 0; sense < board::SenseCount; ++sense) p.setSense(sense, 0);
  }
}

// The clips are not in the sound bank, so they start straight from their own handles, on the
// timer's channel. The volume is set only once that start has succeeded, and the first failure is
// what the caller gets.
int playClip(cues::CueContext& context, const audio::Sound& clip) {
  if (clip.empty()) return audio::Ok;  // a timer without a sound: nothing to hear
  const int result = context.system.playSound(clip, context.channels[slots::TimerSound]);
  if (result != audio::Ok) return result;
  return cues::setCueVolume(context, slots::TimerSound, 1.0f);
}

}  // namespace

// The order here is the order of listening. Each player gets 5 steps, 4 bumps, 8 walls, 16 corners
// and a goal, 34 entries; nine more follow, which makes 77. Those nine carry player 1 even where
// the sound belongs to nobody, because playGalleryEntry looks up a player on the board for each
// entry.
std::vector<GalleryEntry> galleryEntries() {
  std::vector<GalleryEntry> entries;
  for (int player = 1; player <= Players; ++player) {
    for (int i = 0; i < GalleryStepCount; ++i) {
      entries.push_back({GalleryCue::Step, player, i, named(StepNames[i], player)});
    }
    for (int d = 0; d < Directions; ++d) {
      entries.push_back({GalleryCue::Bump, player, d, named(BumpNames[d], player)});
    }
    for (int s = 0; s < WallSenses; ++s) {
      entries.push_back({GalleryCue::Wall, player, s, named(WallNames[s], player)});
    }
    for (int c = 0; c < cues::CornerCombinations; ++c) {
      // `detail` keeps the combination, which picks the sound, while CornerNames is ordered by
      // wall bits; cornerWalls leads from one to the other. The corners are therefore listed by
      // combination and not in the order of the names.
      entries.push_back(
          {GalleryCue::Corner, player, c, named(CornerNames[cues::cornerWalls(c)], player)});
    }
    entries.push_back({GalleryCue::Goal, player, 0, named(GoalName, player)});
  }
  // For a collision, `detail` is the direction handed to playBumpCue; for the two beacons below it
  // is the distance to the goal in cells.
  entries.push_back(
      {GalleryCue::Collision, 1, cues::CueRight, i18n::tr("Les deux joueurs se heurtent")});
  entries.push_back(
      {GalleryCue::Beacon, 1, BeaconFarCells, i18n::tr("Balise de l'arrivée, de loin")});
  entries.push_back(
      {GalleryCue::Beacon, 1, BeaconNearCells, i18n::tr("Balise de l'arrivée, de près")});
  entries.push_back({GalleryCue::TimerCalm, 1, 0, i18n::tr("Minuterie, au début du niveau")});
  entries.push_back(
      {GalleryCue::TimerHurried, 1, 0, i18n::tr("Minuterie, les 15 dernières secondes")});
  entries.push_back({GalleryCue::Slot, 1, slots::LostSound, i18n::tr("Perdu")});
  entries.push_back({GalleryCue::Slot, 1, slots::PauseSound, i18n::tr("Pause")});
  entries.push_back({GalleryCue::Slot, 1, slots::IdleReminderSound,
                     i18n::tr("Rappel, quand aucune touche ne vient")});
  entries.push_back(
      {GalleryCue::Slot, 1, slots::QuitPromptSound, i18n::tr("Question avant de quitter")});
  return entries;
}

// `index` counts from 0 and the player reads it from 1: index 0 of 77 gives "1/77 : " and the
// name.
std::string galleryLine(int index, int count, const GalleryEntry& entry) {
  char line[LineCapacity];
  std::snprintf(line, sizeof line, LineFormat, index + 1, count, entry.name.c_str());
  return line;
}

// Cuts both clips out of one decoded timer: the calm one from its start, the hurried one counted
// back from its end. A sound that cannot be decoded leaves both clips untouched, and a failure on
// the calm clip returns before the hurried one is tried.
int makeTimerClips(audio::System& system, const std::string& path, TimerClips& clips) {
  audio::DecodedSound timer;
  const int decoded = audio::decodeSoundFile(path, timer);
  if (decoded != audio::Ok) return decoded;
  // The smaller of the two counts keeps the ranges below inside the samples: a timer shorter than
  // a clip's length gives the whole sound, and then the two clips may overlap.
  const std::size_t calmFrames =
      std::min(timer.samples.size(), static_cast<std::size_t>(TimerCalmSeconds * timer.sampleRate));
  const std::size_t hurriedFrames =
      std::min(timer.samples.size(), static_cast<std::size_t>(pack::UrgentSeconds) *
                                         static_cast<std::size_t>(timer.sampleRate));
  const std::vector<float> calm(timer.samples.begin(), timer.samples.begin() + calmFrames);
  const std::vector<float> hurried(timer.samples.end() - hurriedFrames, timer.samples.end());
  const int made =
      system.createSoundFromSamples(calm, timer.sampleRate, audio::ModeLoopOff, clips.calm);
  if (made != audio::Ok) return made;
  return system.createSoundFromSamples(hurried, timer.sampleRate, audio::ModeLoopOff,
                                       clips.hurried);
}

namespace {

// The sound slot an entry plays; -1 for the timer's clips, which are the gallery's own.
int soundSlotOf(const GalleryEntry& entry) {
  switch (entry.cue) {
    case GalleryCue::Step:
      return stepSlot(entry.player);
    case GalleryCue::Bump:
      return bumpSlot(entry.player);
    case GalleryCue::Collision:
      return slots::PlayersCollideSound;
    case GalleryCue::Wall:
      return wallSlot(entry.player) + entry.detail;
    case GalleryCue::Corner:
      // Player 1's sixteen sounds start at its channel slot itself. For player 2 the offset
      // cancels the channel slot, so combination 5 gives slots::Player2CornerSounds + 5.
      return cornerChannel(entry.player) + entry.detail +
             (entry.player == 1 ? 0 : cues::Player2CornerSoundOffset);
    case GalleryCue::Beacon:
      return slots::GoalBeaconSound;
    case GalleryCue::Goal:
      return goalSlot(entry.player);
    case GalleryCue::Slot:
      return entry.detail;
    case GalleryCue::TimerCalm:
    case GalleryCue::TimerHurried:
      break;
  }
  return -1;
}

}  // namespace

int playGalleryEntry(cues::CueContext& context, board::Board& scratch, const GalleryEntry& entry,
                     const TimerClips& clips) {
  // Done before the early return below, so that an entry without a sound is silent instead of
  // leaving the previous one sounding.
  for (audio::Channel& channel : context.channels) (void)channel.stop();  // always Ok
  // A row that got no sound (its file missing, told at load) has nothing to play.
  const int soundSlot = soundSlotOf(entry);
  if (soundSlot >= 0 && context.bank.sound(soundSlot).empty()) return audio::Ok;
  // Wipes the position and senses the previous entry set, so that the cue functions see only what
  // the case below puts on the board.
  clearBoard(scratch);
  board::Player& player = scratch.player(entry.player);
  switch (entry.cue) {
    case GalleryCue::Step: {
      const GalleryCell cell = GallerySteps[entry.detail];
      player.setPosition(cell.row, cell.column);
      return cues::playStepCue(context, stepSlot(entry.player), entry.player);
    }
    case GalleryCue::Bump:
      return cues::playBumpCue(context, bumpSlot(entry.player),
                               static_cast<cues::CueDirection>(entry.detail));
    case GalleryCue::Collision:
      return cues::playBumpCue(context, slots::PlayersCollideSound,
                               static_cast<cues::CueDirection>(entry.detail));
    case GalleryCue::Wall:
      // The sense stays at 1 after this call: keepGalleryEntry updates the same cue on each later
      // pass, and a sense of 0 there would cut the sound.
      player.setSense(entry.detail, 1);
      return cues::updateWallCue(context, wallSlot(entry.player) + entry.detail, entry.detail,
                                 entry.player);
    case GalleryCue::Corner: {
      // From combination to bits to senses: if the walls are 3, that is CornerDownLeft (1) plus
      // CornerUpLeft (2), the two left senses become 1 and the two right ones 0. updateCornerCue
      // then works out its combination from the senses, as in play.
      const int walls = cues::cornerWalls(entry.detail);
      player.setSense(board::WallDownLeft, (walls & cues::CornerDownLeft) != 0 ? 1 : 0);
      player.setSense(board::WallUpLeft, (walls & cues::CornerUpLeft) != 0 ? 1 : 0);
      player.setSense(board::WallDownRight, (walls & cues::CornerDownRight) != 0 ? 1 : 0);
      player.setSense(board::WallUpRight, (walls & cues::CornerUpRight) != 0 ? 1 : 0);
      // No combination is -1: the corner sound always starts. In play the next pass, a few
      // milliseconds on, gives a fresh corner sound its volume; the second call does so here.
      const int combination =
          cues::updateCornerCue(context, cornerChannel(entry.player), entry.player, -1);
      cues::updateCornerCue(context, cornerChannel(entry.player), entry.player, combination);
      // updateCornerCue gives back a combination, not an audio result, so its value must not be
      // returned here.
      return audio::Ok;
    }
    case GalleryCue::Beacon:
      player.setInPlay(1);
      // Only this player is in play, on the goal's row and `detail` cells to its left: with the
      // goal in column 14, a detail of 3 gives column 11.
      player.setPosition(GalleryGoal.row, GalleryGoal.column - entry.detail);
      return cues::updateGoalBeacon(context, slots::GoalBeaconSound, 0, 0);
    case GalleryCue::Goal:
      return cues::startSound(context, goalSlot(entry.player), goalSlot(entry.player));
    case GalleryCue::TimerCalm:
      return playClip(context, clips.calm);
    case GalleryCue::TimerHurried:
      return playClip(context, clips.hurried);
    case GalleryCue::Slot:
      return cues::startSound(context, entry.detail, entry.detail);
  }
  return audio::Ok;
}

// Does for one entry what the passes of play do for a cue that lasts: walls, corners and the
// beacon are updated again from the scratch board, and the pause sound is started over. The other
// kinds sound once and are left to end.
int keepGalleryEntry(cues::CueContext& context, const GalleryEntry& entry) {
  switch (entry.cue) {
    case GalleryCue::Wall:
      return cues::updateWallCue(context, wallSlot(entry.player) + entry.detail, entry.detail,
                                 entry.player);
    case GalleryCue::Corner:
      // The walls on the board stand for this same combination, so it counts as unchanged and the
      // sound restarts only when it has ended.
      cues::updateCornerCue(context, cornerChannel(entry.player), entry.player, entry.detail);
      return audio::Ok;
    case GalleryCue::Beacon:
      return cues::updateGoalBeacon(context, slots::GoalBeaconSound, 0, 0);
    case GalleryCue::Slot: {
      // Of the entries that name a slot directly, only the pause repeats; the lost sound, the
      // reminder and the quit question are heard once.
      if (entry.detail != slots::PauseSound) return audio::Ok;
      bool playing = false;
      (void)context.channels[slots::PauseSound].isPlaying(playing);  // always Ok
      // An empty pause sound counts as done: it would never be found playing, and each pass would
      // try to start it again.
      return playing || context.bank.sound(slots::PauseSound).empty()
                 ? audio::Ok
                 : cues::startSound(context, slots::PauseSound, slots::PauseSound);
    }
    default:
      return audio::Ok;
  }
}

namespace {

enum class GalleryMove { None, Next, Previous, Again, Leave };

GalleryMove galleryMoveFor(int code) {
  switch (code) {
    case console::KeyRight:
      return GalleryMove::Next;
    case console::KeyLeft:
      return GalleryMove::Previous;
    case console::KeyEnter:
      return GalleryMove::Again;
    case console::KeyEscape:
      return GalleryMove::Leave;
    default:
      return GalleryMove::None;
  }
}

// The sounds of the first level as a player reaching it by play hears them.
bool applyFirstLevelSounds(Game& game) {
  // An endless run takes no level overrides here, so its gallery plays the bank as it was loaded.
  if (game.options.endless) return true;
  // Overrides are applied level by level, in order: a first level of 3 takes those of 1, 2 and 3,
  // and a first level of 0 takes none. The first failure stops the loop.
  for (int level = 1; level <= game.options.firstLevel; ++level) {
    const int replaced =
        game.soundBank.applyLevelOverrides(level, game.engineSystem, game.options.levelRoot);
    if (!audioOk(game, replaced, game.soundBank.failureNote())) return false;
  }
  return true;
}

}  // namespace

namespace {

// False, with the load error told and a key waited for, when the tree cannot be listened to.
bool galleryLoaded(Game& game) {
  // A list that loaded but is too short becomes a load error, because the entries use fixed slot
  // numbers that must exist in the bank.
  if (game.loadStatus == levels::LoadOk && game.soundBank.count() < slots::MinimumSoundCount) {
    game.loadStatus = levels::TooFewSounds;
  }
  if (game.loadStatus == levels::LoadOk) return true;
  reportLoadError(game.announcer, game.loadStatus);
  if (game.loadStatus == levels::SoundListMissing && !game.options.levelsNotFound.empty()) {
    std::fprintf(stderr, "\n%s\n", game.options.levelsNotFound.c_str());
  }
  console::readChar(game.keyboard);
  return false;
}

// The timer's two clips; without a timer sound, told at load, its entries are silent.
void makeGalleryClips(Game& game, TimerClips& clips) {
  const std::string& timerPath = game.soundBank.entry(slots::TimerSound).path;
  if (timerPath.empty()) return;
  const int made = makeTimerClips(game.engineSystem, timerPath, clips);
  // Not passed to audioOk, which would end the game: the gallery goes on, and playClip passes over
  // a clip that was not made.
  if (made != audio::Ok) {
    std::fprintf(stderr, i18n::tr(TimerUnreadNote), text::quoted(timerPath).c_str(),
                 audio::describe(made));
    std::fputc('\n', stderr);
  }
}

// Where the player stands in the list, and what the entry still has to do.
struct GalleryWalk {
  std::vector<GalleryEntry> entries = galleryEntries();
  int index = 0;
  bool named = false;   // its name told since it was chosen
  bool cueDue = false;  // named, and played once speech has said the name
};

// The chosen entry named, then played once speech has said its name, then kept sounding. False
// after an audio error.
bool playChosenEntry(Game& game, GalleryWalk& walk, cues::CueContext& context,
                     board::Board& scratch, const TimerClips& clips) {
  // The index is in range because handleGalleryKey stops at both ends and the list, once built,
  // does not change.
  const GalleryEntry& entry = walk.entries[static_cast<size_t>(walk.index)];
  if (!walk.named) {
    // The previous sound is cut before the new name is told, so that it does not run on under the
    // voice.
    for (audio::Channel& channel : game.channels) (void)channel.stop();  // always Ok
    tellPlayer(game, galleryLine(walk.index, static_cast<int>(walk.entries.size()), entry));
    walk.cueDue = true;
    walk.named = true;
  }
  // With speech off, talking() is false and the cue plays in the same pass that printed its name.
  // Otherwise later passes come back here until the voice is quiet.
  if (walk.cueDue && !game.announcer.talking()) {
    if (!audioOk(game, playGalleryEntry(context, scratch, entry, clips))) return false;
    walk.cueDue = false;
  }
  // Nothing is kept sounding while the cue is still due: the board holds the previous entry until
  // playGalleryEntry has run, and updating from it would sound the wrong state.
  return walk.cueDue || audioOk(game, keepGalleryEntry(context, entry));
}

// How long the gallery may wait for a key: until a sound ends, or speech has said a name.
int galleryWaitMs(Game& game, const GalleryWalk& walk) {
  const int waitMs = passWaitMs(game.engineSystem, game.channels);
  if (!walk.cueDue) return waitMs;
  // The cast drops the fraction, so 1 is added to avoid waking just before the voice ends: 0.2504
  // s gives 250 + 1 = 251 ms. The result is never below 1 when the other wait is longer.
  return std::min(waitMs, static_cast<int>(game.announcer.secondsToQuiet() * 1000) + 1);
}

// A key of the gallery: the volume keys of play, heard at once, or a move in the list. False
// when the gallery ends (Esc, or an audio error).
bool handleGalleryKey(Game& game, GalleryWalk& walk, cues::CueContext& context, int code) {
  const KeyAction action = keyActionFor(code);
  if (action.command == KeyCommand::Volume) {
    changeVolume(game, action.volume, action.volumeSteps);
    // The context was built with the mix of that moment; the changed one has to be put in for the
    // cue calls that follow.
    context.mix = game.mix;
    return !game.audioFailed();
  }
  const GalleryMove move = galleryMoveFor(code);
  if (move == GalleryMove::Leave) return false;
  const int last = static_cast<int>(walk.entries.size()) - 1;
  // Past either end the entry is not played again: the player is told where the list ends.
  if ((move == GalleryMove::Next && walk.index == last) ||
      (move == GalleryMove::Previous && walk.index == 0)) {
    tellPlayer(game,
               i18n::tr(walk.index == 0 && move == GalleryMove::Previous ? FirstEntry : LastEntry));
    return true;
  }
  if (move == GalleryMove::Next) ++walk.index;
  if (move == GalleryMove::Previous) --walk.index;
  // Clearing `named` is what makes playChosenEntry start over, on the new entry or, for Again, on
  // the same one. A key that means nothing here leaves the sound alone.
  if (move != GalleryMove::None) walk.named = false;
  return true;
}

void leaveGallery(Game& game, TimerClips& clips) {
  // The channels stop before the clips are released below, since one of them may still be playing
  // a clip.
  for (audio::Channel& channel : game.channels) (void)channel.stop();  // always Ok
  (void)game.engineSystem.update();  // fails only on a system never initialised
  game.announcer.say(Importance::Answer, std::string(i18n::tr(GalleryEnd)) + "\n",
                     i18n::tr(GalleryEnd));
  // An empty clip (never made) has nothing to let go: ErrInvalidHandle says just that.
  (void)clips.calm.release();
  (void)clips.hurried.release();
}

}  // namespace

void runGallery(Game& game) {
  // Both calls have already told their error when they give false, and nothing has been made yet
  // that needs leaveGallery.
  if (!galleryLoaded(game) || !applyFirstLevelSounds(game)) return;
  TimerClips clips;
  makeGalleryClips(game, clips);
  GalleryWalk walk;
  board::Board scratch;
  cues::CueContext context{game.engineSystem, scratch, game.soundBank, game.channels, game.mix};
  game.announcer.say(Importance::Notice, std::string(i18n::tr(GalleryHelp)) + "\n",
                     i18n::tr(GalleryHelp));
  while (true) {
    if (!playChosenEntry(game, walk, context, scratch, clips)) return;
    game.announcer.followOutput(game.engineSystem);
    game.announcer.checkSpeech();
    // True means a key is there to read. False means the wait ran out or the input ended, and the
    // two are told apart below.
    if (keyWaitingOrRest(game, galleryWaitMs(game, walk))) {
      if (!handleGalleryKey(game, walk, context, game.keyboard.readKey())) {
        // handleGalleryKey gives false for Esc and for an audio error alike; only Esc goes on to
        // the closing message.
        if (game.audioFailed()) return;
        break;
      }
    } else {
      // Ended input can bring no Esc any more, so the gallery closes as if it had come; without
      // this the loop would not end.
      if (game.keyboard.inputEnded()) break;
      (void)game.engineSystem.update();  // fails only on a system never initialised
    }
  }
  leaveGallery(game, clips);
}

}  // namespace game
