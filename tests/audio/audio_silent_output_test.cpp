// Without any output device the game goes on in silence, warned once, and sounds still end
// in real time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "audio/audio.h"
#include "support/channel_wait.h"
#include "support/temp_dir.h"

namespace {

TEST(SilentOutput, NoDeviceGivesOneWarningAndSoundsStillEnd) {
  testing_support::TempDir dir;
  // The wave writer cannot create a file in a folder that does not exist: no device opens.
  dir.write("alsoft.conf",
            "[general]\ndrivers = wave\n[wave]\nfile = " + dir.file("none/out.wav") + "\n");
  setenv("ALSOFT_CONF", dir.file("alsoft.conf").c_str(), 1);
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  testing::internal::CaptureStderr();
  const int result = system.init(32);
  const std::string warnings = testing::internal::GetCapturedStderr();
  ASSERT_EQ(result, audio::Ok);
  EXPECT_EQ(warnings, "Attention : aucune sortie audio disponible, le jeu continue sans son.\n");

  int rate = 0;
  ASSERT_EQ(system.outputRate(rate), audio::Ok);
  audio::Sound sound;
  ASSERT_EQ(system.createSoundFromSamples(std::vector<float>(rate / 10, 0.5f), rate,
                                          audio::ModeLoopOff, sound),
            audio::Ok);
  audio::Channel channel;
  ASSERT_EQ(system.playSound(sound, channel), audio::Ok);
  const double ended = testing_support::secondsUntilEnded(channel);
  EXPECT_GE(ended, 0.0) << "the sound never ended";
  EXPECT_GE(ended, 0.08);
}

}  // namespace
