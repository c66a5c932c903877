#include "tools/pack_sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cues/wall_cues.h"
#include "sound/slot_plan.h"

namespace pack {

using synth::addNoise;
using synth::addPartial;

namespace {

using synth::Buffer;

constexpr int SenseDirections = 4;  // left, up, right, down; far senses repeat them
constexpr int WallSoundsPerPlayer = 2 * SenseDirections;  // near, then far

// Fixed seeds: every noise is the same on every run.
constexpr std::uint32_t StepSeed = 0x5eed0005;
constexpr std::uint32_t BumpSeed = 0x5eed0007;
constexpr std::uint32_t WallSeed = 0x5eed0010;
constexpr std::uint32_t CornerSeed = 0x5eed0031;

// Wall cues repeat for as long as the wall is sensed, so a cue file is one short burst and the
// silence before the next: near walls pulse about three times a second, far walls slower. The
// right walls keep a slower beat of their own: in a corridor both side walls start together,
// and on one speaker two walls of one beat would stay locked into a single pattern that passes
// for one of them; of two beats their knocks drift apart and back.
constexpr double NearWallPeriod = 0.30;
constexpr double FarWallPeriod = 0.42;
constexpr double NearRightWallPeriod = 0.36;
constexpr double FarRightWallPeriod = 0.50;
// Corner cues repeat too; one strum per period.
constexpr double CornerPeriod = 1.2;
constexpr double CornerStrumGap = 0.06;  // between the notes of a chord, low to high
constexpr double BeaconPeriod = 1.0;
// The game repeats the idle reminder and the pause sound as soon as they end: their silence
// sets how often a waiting player hears them again. Just under the length from which the game
// streams a sound, so that both stay in memory and start at once.
constexpr double IdleReminderPeriod = 29.5;  // speech, then quiet until it repeats
constexpr double PausePeriod = 29.5;
constexpr double SpeechGap = 0.15;

const std::array<const char*, SenseDirections> DirectionNames = {"gauche", "haut", "droite", "bas"};

// The bands of the cues the game repeats, low to high, kept apart so that none adds to
// another or passes for it: each player's walls, once the game nudges them up or down (+-25 %),
// lie under that player's corner notes, and both players' walls lie under the beacon at any
// row (+-32 %). Player 2's walls and corners are player 1's an octave up.
constexpr double Player1WallHz = 440.0;  // A4: 286..382 Hz down, 440 level, 476..635 Hz up
constexpr double Player2WallHz = 880.0;
constexpr double WallGlide = 1.1553;  // up and down walls glide 2.5 semitones each way
// Near walls knock; far walls swell this much quieter at the same channel volume, on top of
// the game's own halving of their volume.
constexpr double NearWallPeak = 0.7;
constexpr double FarWallBelowNearDb = 13.0;

// Corner notes, one per diagonal wall: a major chord with its octave (A C# E A), so that any
// set of them is consonant; the walls below sound lower than those above, the left one of a
// pair lower than the right. Player 2 plays them an octave up.
constexpr double BelowLeftHz = 880.0;        // sense 8, A5
constexpr double BelowRightHz = 1108.7;      // sense 10, C#6
constexpr double AboveLeftHz = 1318.5;       // sense 9, E6
constexpr double AboveRightHz = 1760.0;      // sense 11, A6
constexpr double CornerNoteAmplitude = 1.0;  // scaled with the whole set, so every note is
constexpr double CornerChordPeak = 0.8;      // as loud in every chord as in the full one
// Open space: a soft shimmer of many quiet partials spread over the corner notes' band.
constexpr int OpenSpacePartials = 48;
constexpr double OpenSpaceLowHz = 950.0;
constexpr double OpenSpaceHighHz = 1700.0;
constexpr double OpenSpacePeak = 0.2;  // player 1; player 2's, higher, sounds as loud softer
constexpr double Player2OpenSpacePeak = 0.15;

// The beacon's two strikes, F#7 and B7: at the bottom row still above every wall, and the
// lower strike more than an auditory band (about 200 Hz there) above the A6 corner note
// (1760 Hz) at every row, so that on one speaker neither masks the other.
constexpr double BeaconLowHz = 2960.0;
constexpr double BeaconHighHz = 3951.1;
constexpr double BeaconPeak = 0.8;

// Partials above this share of the rate would fold back as false, lower tones.
constexpr double HighestPartialOfRate = 0.45;

void addPartialBelowNyquist(Buffer& b, int rate, const synth::Partial& partial) {
  if (std::max(partial.fromHz, partial.toHz) < HighestPartialOfRate * rate) {
    addPartial(b, rate, partial);
  }
}

Buffer timbreNote(int player, double start, double hz, double duration, double amplitude) {
  // Player 1 plucks a string (harmonic partials); player 2 strikes a bell (inharmonic ones).
  Buffer b;
  if (player == 1) {
    addPartial(b, CueRate, {start, duration, hz, hz, amplitude, 0.003, 0.25});
    addPartialBelowNyquist(b, CueRate,
                           {start, duration, 2 * hz, 2 * hz, 0.3 * amplitude, 0.003, 0.12});
    addPartialBelowNyquist(b, CueRate,
                           {start, duration, 3 * hz, 3 * hz, 0.1 * amplitude, 0.003, 0.08});
  } else {
    addPartial(b, CueRate, {start, duration, hz, hz, amplitude, 0.002, 0.35});
    addPartialBelowNyquist(b, CueRate,
                           {start, duration, 2.76 * hz, 2.76 * hz, 0.3 * amplitude, 0.002, 0.1});
    addPartialBelowNyquist(b, CueRate,
                           {start, duration, 5.4 * hz, 5.4 * hz, 0.1 * amplitude, 0.002, 0.05});
  }
  return b;
}

void finish(Buffer& b, double peak) {
  synth::normalize(b, peak);
  synth::fadeEdges(b, 0.002, CueRate);
}

}  // namespace

bool slotIsSpoken(int slot) {
  using namespace slots;
  switch (slot) {
    case IdleReminderSound:
    case IntroSound:
    case LostSound:
    case Player1GoalSound:
    case Player2GoalSound:
    case QuitPromptSound:
    case PauseSound:
      return true;
  }
  return false;
}

std::string slotFileName(int slot, Voice voice) {
  using namespace slots;
  if (voice == Voice::English && slotIsSpoken(slot)) {
    std::string name = slotFileName(slot, Voice::French);
    return name.insert(name.rfind('.'), ".en");
  }
  char name[40];
  if (slot >= Player1WallSounds && slot < Player2WallSounds + WallSoundsPerPlayer) {
    const int player = slot < Player2WallSounds ? 1 : 2;
    const int sense = slot - (player == 1 ? Player1WallSounds : Player2WallSounds);
    std::snprintf(name, sizeof name, "mur_j%d_%s%s.wav", player, sense < 4 ? "" : "loin_",
                  DirectionNames[sense % SenseDirections]);
    return name;
  }
  if (slot >= Player1CornerSounds && slot <= LastPlayedSound) {
    const int player = slot < Player2CornerSounds ? 1 : 2;
    const int combination = slot - (player == 1 ? Player1CornerSounds : Player2CornerSounds);
    std::snprintf(name, sizeof name, "coin_j%d_%02d.wav", player, combination);
    return name;
  }
  switch (slot) {
    case TimerSound:
      return "minuterie.flac";
    case IdleReminderSound:
      return "rappel.flac";
    case GoalBeaconSound:
      return "balise.wav";
    case IntroSound:
      return "intro.flac";
    case LostSound:
      return "perdu.flac";
    case Player1StepSound:
      return "pas_j1.wav";
    case Player2StepSound:
      return "pas_j2.wav";
    case Player1BumpSound:
      return "choc_j1.wav";
    case Player2BumpSound:
      return "choc_j2.wav";
    case PlayersCollideSound:
      return "collision.wav";
    case UnusedSound:
      return "inutilise.wav";
    case Player1GoalSound:
      return "arrivee_j1.flac";
    case Player2GoalSound:
      return "arrivee_j2.flac";
    case QuitPromptSound:
      return "quitter.flac";
    case PauseSound:
      return "pause.flac";
  }
  std::snprintf(name, sizeof name, "libre_%02d.wav", slot);
  return name;
}

bool slotIsFlac(int slot) {
  const std::string name = slotFileName(slot);
  return name.size() > 5 && name.compare(name.size() - 5, 5, ".flac") == 0;
}

PackSound beaconSound(int rate) {
  // Two bright strikes a fourth apart, each with a short glint high above: "ding-ding" once a
  // second.
  PackSound s;
  s.rate = rate;
  const std::array<double, 2> starts = {0.0, 0.22};
  const std::array<double, 2> notes = {BeaconLowHz, BeaconHighHz};
  for (int i = 0; i < 2; ++i) {
    const double t = starts[i];
    const double f = notes[i];
    const double d = 0.6;
    addPartial(s.samples, rate, {t, d, f, f, 0.5, 0.002, 0.2});
    addPartialBelowNyquist(s.samples, rate, {t, d, 2 * f, 2 * f, 0.2, 0.002, 0.12});
    addPartialBelowNyquist(s.samples, rate, {t, d, 3.01 * f, 3.01 * f, 0.1, 0.002, 0.08});
    addPartialBelowNyquist(s.samples, rate, {t, 0.03, 4.07 * f, 4.07 * f, 0.08, 0.001, 0.006});
  }
  synth::padTo(s.samples, BeaconPeriod, rate);
  synth::normalize(s.samples, BeaconPeak);
  synth::fadeEdges(s.samples, 0.002, rate);
  return s;
}

PackSound stepSound(int player) {
  PackSound s;
  synth::Noise noise(StepSeed + player);
  if (player == 1) {
    // A soft heel-and-toe on a dull floor.
    addNoise(s.samples, CueRate, {0.0, 0.09, 0.9, 0.002, 0.025, 700, 0}, noise);
    addPartial(s.samples, CueRate, {0.0, 0.09, 110, 80, 0.5, 0.002, 0.03});
    addNoise(s.samples, CueRate, {0.05, 0.07, 0.4, 0.002, 0.015, 1200, 0}, noise);
    synth::padTo(s.samples, 0.14, CueRate);
    finish(s.samples, 0.8);
  } else {
    // A crisp heel-and-toe on a hard floor.
    addNoise(s.samples, CueRate, {0.0, 0.05, 0.8, 0.001, 0.012, 6000, 1800}, noise);
    addPartial(s.samples, CueRate, {0.0, 0.04, 900, 800, 0.3, 0.001, 0.01});
    addNoise(s.samples, CueRate, {0.045, 0.05, 0.5, 0.001, 0.01, 6000, 1800}, noise);
    synth::padTo(s.samples, 0.12, CueRate);
    finish(s.samples, 0.7);
  }
  return s;
}

PackSound bumpSound(int player) {
  PackSound s;
  synth::Noise noise(BumpSeed + player);
  if (player == 1) {
    // A low thump, as against a padded wall.
    addPartial(s.samples, CueRate, {0.0, 0.2, 140, 55, 0.9, 0.001, 0.06});
    addNoise(s.samples, CueRate, {0.0, 0.06, 0.7, 0.001, 0.02, 250, 0}, noise);
    synth::padTo(s.samples, 0.22, CueRate);
    finish(s.samples, 0.9);
  } else {
    // A hollow wooden clonk.
    addPartial(s.samples, CueRate, {0.0, 0.18, 260, 130, 0.7, 0.001, 0.05});
    addPartial(s.samples, CueRate, {0.0, 0.18, 700, 350, 0.25, 0.001, 0.02});
    addNoise(s.samples, CueRate, {0.0, 0.05, 0.5, 0.001, 0.015, 500, 0}, noise);
    synth::padTo(s.samples, 0.2, CueRate);
    finish(s.samples, 0.85);
  }
  return s;
}

PackSound collideSound() {
  // Both players' bumps in quick succession, and a little falling "boing".
  PackSound s;
  const PackSound first = bumpSound(1);
  const PackSound second = bumpSound(2);
  synth::mixInto(s.samples, first.samples, 0.0, CueRate, 0.6);
  synth::mixInto(s.samples, second.samples, 0.09, CueRate, 0.6);
  addPartial(s.samples, CueRate, {0.0, 0.25, 330, 220, 0.3, 0.01, 0.1});
  synth::padTo(s.samples, 0.32, CueRate);
  finish(s.samples, 0.85);
  return s;
}

PackSound wallSound(int player, int sense) {
  // Player 1: a round, pure tone on A4; player 2: the same an octave higher. No overtones, so
  // that nothing of a wall reaches the corner notes above it. Near walls knock: a quick tone
  // with a soft click in the wall's own band. Far walls swell slowly and fade, longer and much
  // quieter. The game pans left and right and nudges up and down; each direction is also told
  // apart by itself, for a listener on one speaker: left is one note, right two quick ones, up
  // glides upwards, down downwards.
  PackSound s;
  const bool near = sense < SenseDirections;
  const int direction = sense % SenseDirections;
  const double base = player == 1 ? Player1WallHz : Player2WallHz;
  double from = 1.0, to = 1.0;
  if (direction == cues::CueUp) from = 1 / WallGlide, to = WallGlide;
  if (direction == cues::CueDown) from = WallGlide, to = 1 / WallGlide;
  const bool twice = direction == cues::CueRight;
  const double duration = twice ? (near ? 0.05 : 0.1) : (near ? 0.09 : 0.25);
  const double attack = near ? 0.004 : (twice ? 0.04 : 0.08);
  const double decay = near ? 0.04 : 0.12;
  synth::Noise noise(WallSeed + static_cast<std::uint32_t>(player * 8 + sense));
  for (double start : {0.0, twice ? duration + (near ? 0.03 : 0.05) : -1.0}) {
    if (start < 0) continue;
    addPartial(s.samples, CueRate, {start, duration, base * from, base * to, 0.5, attack, decay});
    if (near)
      addNoise(s.samples, CueRate, {start, 0.012, 0.15, 0.0005, 0.004, 2 * base, base / 2}, noise);
  }
  const double period = twice ? (near ? NearRightWallPeriod : FarRightWallPeriod)
                              : (near ? NearWallPeriod : FarWallPeriod);
  synth::padTo(s.samples, period, CueRate);
  finish(s.samples, near ? NearWallPeak : NearWallPeak * std::pow(10.0, -FarWallBelowNearDb / 20));
  return s;
}

namespace {

// The chord of a combination's walls at unit note amplitude, strummed from low to high.
Buffer cornerChord(int player, int walls) {
  const std::array<int, 4> order = {cues::CornerDownLeft, cues::CornerDownRight, cues::CornerUpLeft,
                                    cues::CornerUpRight};
  const std::array<double, 4> notes = {BelowLeftHz, BelowRightHz, AboveLeftHz, AboveRightHz};
  const double octave = player == 1 ? 1 : 2;
  Buffer chord;
  double start = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if ((walls & order[i]) == 0) continue;
    synth::mixInto(chord, timbreNote(player, start, octave * notes[i], 0.7, CornerNoteAmplitude),
                   0.0, CueRate);
    start += CornerStrumGap;
  }
  synth::padTo(chord, CornerPeriod, CueRate);
  return chord;
}

// Many quiet partials at fixed random pitches, each starting a little apart, swelling and
// fading: a breath of air that stays inside the corner notes' band.
Buffer openSpace(int player) {
  const double octave = player == 1 ? 1 : 2;
  synth::Noise noise(CornerSeed + static_cast<std::uint32_t>(player));
  Buffer b;
  for (int i = 0; i < OpenSpacePartials; ++i) {
    const double where = 0.5 + 0.5 * noise.next();  // 0 .. 1
    const double hz = octave * OpenSpaceLowHz * std::pow(OpenSpaceHighHz / OpenSpaceLowHz, where);
    const double start = 0.02 * (0.5 + 0.5 * noise.next());
    addPartial(b, CueRate, {start, CornerPeriod - start, hz, hz, 0.1, 0.35, 0.4});
  }
  return b;
}

}  // namespace

PackSound cornerSound(int player, int combination) {
  PackSound s;
  const int walls = cues::cornerWalls(combination);
  if (walls == 0) {
    s.samples = openSpace(player);
    finish(s.samples, player == 1 ? OpenSpacePeak : Player2OpenSpacePeak);
    return s;
  }
  // One gain for every combination: a note is as loud alone as in the full chord.
  const Buffer full = cornerChord(player, cues::CornerDownLeft | cues::CornerDownRight |
                                              cues::CornerUpLeft | cues::CornerUpRight);
  const double gain = CornerChordPeak / synth::peakOf(full);
  s.samples = cornerChord(player, walls);
  for (float& sample : s.samples) sample = static_cast<float>(sample * gain);
  synth::fadeEdges(s.samples, 0.002, CueRate);
  return s;
}

PackSound goalChime(int player) {
  // A rising arpeggio in the player's own timbre.
  PackSound s;
  const std::array<double, 4> p1 = {523.3, 659.3, 784.0, 1046.5};
  const std::array<double, 4> p2 = {587.3, 740.0, 880.0, 1174.7};
  const std::array<double, 4>& notes = player == 1 ? p1 : p2;
  for (size_t i = 0; i < notes.size(); ++i) {
    synth::mixInto(s.samples, timbreNote(player, 0.09 * i, notes[i], 0.6, 0.5), 0.0, CueRate);
  }
  finish(s.samples, 0.7);
  return s;
}

PackSound silentSound() {
  PackSound s;
  s.samples = synth::silence(0.1, CueRate);
  return s;
}

namespace {

// Pieces of the intro: words, then (optionally) an example of the sound they describe.
struct IntroPiece {
  const char* text;
  synth::Buffer example;
  int repeats = 1;
};

// What each voice says. The English is written for the ear in English, not put word for word
// from the French: short sentences, the letter keys said as letters, the example sound
// right after the words that announce it.
struct Words {
  const char* welcome;
  const char* ticking;
  const char* hurrying;
  const char* step;
  const char* bump;
  const char* nearWall;
  const char* farWall;
  const char* sides;
  const char* corners;
  const char* beacon;
  const char* players;
  const char* keys;
  const char* help;  // the key that tells every key, in the intro and the reminder
  const char* luck;
  const char* reminder;
  const char* lost;
  const char* goal1;
  const char* goal2;
  const char* quit;
  const char* pause;
};

constexpr Words FrenchWords = {
    "Bienvenue dans Dédale. Trouvez la sortie du labyrinthe à l'oreille.",
    "Le tic-tac compte le temps qui reste.",
    "Il s'accélère à la fin.",
    "Un pas :",
    "Un mur vous arrête :",
    "Un mur tout proche :",
    "Un mur à deux cases :",
    "À gauche ou à droite, le son vient de ce côté. En haut, il monte. En bas, il descend.",
    "Des notes disent les murs en diagonale, graves en bas, aiguës en haut :",
    "La balise sonne à l'arrivée, plus fort quand vous approchez :",
    "Joueur un : les flèches. Joueur deux : h en haut, b en bas, v à gauche, "
    "n à droite. Chaque joueur a ses propres sons.",
    "Entrée ou Espace : pause. Échap deux fois : quitter.",
    "Point d'interrogation ou F1 : toutes les touches.",
    "Bonne chance !",
    "Vous êtes là ? Joueur un : les flèches. Joueur deux : h, b, v, n. Suivez la balise. Où "
    "êtes-vous : i, ou r. Les murs autour : o, ou t.",
    "Perdu ! On recommence au premier niveau.",
    "Joueur un, arrivé !",
    "Joueur deux, arrivé !",
    "Appuyez de nouveau sur Échap pour quitter, sur une autre touche pour continuer.",
    "Pause. Entrée ou Espace pour reprendre.",
};

constexpr Words EnglishWords = {
    "Welcome to Dédale. Find your way out of the maze, by ear.",
    "The ticking counts the time you have left.",
    "It speeds up near the end.",
    "Your footstep:",
    "A wall stops you:",
    "A wall right beside you:",
    "A wall two steps away:",
    "A sound on your left or right comes from that side. Going up, it rises. Going down, it "
    "falls.",
    "Notes tell you the walls on the diagonals, low ones below you, high ones above:",
    "The beacon rings at the goal, louder as you come closer:",
    "Player one: the arrow keys. Player two: H for up, B for down, V for left, N for right. "
    "Each player has their own sounds.",
    "Enter or Space: pause. Escape twice: quit.",
    "Question mark or F1: every key.",
    "Good luck!",
    "Are you still there? Player one: the arrow keys. Player two: H, B, V, N. Follow the "
    "beacon. Where am I: I, or R. The walls around: O, or T.",
    "Time is up! Back to the first level.",
    "Player one is home!",
    "Player two is home!",
    "Press Escape again to quit, or any other key to keep playing.",
    "Paused. Press Enter or Space to go on.",
};

const Words& wordsOf(Voice voice) { return voice == Voice::English ? EnglishWords : FrenchWords; }

synth::Buffer slice(const synth::Buffer& b, double from, double to) {
  const size_t first = static_cast<size_t>(from * CueRate);
  const size_t last = std::min(b.size(), static_cast<size_t>(to * CueRate));
  synth::Buffer out(b.begin() + static_cast<long>(first), b.begin() + static_cast<long>(last));
  synth::fadeEdges(out, 0.003, CueRate);
  return out;
}

int introSound(speech::Speaker& speaker, const Words& words, synth::Buffer& out) {
  const synth::Buffer timer = timerSound(UrgentSeconds + 5).samples;
  std::vector<IntroPiece> pieces;
  pieces.push_back({words.welcome, {}});
  pieces.push_back({words.ticking, slice(timer, 0.0, 2.2)});
  pieces.push_back({words.hurrying, slice(timer, 12.0, 14.0)});
  pieces.push_back({words.step, stepSound(1).samples});
  pieces.push_back({words.bump, bumpSound(1).samples});
  pieces.push_back({words.nearWall, wallSound(1, 0).samples, 2});
  pieces.push_back({words.farWall, wallSound(1, 4).samples, 2});
  pieces.push_back({words.sides, {}});
  pieces.push_back({words.corners, cornerSound(1, 15).samples});
  pieces.push_back({words.beacon, beaconSound(CueRate).samples, 2});
  pieces.push_back({words.players, {}});
  pieces.push_back({words.keys, {}});
  pieces.push_back({words.help, {}});
  pieces.push_back({words.luck, {}});
  out.clear();
  for (const IntroPiece& piece : pieces) {
    synth::Buffer said;
    const int result = speaker.say(piece.text, said);
    if (result != speech::Ok) return result;
    synth::append(out, said, SpeechGap, CueRate);
    for (int r = 0; r < piece.repeats && !piece.example.empty(); ++r) {
      synth::append(out, piece.example, 0.0, CueRate);
    }
    if (!piece.example.empty()) synth::append(out, {}, 0.25, CueRate);
  }
  return speech::Ok;
}

// Words, optionally after a chime, padded with silence to `period` seconds (0: no padding).
int spoken(speech::Speaker& speaker, const std::string& text, const synth::Buffer& before,
           double period, PackSound& out) {
  synth::Buffer words;
  const int result = speaker.say(text, words);
  if (result != speech::Ok) return result;
  out = PackSound{};
  if (!before.empty()) synth::append(out.samples, before, 0.05, CueRate);
  synth::append(out.samples, words, 0.0, CueRate);
  if (period > 0) synth::padTo(out.samples, period, CueRate);
  synth::fadeEdges(out.samples, 0.003, CueRate);
  return speech::Ok;
}

}  // namespace

int speechSound(speech::Speaker& speaker, int slot, bool shortIntro, PackSound& out, Voice voice) {
  using namespace slots;
  const Words& words = wordsOf(voice);
  switch (slot) {
    case IntroSound: {
      out = PackSound{};
      // The speech library carries some state from one text to the next, so the intro is
      // spoken even when it is cut: the sounds after it come out the same either way.
      const int result = introSound(speaker, words, out.samples);
      if (shortIntro) out.samples = synth::silence(ShortIntroSeconds, CueRate);
      return result;
    }
    case IdleReminderSound:
      return spoken(speaker, std::string(words.reminder) + " " + words.help, {}, IdleReminderPeriod,
                    out);
    case LostSound: {
      // A sad fall of three notes before the words.
      synth::Buffer fall;
      addPartial(fall, CueRate, {0.0, 0.3, 392, 370, 0.5, 0.01, 0.3});
      addPartial(fall, CueRate, {0.3, 0.3, 349, 330, 0.5, 0.01, 0.3});
      addPartial(fall, CueRate, {0.6, 0.6, 311, 262, 0.5, 0.01, 0.4});
      return spoken(speaker, words.lost, fall, 0, out);
    }
    case Player1GoalSound:
      return spoken(speaker, words.goal1, goalChime(1).samples, 0, out);
    case Player2GoalSound:
      return spoken(speaker, words.goal2, goalChime(2).samples, 0, out);
    case QuitPromptSound:
      return spoken(speaker, words.quit, {}, 0, out);
    case PauseSound: {
      synth::Buffer said;
      int result = speaker.say(words.pause, said);
      if (result != speech::Ok) return result;
      out = PackSound{};
      synth::append(out.samples, said, 0.1, CueRate);
      // A soft, slow fifth to say the game is waiting.
      synth::Buffer tone;
      addPartial(tone, CueRate, {0.0, 1.6, 220, 220, 0.2, 0.4, 0.6});
      addPartial(tone, CueRate, {0.0, 1.6, 330, 330, 0.15, 0.4, 0.6});
      synth::append(out.samples, tone, 0.0, CueRate);
      synth::padTo(out.samples, PausePeriod, CueRate);
      synth::fadeEdges(out.samples, 0.003, CueRate);
      return speech::Ok;
    }
  }
  return speech::ErrSynth;
}

int slotSound(speech::Speaker& speaker, int slot, int timerSeconds, bool shortIntro,
              PackSound& out) {
  using namespace slots;
  if (slot >= Player1WallSounds && slot < Player2WallSounds) {
    out = wallSound(1, slot - Player1WallSounds);
  } else if (slot >= Player2WallSounds && slot < Player2WallSounds + WallSoundsPerPlayer) {
    out = wallSound(2, slot - Player2WallSounds);
  } else if (slot >= Player1CornerSounds && slot < Player2CornerSounds) {
    out = cornerSound(1, slot - Player1CornerSounds);
  } else if (slot >= Player2CornerSounds && slot <= LastPlayedSound) {
    out = cornerSound(2, slot - Player2CornerSounds);
  } else {
    switch (slot) {
      case TimerSound:
        out = timerSound(timerSeconds);
        break;
      case GoalBeaconSound:
        out = beaconSound();
        break;
      case Player1StepSound:
        out = stepSound(1);
        break;
      case Player2StepSound:
        out = stepSound(2);
        break;
      case Player1BumpSound:
        out = bumpSound(1);
        break;
      case Player2BumpSound:
        out = bumpSound(2);
        break;
      case PlayersCollideSound:
        out = collideSound();
        break;
      case UnusedSound:
        out = silentSound();
        break;
      default:
        return speechSound(speaker, slot, shortIntro, out);
    }
  }
  return speech::Ok;
}

}  // namespace pack
