// A game playing silently while no sound server answers looks for one once a second. The
// drivers' complaints at each look stay off the screen, and no line that another part of the
// game writes to stderr meanwhile is lost.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "support/channel_wait.h"
#include "support/pulse_server.h"

namespace {

using testing_support::gamePasses;
using testing_support::PulseServer;

// Three looks for the device, at the start and a second apart, and some margin.
constexpr double RetriesSeconds = 2.5;
constexpr auto LinePause = std::chrono::microseconds(200);

TEST(PulseQuiet, LooksForTheDeviceWithoutAWordAndWithoutLosingAnyoneElsesLines) {
  // No server is started: its runtime folder and socket are where the game looks, and
  // nothing answers there. ALSA's default device is a card no machine has, so that each look
  // through ALSA fails with an error line of ALSA's own on any machine.
  PulseServer server;
  server.exportEnvironment();
  std::string home;
  for (const auto& [name, value] : server.clientEnvironment()) {
    if (name == "HOME") home = value;
  }
  ASSERT_FALSE(home.empty());
  {
    std::ofstream asoundrc(home + "/.asoundrc");
    asoundrc << "pcm.!default { type hw card \"dedale_none\" }\n";
  }
  unsetenv("ALSOFT_CONF");
  unsetenv("ALSOFT_DRIVERS");
  unsetenv("ALSOFT_LOGLEVEL");

  testing::internal::CaptureStderr();
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  ASSERT_EQ(system.init(8), audio::Ok);
  int rate = 0;
  ASSERT_EQ(system.outputRate(rate), audio::Ok);
  audio::Sound timer;
  ASSERT_EQ(system.createSoundFromSamples(std::vector<float>(rate * 5, 0.0f), rate,
                                          audio::ModeLoopOff, timer),
            audio::Ok);
  audio::Channel timing;
  ASSERT_EQ(system.playSound(timer, timing), audio::Ok);

  // Another thread of the game writes its own lines all along, straight to the descriptor.
  std::atomic<bool> writing{true};
  int written = 0;
  std::thread writer([&] {
    while (writing) {
      const std::string line = "ligne " + std::to_string(written) + "\n";
      if (write(STDERR_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
        ++written;
      }
      std::this_thread::sleep_for(LinePause);
    }
  });
  gamePasses(system, timing, RetriesSeconds);
  writing = false;
  writer.join();
  const std::string captured = testing::internal::GetCapturedStderr();

  std::istringstream lines(captured);
  std::string line;
  std::vector<std::string> others;
  int next = 0;
  int missing = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("ligne ", 0) != 0) {
      others.push_back(line);
      continue;
    }
    const int number = std::stoi(line.substr(6));
    if (number > next) missing += number - next;
    next = number + 1;
  }
  missing += written - next;
  EXPECT_EQ(missing, 0) << "of " << written << " lines written";
  EXPECT_EQ(others, std::vector<std::string>{
                        "Attention : aucune sortie audio disponible, le jeu continue sans son."});
  bool playing = false;
  ASSERT_EQ(timing.isPlaying(playing), audio::Ok);
  EXPECT_TRUE(playing);
}

}  // namespace
