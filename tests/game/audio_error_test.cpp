// An audio error in a run of the game, in this process: the error line and the key wait come
// first, then the run returns -1 with the audio layer shut down, its output thread stopped, so
// that nothing of the layer runs while the program ends.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "audio/audio.h"
#include "game/game.h"
#include "support/key_pipe.h"
#include "support/temp_dir.h"

namespace {

int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

TEST(AudioError, TheRunReturnsMinusOneWithTheOutputThreadStopped) {
  testing_support::TempDir dir;
  // The wave writer cannot create a file in a folder that does not exist: the layer goes on
  // with its silent output, which mixes on a thread of its own.
  dir.write("alsoft.conf",
            "[general]\ndrivers = wave\n[wave]\nfile = " + dir.file("none/out.wav") + "\n");
  setenv("ALSOFT_CONF", dir.file("alsoft.conf").c_str(), 1);
  // A sound file that opens but does not decode fails the loading of the sound list.
  dir.write("Niveau/level0/liste_son.txt", "bad.wav\n");
  dir.write("Niveau/level0/bad.wav", "not a sound");

  const testing_support::KeyPipe keys;
  ASSERT_TRUE(keys.open());
  ASSERT_TRUE(keys.type("x"));  // the key the error waits for

  const int threadsBefore = threadCount();
  auto game = std::make_unique<game::Game>();
  game->options.levelRoot = dir.path() + "/";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = game::runGame(*game);
  const std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  const int threadsAfter = threadCount();

  EXPECT_EQ(status, -1);
  EXPECT_EQ(out, std::string("FMOD error! (4) ") + audio::describe(audio::ErrFileFormat) +
                     "\nAppuyez sur une touche pour continuer...\n");
  EXPECT_EQ(threadsAfter, threadsBefore) << "the audio layer still runs";

  // The same output keeps a thread while it is open; without it the check above shows nothing.
  audio::System probe;
  ASSERT_EQ(probe.create(), audio::Ok);
  testing::internal::CaptureStderr();
  ASSERT_EQ(probe.init(game::EngineChannelCount), audio::Ok);
  testing::internal::GetCapturedStderr();
  EXPECT_GT(threadCount(), threadsBefore);
}

}  // namespace
