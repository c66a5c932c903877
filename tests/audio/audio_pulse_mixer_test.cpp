// The game's stream as the desktop's volume control shows it, read from a real sound server
// of the test's own, PulseAudio or PipeWire: "Dédale", a game, unless the user named it
// otherwise.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "support/pulse_server.h"

namespace {

using testing_support::PulseServer;
using testing_support::ServerKind;

// What the server says of its playback streams and of its clients.
std::string streamProperties(const PulseServer& server) {
  server.exportEnvironment();
  std::string text;
  FILE* out = popen("pactl list sink-inputs 2>/dev/null; pactl list clients 2>/dev/null", "r");
  if (out == nullptr) return text;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) text += line;
  pclose(out);
  return text;
}

// Plays a tone on the server and returns the stream's properties meanwhile.
void playAndRead(PulseServer& server, std::string& properties) {
  std::string why;
  ASSERT_TRUE(server.start()) << server.log();
  server.exportForOpenAl();
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  ASSERT_EQ(system.init(4), audio::Ok);
  audio::Sound sound;
  ASSERT_EQ(system.createSoundFromSamples(std::vector<float>(48000, 0.1f), 48000,
                                          audio::ModeLoopNormal, sound),
            audio::Ok);
  audio::Channel channel;
  ASSERT_EQ(system.playSound(sound, channel), audio::Ok);
  // PipeWire shows a stream once its node is made, a moment after the game played.
  const auto asked = std::chrono::steady_clock::now();
  do {
    properties = streamProperties(server);
  } while (properties.find("Sink Input #") == std::string::npos &&
           std::chrono::steady_clock::now() - asked < std::chrono::seconds(2));
}

class PulseMixer : public ::testing::TestWithParam<ServerKind> {};

TEST_P(PulseMixer, TheStreamIsDedaleInTheRoleOfAGame) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  unsetenv("PULSE_PROP");
  unsetenv("PULSE_PROP_OVERRIDE");
  PulseServer server(GetParam());
  std::string properties;
  playAndRead(server, properties);
  // The stream takes the name from its client. OpenAL Soft gives the stream itself an empty
  // role, so the role of a game stands on the client, where the stream's own cannot hide it.
  const size_t clients = properties.find("Client #");
  ASSERT_NE(clients, std::string::npos) << properties;
  const size_t named = properties.find("application.name = \"Dédale\"");
  EXPECT_LT(named, clients) << properties;
  EXPECT_NE(properties.find("application.name = \"Dédale\"", clients), std::string::npos)
      << properties;
  EXPECT_NE(properties.find("media.role = \"game\"", clients), std::string::npos) << properties;
}

TEST_P(PulseMixer, AUsersOwnPropertiesAreKept) {
  std::string why;
  if (!PulseServer::installed(GetParam(), why)) GTEST_SKIP() << why;
  setenv("PULSE_PROP", "media.role=music", 1);
  unsetenv("PULSE_PROP_OVERRIDE");
  PulseServer server(GetParam());
  std::string properties;
  playAndRead(server, properties);
  EXPECT_NE(properties.find("media.role = \"music\""), std::string::npos) << properties;
  EXPECT_EQ(properties.find("Dédale"), std::string::npos) << properties;
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PulseMixer,
                         ::testing::ValuesIn(testing_support::everyServer()),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                           return std::string(testing_support::serverName(info.param));
                         });

}  // namespace
