#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "sound/sound_bank.h"
#include "support/temp_dir.h"

namespace {

using levels::LoadStatus;
using sound::SoundBank;
using testing_support::TempDir;

class Bank : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(system_.create(), audio::Ok);
    ASSERT_EQ(system_.initLoopback(32, 44100), audio::Ok);
    root_ = dir_.path() + "/";
  }

  // A short tone whose sample rate tells the files apart as the default frequency.
  void sound(const std::string& relative, int sampleRate, std::size_t frames = 64) {
    const std::string path = dir_.file(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<float> samples(frames, 0.25f);
    ASSERT_EQ(audio::writeSoundFile(path, samples, sampleRate, audio::SoundFileFormat::Wav16),
              audio::Ok);
  }

  void list(const std::string& text) { dir_.write("Niveau/level0/liste_son.txt", text); }

  // Loads level 0's list; returns what it printed.
  std::string load(int expectedResult = audio::Ok) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(bank_.loadSoundList(0, system_, status_, root_), expectedResult);
    return testing::internal::GetCapturedStdout();
  }

  TempDir dir_;
  std::string root_;
  audio::System system_;
  SoundBank bank_;
  LoadStatus status_ = levels::MapMissing;  // anything the load must overwrite
};

TEST_F(Bank, EveryLineFillsItsOwnRowFoundOrNot) {
  sound("Niveau/level0/a.wav", 8000);
  sound("Niveau/level0/b.wav", 11025);
  sound("Niveau/level0/d.wav", 22050);
  dir_.write("Niveau/level0/folder/x", "");
  list("a.wav\nb.wav\nmissing.wav\nd.wav\n\nfolder\na.wav \n");

  EXPECT_EQ(load(), "Fichier de son initialise\n");
  EXPECT_EQ(status_, levels::LoadOk);
  EXPECT_EQ(bank_.count(), 3);
  const std::vector<float> frequencies = {8000, 11025, 0, 22050, 0, 0, 0};
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(bank_.defaultFrequency(row), frequencies[row]) << row;
    EXPECT_EQ(bank_.sound(row).empty(), frequencies[row] == 0) << row;
  }
  EXPECT_EQ(bank_.entry(2).fileName, "missing.wav");
  EXPECT_EQ(bank_.entry(2).path, "");
  EXPECT_EQ(bank_.entry(3).path, root_ + "./Niveau/level0/d.wav");
  EXPECT_EQ(bank_.entry(6).fileName, "a.wav ");  // no trimming: names no file

  // A row without a sound cannot be played.
  audio::Channel channel;
  EXPECT_EQ(system_.playSound(bank_.sound(2), channel), audio::ErrInvalidHandle);
  EXPECT_EQ(system_.playSound(bank_.sound(3), channel), audio::Ok);
}

TEST_F(Bank, MissingListPrintsErrorAndLoadsNothing) {
  EXPECT_EQ(load(), "ERROR");
  EXPECT_EQ(status_, levels::SoundListMissing);
  EXPECT_EQ(bank_.count(), 0);
}

TEST_F(Bank, EmptyListLoadsNoSoundButSucceeds) {
  list("");
  EXPECT_EQ(load(), "Fichier de son initialise\n");
  EXPECT_EQ(status_, levels::LoadOk);
  EXPECT_EQ(bank_.count(), 0);
}

TEST_F(Bank, At65RowsTheRestOfTheListIsIgnored) {
  sound("Niveau/level0/s.wav", 8000);
  sound("Niveau/level0/t.wav", 8000);
  std::string text;
  for (int i = 0; i < 65; ++i) text += "s.wav\n";
  list(text);
  load();
  EXPECT_EQ(bank_.count(), 65);

  SoundBank longer;
  list(text + "t.wav\nt.wav\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(longer.loadSoundList(0, system_, status_, root_), audio::Ok);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(longer.count(), 65);
  EXPECT_EQ(longer.entry(64).fileName, "s.wav");
}

TEST_F(Bank, UndecodableFileIsAnEngineError) {
  dir_.write("Niveau/level0/broken.wav", "not a sound");
  list("broken.wav\n");
  load(audio::ErrFileFormat);

  sound("Niveau/level0/a.wav", 8000);
  list("a.wav\n");
  load();
  dir_.write("Niveau/level1/a.wav", "not a sound either");
  EXPECT_EQ(bank_.applyLevelOverrides(1, system_, root_), audio::ErrFileFormat);
}

TEST_F(Bank, LevelsReplaceTheFirst50RowsAndReuseWhatTheyDecoded) {
  std::string text;
  for (int row = 0; row < 56; ++row) {
    const std::string name = "s" + std::to_string(row) + ".wav";
    sound("Niveau/level0/" + name, 8000);
    text += name + "\n";
  }
  list(text);
  load();
  ASSERT_EQ(bank_.count(), 56);
  sound("Niveau/level1/s0.wav", 16000);
  sound("Niveau/level1/s49.wav", 16000);
  sound("Niveau/level1/s55.wav", 16000);
  sound("Niveau/level2/s0.wav", 32000);

  EXPECT_EQ(bank_.applyLevelOverrides(1, system_, root_), audio::Ok);
  EXPECT_EQ(bank_.defaultFrequency(0), 16000);
  EXPECT_EQ(bank_.defaultFrequency(49), 16000);
  EXPECT_EQ(bank_.defaultFrequency(55), 8000);  // past the rows a level may replace
  EXPECT_EQ(bank_.defaultFrequency(1), 8000);   // no file in level 1: kept
  EXPECT_EQ(bank_.entry(0).path, root_ + "./Niveau/level1/s0.wav");
  EXPECT_EQ(bank_.count(), 56);

  // Replaying level 1 takes the sound already held: the file, now spoiled, is not decoded.
  bank_.restoreLevelZeroSounds();
  dir_.write("Niveau/level1/s0.wav", "spoiled");
  EXPECT_EQ(bank_.applyLevelOverrides(1, system_, root_), audio::Ok);
  EXPECT_EQ(bank_.defaultFrequency(0), 16000);

  EXPECT_EQ(bank_.applyLevelOverrides(2, system_, root_), audio::Ok);
  EXPECT_EQ(bank_.defaultFrequency(0), 32000);
  EXPECT_EQ(bank_.defaultFrequency(49), 16000);  // level 2 has none: level 1's stays

  // Starting over at level 0 brings back its sounds without reading a file.
  const int decoded = bank_.decodedSoundCount();
  std::filesystem::remove_all(dir_.file("Niveau/level0"));
  bank_.restoreLevelZeroSounds();
  EXPECT_EQ(bank_.decodedSoundCount(), decoded);
  for (int row : {0, 49}) {
    EXPECT_EQ(bank_.defaultFrequency(row), 8000) << row;
    EXPECT_EQ(bank_.entry(row).path, root_ + "./Niveau/level0/s" + std::to_string(row) + ".wav");
    audio::Channel channel;
    EXPECT_EQ(system_.playSound(bank_.sound(row), channel), audio::Ok) << row;
  }
}

TEST_F(Bank, ReleaseFreesEachSoundOfRows0To31Once) {
  sound("Niveau/level0/a.wav", 8000);
  sound("Niveau/level0/b.wav", 11025);
  // Row 0 and row 5 share one file, row 40 too; row 3 has no sound.
  std::string text = "a.wav\nb.wav\nb.wav\nmissing.wav\nb.wav\na.wav\n";
  for (int row = 6; row < 40; ++row) text += "b.wav\n";
  text += "a.wav\n";
  list(text);
  load();
  EXPECT_EQ(bank_.releaseSounds(), audio::Ok);
  for (int row : {0, 1, 5, 31, 40}) EXPECT_TRUE(bank_.sound(row).empty()) << row;
  EXPECT_EQ(bank_.releaseSounds(), audio::Ok);  // nothing left to release twice
}

// Whatever stands where a listed file should be, the load goes on without waiting on it, and
// stderr names each name that got no sound, with why.
TEST_F(Bank, EveryListedNameWithoutASoundIsNamedOnStderr) {
  sound("Niveau/level0/a.wav", 8000);
  ASSERT_EQ(mkfifo(dir_.file("Niveau/level0/pipe.wav").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir_.file("Niveau/level0/zero.wav"));
  std::filesystem::create_symlink("loop.wav", dir_.file("Niveau/level0/loop.wav"));
  dir_.write("Niveau/level0/folder/x", "");
  const std::string tooLong(PATH_MAX - 8, 'n');
  list("a.wav\npipe.wav\nzero.wav\nloop.wav\nfolder\nmissing.wav\n\n" + tooLong + "\n");
  alarm(10);  // a load that waits on the pipe ends the test here
  testing::internal::CaptureStderr();
  load();
  const std::string warnings = testing::internal::GetCapturedStderr();
  alarm(0);
  EXPECT_EQ(bank_.count(), 1);
  const std::string level0 = root_ + "./Niveau/level0/";
  for (const std::string& line :
       {"Son 1 ignoré : « " + level0 + "pipe.wav » n'est pas un fichier ordinaire\n",
        "Son 2 ignoré : « " + level0 + "zero.wav » n'est pas un fichier ordinaire\n",
        "Son 3 ignoré : « " + level0 + "loop.wav » illisible (Too many levels of symbolic links)\n",
        "Son 4 ignoré : « " + level0 + "folder » introuvable\n",
        "Son 5 ignoré : « " + level0 + "missing.wav » introuvable\n",
        std::string("Son 7 ignoré : « ") + level0 + "nnn"}) {
    EXPECT_NE(warnings.find(line), std::string::npos) << line << "\nin:\n" << warnings;
  }
  EXPECT_NE(warnings.find("» illisible : chemin trop long\n"), std::string::npos) << warnings;
  EXPECT_EQ(warnings.find("Son 0 "), std::string::npos) << "a sound that loads is no news";
  EXPECT_EQ(warnings.find("Son 6 "), std::string::npos) << "an empty line names no file";
}

// The budget counts what a level keeps: level 0's sounds and the rows as the level leaves
// them. The sound that crosses it is refused, named, and not held.
TEST_F(Bank, ASoundAboveTheBudgetIsRefusedAndNamed) {
  constexpr std::size_t LongFrames = 100000;
  sound("Niveau/level0/a.wav", 8000);
  sound("Niveau/level0/b.wav", 8000);
  list("a.wav\nb.wav\n");
  load();
  const std::size_t small = bank_.heldBytes();
  sound("Niveau/level1/a.wav", 8000, LongFrames);
  sound("Niveau/level2/a.wav", 8000, LongFrames);
  sound("Niveau/level3/b.wav", 8000, LongFrames);
  ASSERT_EQ(bank_.applyLevelOverrides(1, system_, root_), audio::Ok);
  const std::size_t large = bank_.heldBytes() - small;
  ASSERT_GT(large, 100 * small);

  // Room for level 0 and one long sound, not two.
  SoundBank bounded(small + large + large / 2);
  testing::internal::CaptureStdout();
  ASSERT_EQ(bounded.loadSoundList(0, system_, status_, root_), audio::Ok);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(bounded.applyLevelOverrides(1, system_, root_), audio::Ok);
  // Level 1's sound of row 0 goes with level 2, which replaces it: only one counts.
  EXPECT_EQ(bounded.applyLevelOverrides(2, system_, root_), audio::Ok);
  EXPECT_EQ(bounded.failureNote(), "");
  EXPECT_EQ(bounded.releaseUnusedSounds(), audio::Ok);
  EXPECT_EQ(bounded.heldBytes(), small + large);
  // Level 3 keeps level 2's row 0 and adds a row 1 of its own: one too many.
  EXPECT_EQ(bounded.applyLevelOverrides(3, system_, root_), audio::ErrNoMemory);
  EXPECT_NE(bounded.failureNote().find("« " + root_ + "./Niveau/level3/b.wav » : avec lui"),
            std::string::npos)
      << bounded.failureNote();
  EXPECT_EQ(bounded.heldBytes(), small + large);
  EXPECT_EQ(bounded.entry(1).path, root_ + "./Niveau/level0/b.wav");

  // At load the same holds for level 0's own sounds.
  SoundBank tiny(small / 2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(tiny.loadSoundList(0, system_, status_, root_), audio::ErrNoMemory);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(tiny.failureNote().find("./Niveau/level0/b.wav"), std::string::npos);
}

// A level's own sounds are let go once no row uses them, before the next level decodes its
// own, but for the rows spared; level 0's always stay.
TEST_F(Bank, SoundsNoRowUsesAreReleasedLevelZerosStay) {
  std::string text;
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
    sound(std::string("Niveau/level0/") + name, 8000);
    text += std::string(name) + "\n";
  }
  list(text);
  load();
  const std::size_t levelZero = bank_.heldBytes();
  sound("Niveau/level1/a.wav", 16000);
  sound("Niveau/level1/b.wav", 16000);
  sound("Niveau/level2/a.wav", 32000);

  ASSERT_EQ(bank_.applyLevelOverrides(1, system_, root_), audio::Ok);
  audio::Channel playing;
  ASSERT_EQ(system_.playSound(bank_.sound(0), playing), audio::Ok);
  ASSERT_EQ(bank_.applyLevelOverrides(2, system_, root_, {0}), audio::Ok);
  bool stillPlaying = false;
  ASSERT_EQ(playing.isPlaying(stillPlaying), audio::Ok);
  EXPECT_TRUE(stillPlaying) << "a spared row's sound plays on";
  EXPECT_EQ(bank_.decodedSoundCount(), 6);
  EXPECT_EQ(bank_.releaseUnusedSounds(), audio::Ok);
  // Level 1's a.wav is gone; its b.wav still plays in row 1, which level 2 does not replace.
  EXPECT_EQ(bank_.decodedSoundCount(), 5);
  EXPECT_EQ(bank_.defaultFrequency(1), 16000);
  audio::Channel channel;
  for (int row : {0, 1, 2}) EXPECT_EQ(system_.playSound(bank_.sound(row), channel), 0) << row;

  // Without a spared row, what the replaced rows used goes within the call.
  sound("Niveau/level3/a.wav", 11025);
  sound("Niveau/level3/b.wav", 11025);
  ASSERT_EQ(bank_.applyLevelOverrides(3, system_, root_), audio::Ok);
  EXPECT_EQ(bank_.decodedSoundCount(), 5);  // level 0's three and level 3's two

  bank_.restoreLevelZeroSounds();
  EXPECT_EQ(bank_.releaseUnusedSounds(), audio::Ok);
  EXPECT_EQ(bank_.decodedSoundCount(), 3);
  EXPECT_EQ(bank_.heldBytes(), levelZero);
  for (int row : {0, 1, 2}) {
    EXPECT_EQ(bank_.defaultFrequency(row), 8000) << row;
    EXPECT_EQ(system_.playSound(bank_.sound(row), channel), audio::Ok) << row;
  }
}

}  // namespace
