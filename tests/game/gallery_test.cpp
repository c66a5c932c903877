// The gallery of sounds against play: an entry of the gallery, rendered on an audio system
// into memory, is the very cue that a player meets in a level, played by the game's passes
// after a key. And the list itself: every cue of both players, each named once.
#include "game/gallery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/decode/sound_file.h"
#include "game/game.h"
#include "game/slot_sounds.h"
#include "levels/map_file.h"
#include "sound/slot_plan.h"
#include "support/key_pipe.h"
#include "support/temp_dir.h"

namespace {

constexpr int MixRate = 22050;
constexpr int RenderFrames = 4000;
constexpr int FadeFrames = 2000;  // longer than a stop's fade

struct Cell {
  int row, column;
  char c;
};

struct PlayCase {
  const char* entry;  // the gallery entry's name
  int toneSlot;       // the one slot that sounds; every other is silence
  std::vector<Cell> cells;
  const char* keys;
  bool sampleExact;  // the beacon started silent before the move: only its level compares
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.entry; }

class GalleryAsPlayed : public ::testing::TestWithParam<PlayCase> {
 protected:
  void SetUp() override {
    const PlayCase& c = GetParam();
    std::vector<float> tone(MixRate / 2);
    for (size_t i = 0; i < tone.size(); ++i) {
      tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / MixRate));
    }
    const std::vector<float> silence(MixRate / 2, 0.0f);
    ASSERT_NO_FATAL_FAILURE(testing_support::writeSlotSounds(
        dir, MixRate, [&](int slot) { return slot == c.toneSlot ? tone : silence; }));
    std::vector<std::string> rows(board::BoardSize, std::string(board::BoardSize, ' '));
    for (const Cell& cell : c.cells) rows[cell.row][cell.column] = cell.c;
    std::string map;
    for (const std::string& row : rows) map += row + "\n";
    dir.write("Niveau/level0/carte.txt", map);

    const std::string root = dir.path() + "/";
    ASSERT_EQ(game->engineSystem.create(), audio::Ok);
    ASSERT_EQ(game->engineSystem.initLoopback(game::EngineChannelCount, MixRate), audio::Ok);
    levels::LoadStatus status = levels::MapMissing;
    ASSERT_EQ(game->soundBank.loadSoundList(0, game->engineSystem, status, root), audio::Ok);
    ASSERT_EQ(levels::loadMap(game->board, root), levels::LoadOk);
    ASSERT_TRUE(keys.open());
    game->introPlayed = true;
    game->options.levelRoot = root;
  }

  std::vector<float> render(int frames) {
    std::vector<float> mix(2 * frames);
    EXPECT_EQ(game->engineSystem.renderLoopback(mix.data(), frames), audio::Ok);
    return mix;
  }

  testing_support::TempDir dir;
  std::unique_ptr<game::Game> game = std::make_unique<game::Game>();
  testing_support::KeyPipe keys;  // ends before the game
};

double rms(const std::vector<float>& mix, int side) {
  double sum = 0;
  for (size_t i = side; i < mix.size(); i += 2) sum += mix[i] * mix[i];
  return std::sqrt(sum / (mix.size() / 2));
}

TEST_P(GalleryAsPlayed, SoundsAsTheCueDoesInALevel) {
  const PlayCase& c = GetParam();
  game::startLevel(*game, game->attempt);
  ASSERT_TRUE(keys.type(c.keys));
  // An arrow is two codes, one a pass; the cues of a player who has just come into play start
  // in the pass after the move.
  for (int pass = 0; pass < 4; ++pass) game::runLevelPass(*game, game->attempt);
  const std::vector<float> played = render(RenderFrames);
  ASSERT_GT(rms(played, 0) + rms(played, 1), 0.01) << "the cue was not heard in play";

  for (audio::Channel& channel : game->channels) EXPECT_EQ(channel.stop(), audio::Ok);
  render(FadeFrames);
  const std::vector<game::GalleryEntry> entries = game::galleryEntries();
  const game::GalleryEntry* entry = nullptr;
  for (const game::GalleryEntry& e : entries) {
    if (e.name == c.entry) entry = &e;
  }
  ASSERT_NE(entry, nullptr) << c.entry;
  board::Board scratch;
  cues::CueContext context{game->engineSystem, scratch, game->soundBank, game->channels, game->mix};
  ASSERT_EQ(game::playGalleryEntry(context, scratch, *entry, game::TimerClips{}), audio::Ok);
  const std::vector<float> heard = render(RenderFrames);

  for (int side = 0; side < 2; ++side) {
    EXPECT_NEAR(rms(heard, side), rms(played, side), 0.01 * rms(played, side) + 1e-6) << side;
  }
  if (!c.sampleExact) return;
  float worst = 0;
  for (size_t i = 0; i < played.size(); ++i) {
    worst = std::max(worst, std::fabs(played[i] - heard[i]));
  }
  EXPECT_LT(worst, 1e-5f);

  // A cue that play repeats while its state lasts is heard again after its sound's end; the
  // footstep and the bump are not.
  render(MixRate / 2);
  ASSERT_EQ(game::keepGalleryEntry(context, *entry), audio::Ok);
  const std::vector<float> later = render(RenderFrames);
  const bool repeats = entry->cue == game::GalleryCue::Wall ||
                       entry->cue == game::GalleryCue::Corner ||
                       entry->cue == game::GalleryCue::Beacon;
  EXPECT_EQ(rms(later, 0) + rms(later, 1) > 0.01, repeats);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, GalleryAsPlayed,
    ::testing::Values(PlayCase{"Joueur 1 : pas en haut à gauche",
                               slots::Player1StepSound,
                               {{0, 1, '1'}, {20, 20, '2'}, {28, 28, '@'}},
                               "\x1b[D",
                               true},
                      PlayCase{"Joueur 1 : choc vers le bas",
                               slots::Player1BumpSound,
                               {{28, 3, '1'}, {20, 20, '2'}, {0, 0, '@'}},
                               "\x1b[B",
                               true},
                      PlayCase{"Joueur 2 : mur en haut",
                               slots::Player2WallSounds + 1,
                               {{5, 4, '2'}, {4, 5, '#'}, {20, 20, '1'}, {28, 28, '@'}},
                               "n",
                               true},
                      PlayCase{"Joueur 1 : mur à deux pas à droite",
                               slots::Player1WallSounds + 6,
                               {{10, 10, '1'}, {10, 13, '#'}, {20, 20, '2'}, {28, 28, '@'}},
                               "\x1b[C",
                               true},
                      PlayCase{
                          "Joueur 2 : coins, murs en haut à gauche et en haut à droite",
                          slots::Player2CornerSounds + 9,
                          {{20, 5, '2'}, {19, 5, '#'}, {19, 7, '#'}, {2, 2, '1'}, {28, 28, '@'}},
                          "n",
                          true},
                      PlayCase{"Balise de l'arrivée, de près",
                               slots::GoalBeaconSound,
                               {{14, 12, '1'}, {14, 14, '@'}, {2, 2, '2'}},
                               "\x1b[C",
                               false}));

TEST(GalleryList, EveryCueOfBothPlayersOnceEachNamedOnce) {
  const std::vector<game::GalleryEntry> entries = game::galleryEntries();
  std::set<std::string> names;
  int perPlayer[3] = {0, 0, 0};
  for (const game::GalleryEntry& e : entries) {
    EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
    if (e.cue == game::GalleryCue::Step || e.cue == game::GalleryCue::Bump ||
        e.cue == game::GalleryCue::Wall || e.cue == game::GalleryCue::Corner ||
        e.cue == game::GalleryCue::Goal) {
      ++perPlayer[e.player];
    }
  }
  // 5 steps, 4 bumps, 8 walls, 16 corner chords and the arrival, for each player.
  EXPECT_EQ(perPlayer[1], 34);
  EXPECT_EQ(perPlayer[2], 34);
  EXPECT_EQ(entries.front().name, "Joueur 1 : pas en haut à gauche");
  EXPECT_EQ(game::galleryLine(2, 77, entries[2]), "3/77 : Joueur 1 : pas au milieu");
}

}  // namespace
