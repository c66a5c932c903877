// Without a configuration of the user's, the layer asks OpenAL Soft for short periods and
// leaves no trace of the configuration it wrote for that.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "audio/audio.h"
#include "support/temp_dir.h"

namespace {

TEST(LatencyConfig, ShortPeriodsWhenTheUserSetNone) {
  testing_support::TempDir dir;
  unsetenv("ALSOFT_CONF");
  setenv("HOME", dir.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", dir.file("xdg").c_str(), 1);
  setenv("TMPDIR", dir.file("tmp").c_str(), 1);
  std::filesystem::create_directories(dir.file("tmp"));
  setenv("ALSOFT_DRIVERS", "null", 1);  // OpenAL Soft's own silent device always opens
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  ASSERT_EQ(system.init(32), audio::Ok);
  double latency = 1;
  ASSERT_EQ(system.outputLatency(latency), audio::Ok);
  // Its default of 3 periods of 1024 frames would be about 64 ms or more.
  EXPECT_LT(latency, 0.020);
  EXPECT_GT(latency, 0.0);
  EXPECT_EQ(getenv("ALSOFT_CONF"), nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
}

}  // namespace
