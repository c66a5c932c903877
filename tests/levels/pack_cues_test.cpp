// The default pack's walls, corners and beacon as the game plays them (its own cues, pans,
// pitch nudges and volumes, mixed by the audio layer into memory): each wall cue keeps a band
// of its own, and what tells walls apart survives a corner chord and the timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "board/board.h"
#include "board/sensing.h"
#include "cues/cue_context.h"
#include "cues/move_cues.h"
#include "cues/wall_cues.h"
#include "sound/slot_plan.h"
#include "support/sound_distance.h"

namespace {

using testing_support::FrequencySpan;
using testing_support::Spectrogram;

const std::string PackDir = DEDALE_PACK_DIR;
constexpr int MixRate = 48000;
constexpr int PassFrames = 256;  // one pass of the level loop, about 5 ms
constexpr int WallSenses = 8;
constexpr int FirstDiagonalSense = board::WallDownLeft;  // then one a CornerWall bit
constexpr int DiagonalSenses = 4;
constexpr int NoCorner = -1;
constexpr int NoWall = -1;
constexpr double ChordSeconds = 1.2;  // one corner chord
// One wall cue from its start to the end of the slowest one (a far wall nudged down).
constexpr double WallSeconds = 0.6;
// When the chord starts against a wall's start: with it, and ringing before it.
constexpr double ChordLeads[] = {0.0, 0.3};
constexpr double BeaconSeconds = 1.0;
constexpr double BumpSeconds = 0.5;  // the longest bump, the collision, lowered by a nudge
// Long enough for walls of two beats to drift apart and back: the near ones meet again after
// 1.8 s.
constexpr double CorridorSeconds = 3.0;
constexpr double CornerA6Hz = 1760.0;
constexpr double AuditoryBandHz = 200.0;  // about one auditory band at 1.7 kHz
constexpr int TopRow = 0;
constexpr int BottomRow = board::BoardSize - 1;
// A frequency counts in a cue's band when the cue comes within this of its loudest one there:
// weaker partials carry under half a percent of its power.
constexpr double BandWithinDb = 24.0;
constexpr size_t MaxShownPairs = 8;
// Ticks of the timer that fall with a wall's start: the first calm one, and the quickest ones
// (four a second, in the last five seconds).
constexpr double TimerCalmTick = 0.0;     // seconds from the start
constexpr double TimerHurriedTick = 4.5;  // seconds before the end

// What sounds at once: one player's wall senses and corner combination, the beacon, and a
// sound of the pack's played as it is (the timer). Each wall cue plays once, from the start
// of the rendered time on.
struct Scene {
  int player = 1;
  int wall = NoWall;        // a wall sense 0..7 set
  int secondWall = NoWall;  // another, starting with it
  int bumpSlot = -1;        // a bump's channel slot, played with the walls
  cues::CueDirection bumpDirection = cues::CueLeft;
  bool mono = false;         // one-ear play
  bool wallsRepeat = false;  // each wall cue starts again as it ends, as in play
  int combination = NoCorner;
  double cornerLead = 0;  // seconds the corner chord sounds before the rest starts
  int beaconRow = -1;     // -1: no beacon; else the goal's row, with the player on it
  const std::vector<float>* extra = nullptr;  // mono samples at extraRate
  int extraRate = 0;
};

Scene wallScene(int player, int sense, int combination = NoCorner, double cornerLead = 0) {
  Scene scene;
  scene.player = player;
  scene.wall = sense;
  scene.combination = combination;
  scene.cornerLead = cornerLead;
  return scene;
}

Scene cornerScene(int player, int combination) { return wallScene(player, NoWall, combination); }

Scene beaconScene(int row) {
  Scene scene;
  scene.beaconRow = row;
  return scene;
}

// A far wall (or none) and a piece of the timer that starts with it.
Scene timerScene(int player, int sense, const std::vector<float>& timer, int rate) {
  Scene scene = wallScene(player, sense);
  scene.extra = &timer;
  scene.extraRate = rate;
  return scene;
}

// Both side walls of a corridor, starting together, on one speaker.
Scene corridorScene(int player, int left, int right) {
  Scene scene = wallScene(player, left);
  scene.secondWall = right;
  scene.mono = true;
  scene.wallsRepeat = true;
  return scene;
}

Scene monoBumpScene(int bumpSlot, cues::CueDirection direction) {
  Scene scene;
  scene.bumpSlot = bumpSlot;
  scene.bumpDirection = direction;
  scene.mono = true;
  return scene;
}

class PackCues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    state_ = new State;
    ASSERT_EQ(state_->system.create(), audio::Ok);
    // A voice for every channel slot, and one for a piece of the timer.
    ASSERT_EQ(state_->system.initLoopback(slots::ChannelTableSize + 1, MixRate), audio::Ok);
    levels::LoadStatus status = levels::MapMissing;
    ASSERT_EQ(state_->bank.loadSoundList(0, state_->system, status, PackDir + "/"), audio::Ok);
    ASSERT_EQ(status, levels::LoadOk);
  }
  static void TearDownTestSuite() {
    delete state_;
    state_ = nullptr;
  }

  // Plays the scene pass by pass, as the level loop does, and returns the stereo mix from the
  // end of the corner's lead on.
  static std::vector<float> render(const Scene& scene, double seconds) {
    State& s = *state_;
    cues::CueContext context{s.system, s.board, s.bank, s.channels};
    context.mix.mono = scene.mono;
    board::Player& p = s.board.player(scene.player);
    for (int sense = 0; sense < board::SenseCount; ++sense) p.setSense(sense, 0);
    for (int wall : {scene.wall, scene.secondWall}) {
      if (wall != NoWall) p.setSense(wall, 1);
    }
    if (scene.combination != NoCorner) {
      const int walls = cues::cornerWalls(scene.combination);
      for (int bit = 0; bit < DiagonalSenses; ++bit) {
        p.setSense(FirstDiagonalSense + bit, (walls >> bit) & 1);
      }
    }
    p.setInPlay(1);
    p.setPosition(scene.beaconRow < 0 ? 1 : scene.beaconRow, 1);
    s.board.goal().setPosition(scene.beaconRow < 0 ? BottomRow : scene.beaconRow, 1);
    audio::Sound extra;
    audio::Channel extraChannel;
    if (scene.extra != nullptr) {
      EXPECT_EQ(
          s.system.createSoundFromSamples(*scene.extra, scene.extraRate, audio::ModeLoopOff, extra),
          audio::Ok);
    }
    const int firstWall = scene.player == 1 ? slots::Player1WallSounds : slots::Player2WallSounds;
    const int cornerChannel =
        scene.player == 1 ? slots::Player1CornerChannel : slots::Player2CornerChannel;
    int lastCombination = 0;
    const int lead = static_cast<int>(scene.cornerLead * MixRate / PassFrames);
    const int passes = static_cast<int>(seconds * MixRate / PassFrames);
    std::vector<float> mix(static_cast<size_t>(passes) * PassFrames * 2);
    std::vector<float> before(PassFrames * 2);
    for (int pass = -lead; pass < passes; ++pass) {
      if (scene.beaconRow >= 0) cues::updateGoalBeacon(context, slots::GoalBeaconSound, 0, 0);
      if (scene.combination != NoCorner) {
        lastCombination =
            cues::updateCornerCue(context, cornerChannel, scene.player, lastCombination);
      }
      if (pass == 0 || (pass > 0 && scene.wallsRepeat)) {
        for (int sense = 0; sense < WallSenses; ++sense) {
          cues::updateWallCue(context, firstWall + sense, sense, scene.player);
        }
      }
      if (pass == 0) {
        if (!extra.empty()) {
          EXPECT_EQ(s.system.playSound(extra, extraChannel), audio::Ok);
        }
        if (scene.bumpSlot >= 0) {
          EXPECT_EQ(cues::playBumpCue(context, scene.bumpSlot, scene.bumpDirection), audio::Ok);
        }
      }
      float* out =
          pass < 0 ? before.data() : mix.data() + static_cast<size_t>(pass) * PassFrames * 2;
      EXPECT_EQ(s.system.renderLoopback(out, PassFrames), audio::Ok);
    }
    for (audio::Channel& c : s.channels) EXPECT_EQ(c.stop(), audio::Ok);
    EXPECT_EQ(extraChannel.stop(), audio::Ok);
    std::vector<float> fade(2 * PassFrames * 4);
    EXPECT_EQ(s.system.renderLoopback(fade.data(), PassFrames * 4), audio::Ok);
    if (!extra.empty()) {
      EXPECT_EQ(extra.release(), audio::Ok);
    }
    return mix;
  }

  static FrequencySpan spanOf(const Scene& scene, double seconds) {
    return testing_support::spanOf(render(scene, seconds), 2, MixRate, BandWithinDb);
  }

  static Spectrogram spectrogramOf(const Scene& scene, double seconds) {
    return testing_support::spectrogramOf(render(scene, seconds), 2, MixRate);
  }

  struct State {
    audio::System system;
    board::Board board;
    sound::SoundBank bank;
    ChannelTable channels;
  };
  static State* state_;
};

PackCues::State* PackCues::state_ = nullptr;

constexpr FrequencySpan Nothing{1e9, 0};

void widen(FrequencySpan& span, const FrequencySpan& more) {
  span.low = std::min(span.low, more.low);
  span.high = std::max(span.high, more.high);
}

bool overlap(const FrequencySpan& a, const FrequencySpan& b) {
  return a.low <= b.high && b.low <= a.high;
}

std::string text(const FrequencySpan& span) {
  char out[40];
  std::snprintf(out, sizeof out, "%.0f..%.0f Hz", span.low, span.high);
  return out;
}

const char* const SenseNames[WallSenses] = {"near left", "near up", "near right", "near down",
                                            "far left",  "far up",  "far right",  "far down"};

// A corner note or the beacon inside a wall's band adds to that wall or passes for it.
TEST_F(PackCues, EachWallKeepsItsBandClearOfTheCornersAndTheBeacon) {
  // The beacon's pitch follows the goal's row: its lowest at the bottom, its highest at the top.
  FrequencySpan beacon = spanOf(beaconScene(BottomRow), BeaconSeconds);
  widen(beacon, spanOf(beaconScene(TopRow), BeaconSeconds));
  for (int player : {1, 2}) {
    FrequencySpan walls = Nothing, corners = Nothing;
    std::vector<FrequencySpan> cornerSpans;
    for (int c = 0; c < cues::CornerCombinations; ++c) {
      cornerSpans.push_back(spanOf(cornerScene(player, c), ChordSeconds));
      widen(corners, cornerSpans.back());
    }
    for (int sense = 0; sense < WallSenses; ++sense) {
      const FrequencySpan wall = spanOf(wallScene(player, sense), WallSeconds);
      widen(walls, wall);
      std::string overlapping;
      for (int c = 0; c < cues::CornerCombinations; ++c) {
        if (overlap(wall, cornerSpans[c])) overlapping += " " + std::to_string(c);
      }
      const std::string name =
          "player " + std::to_string(player) + " " + SenseNames[sense] + " " + text(wall);
      EXPECT_EQ(overlapping, "") << name << " holds notes of corners" << overlapping;
      EXPECT_FALSE(overlap(wall, beacon)) << name << " holds the beacon " << text(beacon);
    }
    std::printf("player %d: walls %s, corners %s, beacon %s\n", player, text(walls).c_str(),
                text(corners).c_str(), text(beacon).c_str());
  }
}

// Near against far of one direction and each direction against the others: a player who
// hears one of them must not take it for another while a corner chord sounds.
TEST_F(PackCues, WallsStayApartUnderEveryCornerChord) {
  struct Chord {
    int combination;
    double lead;
  };
  std::vector<Chord> chords;
  for (int c = NoCorner; c < cues::CornerCombinations; ++c) {
    for (double lead : ChordLeads) {
      if (c != NoCorner || lead == 0) chords.push_back({c, lead});
    }
  }
  for (int player : {1, 2}) {
    // Every wall alone, then under each chord: rendered one after another on the one mixer,
    // their spectrograms worked out at once.
    std::vector<std::vector<float>> mixes;
    for (int sense = 0; sense < WallSenses; ++sense) {
      mixes.push_back(render(wallScene(player, sense), WallSeconds));
    }
    for (const Chord& chord : chords) {
      for (int sense = 0; sense < WallSenses; ++sense) {
        mixes.push_back(
            render(wallScene(player, sense, chord.combination, chord.lead), WallSeconds));
      }
    }
    const std::vector<Spectrogram> heard = testing_support::spectrogramsOf(mixes, 2, MixRate);
    mixes.clear();
    const Spectrogram* alone = heard.data();
    // Where either wall of a pair is heard on its own: the cells compared under every chord.
    std::vector<std::vector<bool>> cells(WallSenses * WallSenses);
    for (int a = 0; a < WallSenses; ++a) {
      for (int b = a + 1; b < WallSenses; ++b) {
        cells[a * WallSenses + b] = testing_support::heardCells(alone[a], alone[b]);
      }
    }
    double closest = 1e9;
    std::vector<std::string> confused;
    for (size_t k = 0; k < chords.size(); ++k) {
      const Spectrogram* under = heard.data() + (k + 1) * WallSenses;
      for (int a = 0; a < WallSenses; ++a) {
        for (int b = a + 1; b < WallSenses; ++b) {
          const double d =
              testing_support::levelDistance(under[a], under[b], cells[a * WallSenses + b]);
          closest = std::min(closest, d);
          if (d >= testing_support::ConfusableDistanceDb) continue;
          char line[120];
          std::snprintf(line, sizeof line, "\n  %s against %s: %.1f dB, corner %d from %.1f s",
                        SenseNames[a], SenseNames[b], d, chords[k].combination, chords[k].lead);
          confused.push_back(line);
        }
      }
    }
    std::string shown;
    for (size_t i = 0; i < confused.size() && i < MaxShownPairs; ++i) shown += confused[i];
    EXPECT_TRUE(confused.empty()) << "player " << player << ": " << confused.size()
                                  << " pairs too close, among them:" << shown;
    std::printf("player %d: closest walls %.1f dB apart\n", player, closest);
  }
}

// The timer ticks through the whole level: a far wall, the quietest wall cue, must still be
// heard when it starts with a calm tick and among the quickest ones.
TEST_F(PackCues, FarWallsAreHeardOverTheTimer) {
  audio::DecodedSound timer;
  ASSERT_EQ(audio::decodeSoundFile(state_->bank.entry(slots::TimerSound).path, timer), audio::Ok);
  auto slice = [&](double from, double to) {
    const size_t first = static_cast<size_t>(from * timer.sampleRate);
    const size_t last = static_cast<size_t>(to * timer.sampleRate);
    return std::vector<float>(timer.samples.begin() + static_cast<long>(first),
                              timer.samples.begin() + static_cast<long>(last));
  };
  const double end = static_cast<double>(timer.samples.size()) / timer.sampleRate;
  const std::vector<std::vector<float>> ticks = {
      slice(TimerCalmTick, TimerCalmTick + WallSeconds),
      slice(end - TimerHurriedTick, end - TimerHurriedTick + WallSeconds)};
  const Spectrogram silence;
  double closest = 1e9;
  for (const std::vector<float>& tick : ticks) {
    const double seconds = WallSeconds;
    const Spectrogram alone = spectrogramOf(timerScene(1, NoWall, tick, timer.sampleRate), seconds);
    for (int player : {1, 2}) {
      for (int sense = WallSenses / 2; sense < WallSenses; ++sense) {
        const Spectrogram wall = spectrogramOf(wallScene(player, sense), seconds);
        const Spectrogram both =
            spectrogramOf(timerScene(player, sense, tick, timer.sampleRate), seconds);
        const double d =
            testing_support::levelDistance(both, alone, testing_support::heardCells(wall, silence));
        closest = std::min(closest, d);
        EXPECT_GE(d, testing_support::ConfusableDistanceDb)
            << "player " << player << " " << SenseNames[sense];
      }
    }
  }
  std::printf("far walls over the timer: %.1f dB from the timer alone\n", closest);
}

// On one speaker the pan is gone: a bump to the right must still tell by its sound from one
// to the left, and pass for neither up nor down (which a pitch nudge tells), for each player's
// bump and the collision.
TEST_F(PackCues, InOneEarPlayABumpToTheRightIsToldFromEveryOther) {
  const char* const names[] = {"left", "up", "right", "down"};
  double closest = 1e9;
  for (int slot : {slots::Player1BumpSound, slots::Player2BumpSound, slots::PlayersCollideSound}) {
    std::vector<std::vector<float>> mixes;
    for (int d = cues::CueLeft; d <= cues::CueDown; ++d) {
      mixes.push_back(render(monoBumpScene(slot, static_cast<cues::CueDirection>(d)), BumpSeconds));
    }
    const std::vector<Spectrogram> heard = testing_support::spectrogramsOf(mixes, 2, MixRate);
    for (int other : {cues::CueLeft, cues::CueUp, cues::CueDown}) {
      const double d = testing_support::soundDistance(heard[cues::CueRight], heard[other]);
      closest = std::min(closest, d);
      EXPECT_GE(d, testing_support::ConfusableDistanceDb)
          << "slot " << slot << ": right against " << names[other];
    }
  }
  std::printf("one-ear bumps: right %.1f dB at least from the other directions\n", closest);
}

// In a corridor both side walls start together. On one speaker each must still be heard over
// the other, as the far walls are over the timer: the right wall's own beat carries its knocks
// away from the left's, where two walls of one beat would stay locked into one pattern.
TEST_F(PackCues, InOneEarPlayEachWallOfACorridorIsHeardOverTheOther) {
  const Spectrogram silence;
  double closest = 1e9;
  for (int player : {1, 2}) {
    for (int ring : {0, WallSenses / 2}) {
      const int left = ring + cues::CueLeft;
      const int right = ring + cues::CueRight;
      Scene leftAlone = wallScene(player, left), rightAlone = wallScene(player, right);
      for (Scene* alone : {&leftAlone, &rightAlone}) alone->mono = alone->wallsRepeat = true;
      const std::vector<Spectrogram> heard = testing_support::spectrogramsOf(
          {render(corridorScene(player, left, right), CorridorSeconds),
           render(leftAlone, CorridorSeconds), render(rightAlone, CorridorSeconds)},
          2, MixRate);
      for (int wall : {1, 2}) {
        const Spectrogram& other = heard[wall == 1 ? 2 : 1];
        const double d = testing_support::levelDistance(
            heard[0], other, testing_support::heardCells(heard[wall], silence));
        closest = std::min(closest, d);
        EXPECT_GE(d, testing_support::ConfusableDistanceDb)
            << "player " << player << " " << SenseNames[wall == 1 ? left : right]
            << " over the other side";
      }
    }
  }
  std::printf("one-ear corridors: each wall %.1f dB at least over the other\n", closest);
}

// The beacon's lower strike moves with the goal's row. At no row may it come within an
// auditory band of the A6 corner note (player 1's highest, player 2's lowest), where on one
// speaker the two would blend.
TEST_F(PackCues, TheBeaconStaysABandAwayFromTheA6CornerNoteAtEveryRow) {
  double nearest = 1e9;
  for (int row = TopRow; row <= BottomRow; ++row) {
    const FrequencySpan beacon = spanOf(beaconScene(row), BeaconSeconds);
    const double apart = std::fabs(beacon.low - CornerA6Hz);
    nearest = std::min(nearest, apart);
    EXPECT_GE(apart, AuditoryBandHz) << "row " << row << ": beacon from " << beacon.low << " Hz";
  }
  std::printf("beacon's lower strike at least %.0f Hz from the A6 corner note\n", nearest);
}

}  // namespace
