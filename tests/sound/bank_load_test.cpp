#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/sound_file.h"
#include "sound/sound_bank.h"
#include "support/temp_dir.h"

namespace {

using board::LoadStatus;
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
  void sound(const std::string& relative, int sampleRate) {
    const std::string path = dir_.file(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<float> samples(64, 0.25f);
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
  LoadStatus status_ = board::MapMissing;  // anything the load must overwrite
};

TEST_F(Bank, EveryLineFillsItsOwnRowFoundOrNot) {
  sound("Niveau/level0/a.wav", 8000);
  sound("Niveau/level0/b.wav", 11025);
  sound("Niveau/level0/d.wav", 22050);
  dir_.write("Niveau/level0/folder/x", "");
  list("a.wav\nb.wav\nmissing.wav\nd.wav\n\nfolder\na.wav \n");

  EXPECT_EQ(load(), "Fichier de son initialise\n");
  EXPECT_EQ(status_, board::LoadOk);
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
  EXPECT_EQ(status_, board::SoundListMissing);
  EXPECT_EQ(bank_.count(), 0);
}

TEST_F(Bank, EmptyListLoadsNoSoundButSucceeds) {
  list("");
  EXPECT_EQ(load(), "Fichier de son initialise\n");
  EXPECT_EQ(status_, board::LoadOk);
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

  EXPECT_EQ(bank_.applyLevelOverrides(2, system_, root_), audio::Ok);
  EXPECT_EQ(bank_.defaultFrequency(0), 32000);
  EXPECT_EQ(bank_.defaultFrequency(49), 16000);  // level 2 has none: level 1's stays

  // Replaying level 1 takes the sound already held: the file, now spoiled, is not decoded.
  dir_.write("Niveau/level1/s0.wav", "spoiled");
  EXPECT_EQ(bank_.applyLevelOverrides(1, system_, root_), audio::Ok);
  EXPECT_EQ(bank_.defaultFrequency(0), 16000);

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

}  // namespace
