// The level pack laid out by the build: the sound list and its files, each level's map and
// timer, and a generator that gives the same bytes every time and refuses broken levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "board/board.h"
#include "board/paths.h"
#include "cues/spatial.h"
#include "cues/wall_cues.h"
#include "levels/map_file.h"
#include "pack/level_timer.h"
#include "sound/slot_plan.h"
#include "support/run_program.h"
#include "support/sound_distance.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string PackDir = DEDALE_PACK_DIR;
const std::string LevelsDir = DEDALE_LEVELS_DIR;
// The prefix takes 16 characters, and 49 - 16 leaves 33.
constexpr int LongestNameInLevel0 = 33;  // "./Niveau/level0/" + name must fit in 49 characters
constexpr float ClickLimit = 0.02f;      // largest first or last sample that does not click
constexpr int WallSenses = 8;            // wall cues per player: 4 near, 4 far
// One sound for each subset of the four diagonal walls: 2 to the power of 4.
constexpr int CornerCombinations = 16;
constexpr int DiagonalWalls = 4;
constexpr double NearAboveFarDb = 10.0;
constexpr double NoteLoudnessToleranceDb = 1.0;
constexpr float NearCopyGain = 1.122f;  // +1 dB
constexpr float NearCopyNudge = 0.01f;

// The default root is the pack laid out by the build; the generator tests pass their own output
// folder instead.
std::string level0(const std::string& root = PackDir) { return root + "/Niveau/level0"; }

// The line number, counted from 0, is the slot, so the order of the list matters and an empty line
// still takes up a slot.
std::vector<std::string> soundList(const std::string& root = PackDir) {
  std::vector<std::string> names;
  std::istringstream in(testing_support::readWholeFile(level0(root) + "/liste_son.txt"));
  for (std::string name; std::getline(in, name);) names.push_back(name);
  return names;
}

// Counts one sample per moment, so it holds for mono sounds only. The sample rate must not be
// zero; lengthOf below checks that before it calls this.
double seconds(const audio::DecodedSound& sound) {
  return static_cast<double>(sound.samples.size()) / sound.sampleRate;
}

// Root mean square level of the part between two times in seconds. The end is clipped to the
// length of the sound, and a part with no samples gives 0 rather than a division by zero. `from`
// must not be negative, because it is cast to an unsigned index.
double rms(const audio::DecodedSound& sound, double from, double to) {
  const size_t first = static_cast<size_t>(from * sound.sampleRate);
  const size_t last = std::min(sound.samples.size(), static_cast<size_t>(to * sound.sampleRate));
  double sum = 0;
  for (size_t i = first; i < last; ++i) sum += sound.samples[i] * sound.samples[i];
  return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0;
}

// Runs the generator with `args` and returns its exit status, -1 if it did not exit.
int runGenerator(const std::vector<std::string>& args) {
  std::vector<std::string> all = {DEDALE_PACK_TOOL};
  all.insert(all.end(), args.begin(), args.end());
  return testing_support::runProgram(all);
}

// Every file under `root`, as paths relative to it, sorted.
std::vector<std::string> filesUnder(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).string());
  }
  // Directory iteration has no fixed order, so two equal trees could list their files differently;
  // sorting lets the lists be compared directly.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SoundPack, ListNamesADecodableSoundForEverySlotThatIsPlayed) {
  const std::vector<std::string> names = soundList();
  ASSERT_GE(names.size(), static_cast<size_t>(slots::MinimumSoundCount));
  ASSERT_LE(names.size(), static_cast<size_t>(slots::SoundBankCapacity));
  for (size_t slot = 0; slot < names.size(); ++slot) {
    const std::string& name = names[slot];
    ASSERT_FALSE(name.empty()) << "slot " << slot;
    EXPECT_LE(name.size(), static_cast<size_t>(LongestNameInLevel0)) << name;
    audio::DecodedSound sound;
    ASSERT_EQ(audio::decodeSoundFile(level0() + "/" + name, sound), audio::Ok) << name;
    ASSERT_FALSE(sound.samples.empty()) << name;
    // A sound that starts or stops far from zero makes the output jump from or to silence, which
    // is heard as a click.
    const float first = std::fabs(sound.samples.front());
    const float last = std::fabs(sound.samples.back());
    EXPECT_LT(std::max(first, last), ClickLimit) << name << " starts or ends with a click";
    // The comparison by absolute value may pick a negative sample, so the result needs fabs once
    // more.
    const float peak =
        std::fabs(*std::max_element(sound.samples.begin(), sound.samples.end(),
                                    [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
    // The unused slot must still name a file that decodes, because slots are counted by line, but
    // it may be silent.
    if (static_cast<int>(slot) != slots::UnusedSound) {
      EXPECT_GT(peak, 0.1f) << name;
    }
  }
  // Sorting puts equal names side by side, where adjacent_find sees them.
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
      << "two slots share a file, so one level override would replace both";
}

// Walks both lists slot by slot. Outside the spoken slots the names must be equal, so both
// languages play the very same file; in the spoken ones the name and the decoded samples must both
// differ.
TEST(SoundPack, TheEnglishListSharesEverySoundButTheSpeechWhichItSaysInEnglish) {
  const std::vector<std::string> french = soundList();
  std::vector<std::string> english;
  std::istringstream in(testing_support::readWholeFile(level0() + "/liste_son.en.txt"));
  for (std::string name; std::getline(in, name);) english.push_back(name);
  // Fatal, because the loop uses one index for both lists.
  ASSERT_EQ(english.size(), french.size());
  const int spoken[] = {slots::IdleReminderSound, slots::IntroSound,       slots::LostSound,
                        slots::Player1GoalSound,  slots::Player2GoalSound, slots::QuitPromptSound,
                        slots::PauseSound};
  for (size_t slot = 0; slot < french.size(); ++slot) {
    const bool speech = std::find(std::begin(spoken), std::end(spoken), slot) != std::end(spoken);
    if (!speech) {
      EXPECT_EQ(english[slot], french[slot]) << "slot " << slot;
      continue;
    }
    ASSERT_NE(english[slot], french[slot]) << "slot " << slot;
    EXPECT_LE(english[slot].size(), static_cast<size_t>(LongestNameInLevel0)) << english[slot];
    audio::DecodedSound said, dit;
    ASSERT_EQ(audio::decodeSoundFile(level0() + "/" + english[slot], said), audio::Ok);
    ASSERT_EQ(audio::decodeSoundFile(level0() + "/" + french[slot], dit), audio::Ok);
    EXPECT_EQ(said.sampleRate, dit.sampleRate) << english[slot];
    // A different name is not enough, as the second file could be a copy of the first.
    EXPECT_NE(said.samples, dit.samples) << english[slot];
    // The same role in both voices: the English may be shorter or longer, not another thing.
    EXPECT_GT(seconds(said), 0.5 * seconds(dit)) << english[slot];
    // With the check above, a French sound of 20 seconds allows an English one between 10 and 30
    // seconds long.
    EXPECT_LT(seconds(said), 1.5 * seconds(dit)) << english[slot];
  }
}

// Lengths that make each role work in play: short repeating cues, a one-second beacon, an
// intro that does not keep players waiting, and a pause sound and an idle reminder that come
// back about every 30 s, since the game repeats them as soon as they end.
struct LengthCase {
  int slot;
  double shortest;  // seconds
  double longest;
};

TEST(SoundPack, EachRoleHasAPlayableLength) {
  const std::vector<LengthCase> cases = {
      {slots::GoalBeaconSound, 0.8, 1.3},     {slots::IntroSound, 15, 50},
      {slots::IdleReminderSound, 25, 30},     {slots::PauseSound, 25, 30},
      {slots::Player1StepSound, 0.05, 0.25},  {slots::Player2StepSound, 0.05, 0.25},
      {slots::Player1BumpSound, 0.05, 0.3},   {slots::Player2BumpSound, 0.05, 0.3},
      {slots::PlayersCollideSound, 0.05, 0.4}};
  const std::vector<std::string> names = soundList();
  ASSERT_GE(names.size(), static_cast<size_t>(slots::MinimumSoundCount));
  auto lengthOf = [&](int slot) {
    audio::DecodedSound sound;
    EXPECT_EQ(audio::decodeSoundFile(level0() + "/" + names[slot], sound), audio::Ok);
    return sound.sampleRate > 0 ? seconds(sound) : 0.0;
  };
  for (const LengthCase& c : cases) {
    const double length = lengthOf(c.slot);
    EXPECT_GE(length, c.shortest) << names[c.slot];
    EXPECT_LE(length, c.longest) << names[c.slot];
  }
  for (int sense = 0; sense < WallSenses; ++sense) {
    for (int first : {slots::Player1WallSounds, slots::Player2WallSounds}) {
      const double length = lengthOf(first + sense);
      EXPECT_GE(length, 0.2) << names[first + sense];
      EXPECT_LE(length, 0.5) << names[first + sense];
    }
  }
}

// The game moves pitches by fixed steps that depend on each file's sample rate: the steps and
// the beacon must stay within a pleasant range over the whole board, and up/down nudges of
// walls and bumps must be clearly heard.
TEST(SoundPack, SampleRatesKeepPitchMovesAudibleAndPleasant) {
  const std::vector<std::string> names = soundList();
  ASSERT_GE(names.size(), static_cast<size_t>(slots::MinimumSoundCount));
  auto rateOf = [&](int slot) {
    audio::DecodedSound sound;
    EXPECT_EQ(audio::decodeSoundFile(level0() + "/" + names[slot], sound), audio::Ok);
    return static_cast<float>(sound.sampleRate);
  };
  for (int slot : {slots::GoalBeaconSound, slots::Player1StepSound, slots::Player2StepSound}) {
    const float f = rateOf(slot);
    // Dividing by the file's own rate turns the playback rate into a pitch ratio, where 1.0 is the
    // sound as recorded. A ratio of 1.15 is about 2.4 semitones up, 1.5 about 7 up, and 0.6 almost
    // 9 down. Row 0, the top of the board, must be the higher end.
    const float top = cues::pitchForRow(f, 0) / f;
    const float bottom = cues::pitchForRow(f, board::BoardSize - 1) / f;
    EXPECT_GE(top, 1.15f) << names[slot] << ": rows barely heard";
    EXPECT_LE(top, 1.5f) << names[slot];
    EXPECT_GE(bottom, 0.6f) << names[slot] << ": bottom rows too low";
  }
  // Sounds that are played with an up or down nudge rather than a pitch for the row. Up must reach
  // at least 1.15 times the recorded pitch, and down must land between 0.6 and 0.85.
  std::vector<int> nudged = {slots::Player1BumpSound, slots::Player2BumpSound,
                             slots::PlayersCollideSound};
  for (int s = 0; s < WallSenses; ++s) {
    nudged.push_back(slots::Player1WallSounds + s);
    nudged.push_back(slots::Player2WallSounds + s);
  }
  for (int slot : nudged) {
    const float f = rateOf(slot);
    EXPECT_GE(cues::nudgePitch(f, cues::CueUp) / f, 1.15f) << names[slot];
    EXPECT_LE(cues::nudgePitch(f, cues::CueDown) / f, 0.85f) << names[slot];
    EXPECT_GE(cues::nudgePitch(f, cues::CueDown) / f, 0.6f) << names[slot];
  }
}

// A failed decode is reported with its slot but does not stop the test, since ASSERT cannot be
// used in a function that returns a value. The names list must reach as far as the slot, which
// callers check first.
audio::DecodedSound decodedSlot(const std::vector<std::string>& names, int slot) {
  audio::DecodedSound sound;
  EXPECT_EQ(audio::decodeSoundFile(level0() + "/" + names[slot], sound), audio::Ok) << slot;
  return sound;
}

// The 1 is the channel count: the samples of a pack file are measured as mono.
testing_support::Spectrogram spectrogramOf(const audio::DecodedSound& sound) {
  return testing_support::spectrogramOf(sound.samples, 1, sound.sampleRate);
}

// slotRange(5, 3) gives 5, 6 and 7; a count of 0 gives an empty list.
std::vector<int> slotRange(int first, int count) {
  std::vector<int> range;
  for (int i = 0; i < count; ++i) range.push_back(first + i);
  return range;
}

// Players tell the sounds apart by ear, so no two slots of a family may sound alike: the 16
// corner combinations of each player, the 16 wall cues, and the steps and bumps of both. A
// near copy (a decibel louder, one sample changed) is as alike as two sounds get.
TEST(SoundPack, SoundsOfOneFamilyAreAllDifferent) {
  const std::vector<std::string> names = soundList();
  ASSERT_GE(names.size(), static_cast<size_t>(slots::MinimumSoundCount));
  // Sounds are compared only within their own family, so a step may resemble a bump. The wall
  // family is 16 slots counted from player 1's first one, which takes in player 2's walls only as
  // long as their slots follow directly.
  const std::vector<std::vector<int>> families = {
      slotRange(slots::Player1CornerSounds, CornerCombinations),
      slotRange(slots::Player2CornerSounds, CornerCombinations),
      slotRange(slots::Player1WallSounds, 2 * WallSenses),
      {slots::Player1StepSound, slots::Player2StepSound},
      {slots::Player1BumpSound, slots::Player2BumpSound, slots::PlayersCollideSound}};
  double closest = 1e9;
  for (const std::vector<int>& family : families) {
    std::vector<testing_support::Spectrogram> heard;
    // Each sound is decoded and analysed once, then used for all its pairs; a family of 16 has 120
    // of them.
    for (int slot : family) heard.push_back(spectrogramOf(decodedSlot(names, slot)));
    for (size_t i = 0; i < family.size(); ++i) {
      for (size_t j = i + 1; j < family.size(); ++j) {
        const double d = testing_support::soundDistance(heard[i], heard[j]);
        closest = std::min(closest, d);
        EXPECT_GE(d, testing_support::DistinctDistanceDb)
            << names[family[i]] << " and " << names[family[j]];
      }
    }
  }

  // The rest of the test checks the measure itself: if a near copy also came out as distinct, the
  // distances above would prove nothing. The copy is made from a wall cue by scaling every sample
  // and then shifting one of them.
  audio::DecodedSound wall = decodedSlot(names, slots::Player1WallSounds);
  audio::DecodedSound copy = wall;
  for (float& sample : copy.samples) sample *= NearCopyGain;
  // This picks the highest positive sample, not the largest by absolute value; lowering it by 0.01
  // changes the shape at a single point. The iterator points into the copy, so the original stays
  // as decoded.
  const auto loudest = std::max_element(copy.samples.begin(), copy.samples.end());
  *loudest -= NearCopyNudge;
  // Makes sure that the pair really differs, since two identical sounds would be close under any
  // measure.
  ASSERT_NE(copy.samples, wall.samples);
  const double copyDistance =
      testing_support::soundDistance(spectrogramOf(wall), spectrogramOf(copy));
  EXPECT_LT(copyDistance, testing_support::DistinctDistanceDb);
  std::printf("closest sounds of a family: %.1f dB apart; a near copy: %.1f dB\n", closest,
              copyDistance);
}

// At the same channel volume a near wall is at least 10 dB louder than the far wall of its
// direction (the game halves the far wall's volume on top of that), so that loudness alone
// tells them apart.
TEST(SoundPack, NearWallsStandTenDecibelsAboveFarWalls) {
  const std::vector<std::string> names = soundList();
  ASSERT_GE(names.size(), static_cast<size_t>(slots::MinimumSoundCount));
  double least = 1e9, most = -1e9;
  for (int first : {slots::Player1WallSounds, slots::Player2WallSounds}) {
    // The far cue of a direction lies four slots after its near one: direction 0 compares first
    // with first + 4, and direction 3 compares first + 3 with first + 7.
    for (int direction = 0; direction < WallSenses / 2; ++direction) {
      const audio::DecodedSound near = decodedSlot(names, first + direction);
      const audio::DecodedSound far = decodedSlot(names, first + direction + WallSenses / 2);
      // Both values are in decibels, so their difference is a ratio of power, and 10 dB means ten
      // times as much.
      const double apart = testing_support::peakFramePowerDb(near.samples, 1, near.sampleRate) -
                           testing_support::peakFramePowerDb(far.samples, 1, far.sampleRate);
      least = std::min(least, apart);
      most = std::max(most, apart);
      EXPECT_GE(apart, NearAboveFarDb) << names[first + direction];
    }
  }
  std::printf("near walls %.1f .. %.1f dB above far walls at the same volume\n", least, most);
}

// A corner note is as loud alone as in the full chord: loudness says nothing the notes do not.
TEST(SoundPack, CornerNotesAreAsLoudInEveryChord) {
  const std::vector<std::string> names = soundList();
  ASSERT_GE(names.size(), static_cast<size_t>(slots::MinimumSoundCount));
  // The sum of squares is not divided by the length, so a note that rings longer counts as more
  // energy. Adding up in double keeps small samples from being lost in a large sum.
  auto energy = [](const audio::DecodedSound& sound) {
    double sum = 0;
    for (float sample : sound.samples) sum += static_cast<double>(sample) * sample;
    return sum;
  };
  double farthest = 0;
  for (int first : {slots::Player1CornerSounds, slots::Player2CornerSounds}) {
    // The last combination has all four diagonal walls. Notes of different pitch add up in energy,
    // roughly, so a quarter of the chord stands for one note.
    const double perNoteInFull =
        energy(decodedSlot(names, first + CornerCombinations - 1)) / DiagonalWalls;
    // Leaves out both ends: the last combination is the reference itself, and the division below
    // needs at least one note.
    for (int c = 1; c < CornerCombinations - 1; ++c) {
      // cornerWalls gives a mask with one bit for each diagonal wall, so the number of set bits is
      // the number of notes in the chord.
      const int notes = __builtin_popcount(static_cast<unsigned>(cues::cornerWalls(c)));
      const double perNote = energy(decodedSlot(names, first + c)) / notes;
      // Positive when a note is louder than in the full chord. The tolerance of 1 dB lets the
      // energy per note lie between about 0.79 and 1.26 times the reference.
      const double louder = 10 * std::log10(perNote / perNoteInFull);
      // Compares without the sign but keeps it, so the printed figure tells whether the worst
      // chord is too loud or too quiet.
      if (std::fabs(louder) > std::fabs(farthest)) farthest = louder;
      EXPECT_NEAR(louder, 0.0, NoteLoudnessToleranceDb) << names[first + c];
    }
  }
  std::printf("a corner note at most %+.1f dB from the same note in the full chord\n", farthest);
}

TEST(SoundPack, EveryLevelHasItsMapAndATimerAsLongAsTheRuleSays) {
  const std::vector<std::string> names = soundList();
  ASSERT_FALSE(names.empty());
  const std::string timerName = names[slots::TimerSound];
  int levels = 0;
  // Goes by the source levels, not by the pack, so a level that the pack lacks fails here instead
  // of being passed over.
  for (int level = 0; fs::exists(LevelsDir + "/level" + std::to_string(level)); ++level) {
    ++levels;
    const std::string folder = PackDir + "/Niveau/level" + std::to_string(level);
    const std::string source = LevelsDir + "/level" + std::to_string(level) + "/carte.txt";
    // The map must reach the pack byte for byte; the steps below are worked out from the source
    // file.
    EXPECT_EQ(testing_support::readWholeFile(folder + "/carte.txt"),
              testing_support::readWholeFile(source))
        << "level " << level;

    std::ifstream in(source, std::ios::binary);
    board::Board grid;
    ASSERT_EQ(levels::applyMapLines(grid, levels::readMapLines(in)), levels::LoadOk);
    // The player with the longer way decides the time: 40 and 44 steps give the timer for 44.
    const int steps =
        std::max(board::stepsToGoal(grid, grid.player1().row(), grid.player1().column()),
                 board::stepsToGoal(grid, grid.player2().row(), grid.player2().column()));
    const int limit = pack::timerSecondsFor(level, steps);

    // Level 0 plays the listed timer; every later level its own, named the same.
    audio::DecodedSound timer;
    ASSERT_EQ(audio::decodeSoundFile(folder + "/" + timerName, timer), audio::Ok)
        << "level " << level;
    // The sound itself is the time limit, so it may not end early; it may run on for less than a
    // second past the rule.
    EXPECT_GE(seconds(timer), limit) << "level " << level;
    EXPECT_LT(seconds(timer), limit + 1.0) << "level " << level;
    // Quiet ticks, louder ones in the last seconds, and a final tone right at the end.
    const double end = seconds(timer);
    // For a timer of 100 seconds the three windows are 0 to 10, 90 to 98 and 99 to 100. The later
    // ones must have at least twice and four times the level of the first, about 6 and 12 dB more.
    const double calm = rms(timer, 0, 10);
    // Without this check a silent start would let almost any ending pass as louder.
    EXPECT_GT(calm, 0) << "level " << level;
    EXPECT_GT(rms(timer, end - 10, end - 2), 2 * calm) << "level " << level;
    EXPECT_GT(rms(timer, end - 1, end), 4 * calm) << "level " << level;
  }
  // The loop ends at the first missing folder, so a wrong source path would otherwise pass without
  // looking at a single level.
  EXPECT_GE(levels, 12);
}

TEST(SoundPackGenerator, GivesTheSameBytesOnEveryRun) {
  testing_support::TempDir first, second;
  // The two runs at once, each into its own folder.
  int secondStatus = -1;
  // The thread writes its status through a reference, so the variable may be read only after the
  // join.
  std::thread secondRun([&] {
    secondStatus = runGenerator({"--levels", LevelsDir, "--out", second.path()});
  });
  const int firstStatus = runGenerator({"--levels", LevelsDir, "--out", first.path()});
  // Joined before the first ASSERT: a fatal failure leaves the function, and destroying a thread
  // that was not joined ends the whole program.
  secondRun.join();
  ASSERT_EQ(firstStatus, 0);
  ASSERT_EQ(secondStatus, 0);
  const std::vector<std::string> files = filesUnder(first.path());
  // The names must match before the contents are compared, because the loop walks only the files
  // of the first run.
  ASSERT_EQ(files, filesUnder(second.path()));
  // There are more files than slots, since the sound lists, the maps and the timers of later
  // levels are written as well.
  EXPECT_GT(files.size(), static_cast<size_t>(slots::MinimumSoundCount));
  for (const std::string& file : files) {
    // EXPECT_TRUE with == keeps a mismatch from printing two whole sound files into the log; the
    // file name is enough.
    EXPECT_TRUE(testing_support::readWholeFile(first.file(file)) ==
                testing_support::readWholeFile(second.file(file)))
        << file;
  }
}

TEST(SoundPackGenerator, ShortIntroLeavesTheRestOfThePackAsItIs) {
  testing_support::TempDir dir;
  const std::string map = testing_support::readWholeFile(LevelsDir + "/level0/carte.txt");
  // A copy of the committed level 0 as the only level, so that its files, the timer included, can
  // be compared with those of the built pack.
  dir.write("levels/level0/carte.txt", map);
  ASSERT_EQ(
      runGenerator({"--levels", dir.file("levels"), "--out", dir.file("out"), "--short-intro"}), 0);
  const std::vector<std::string> names = soundList(dir.file("out"));
  ASSERT_GE(names.size(), static_cast<size_t>(slots::MinimumSoundCount));
  audio::DecodedSound intro;
  ASSERT_EQ(audio::decodeSoundFile(level0(dir.file("out")) + "/" + names[slots::IntroSound], intro),
            audio::Ok);
  EXPECT_LE(seconds(intro), 0.2);
  // Only the intro differs from the full pack.
  for (int slot = 0; slot < slots::MinimumSoundCount; ++slot) {
    if (slot == slots::IntroSound) continue;
    // Slot names come from the new list, so this also fails if the short intro run renamed a sound
    // or changed the order.
    EXPECT_TRUE(testing_support::readWholeFile(level0(dir.file("out")) + "/" + names[slot]) ==
                testing_support::readWholeFile(level0() + "/" + names[slot]))
        << names[slot];
  }
  EXPECT_FALSE(fs::exists(dir.file("out/Niveau/level1"))) << "only the levels given are laid out";
}

TEST(SoundPackGenerator, RefusesLevelsThePlayersCannotFinish) {
  // Solid walls with two separate pockets. Row 5 holds player 1 at column 1 and one open cell
  // beside it; row 9 holds player 2 at column 1 and the goal at column 4. Player 2 can finish in
  // three steps, while rows 6 to 8 keep player 1 out. All three markers are present, so only the
  // missing way can be the reason to refuse this map.
  std::string walledIn;
  for (int r = 0; r < board::BoardSize; ++r) {
    std::string row(board::BoardSize, '#');
    if (r == 5) row.replace(1, 3, "1 #");
    if (r == 9) row.replace(1, 5, "2  @ ");
    walledIn += row + "\n";
  }
  std::string noGoal = walledIn;
  // Turning the only '@' into an open cell gives the second case, a map that already fails to load
  // for want of a goal.
  noGoal[noGoal.find('@')] = ' ';
  struct Case {
    const char* name;
    std::string map;
  };
  for (const Case& c : {Case{"player 1 walled in", walledIn}, Case{"no goal", noGoal}}) {
    testing_support::TempDir dir;
    dir.write("levels/level0/carte.txt", c.map);
    // Status 1 stands for levels that are refused, and 2, checked at the end, for wrong arguments.
    EXPECT_EQ(runGenerator({"--levels", dir.file("levels"), "--out", dir.file("out")}), 1)
        << c.name;
    // A refused level must not leave a sound list behind that would make the folder look like a
    // finished pack.
    EXPECT_FALSE(fs::exists(dir.file("out/Niveau/level0/liste_son.txt"))) << c.name;
  }
  testing_support::TempDir empty;
  // A levels folder without any level is refused in the same way as a broken level.
  EXPECT_EQ(runGenerator({"--levels", empty.path(), "--out", empty.file("out")}), 1);
  EXPECT_EQ(runGenerator({"--out", empty.file("out")}), 2) << "missing --levels";
}

}  // namespace
