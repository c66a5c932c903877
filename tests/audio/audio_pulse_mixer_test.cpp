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
#include "support/channel_wait.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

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

// Opens the layer on whatever server the environment names, and plays a quiet loop on it.
void playQuietLoop(audio::System& system, audio::Sound& sound, audio::Channel& channel) {
  ASSERT_NO_FATAL_FAILURE(testing_support::openLayer(system, 4));
  ASSERT_NO_FATAL_FAILURE(testing_support::playSamples(
      system, std::vector<float>(48000, 0.1f), 48000, audio::ModeLoopNormal, sound, channel));
}

// Plays a tone on the server and returns the stream's properties meanwhile.
void playAndRead(PulseServer& server, std::string& properties) {
  std::string why;
  ASSERT_TRUE(server.start()) << server.log();
  server.exportForOpenAl();
  audio::System system;
  audio::Sound sound;
  audio::Channel channel;
  ASSERT_NO_FATAL_FAILURE(playQuietLoop(system, sound, channel));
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
  // The stream takes the name and the role from its client, where the stream's own cannot
  // hide them.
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

// Which way the mix reaches the server: the layer's own stream, unless the user steered
// OpenAL Soft to a configuration of their own, which the layer then follows.
struct Route {
  const char* name;
  const char* config;  // the text of ALSOFT_CONF's file; none when null
  bool ownStream;
};

class PulseRoute : public testing::TestWithParam<Route> {};

TEST_P(PulseRoute, TheLayersOwnStreamUnlessOpenAlIsSteered) {
  std::string why;
  if (!PulseServer::installed(why)) GTEST_SKIP() << why;
  PulseServer server;
  ASSERT_TRUE(server.start()) << server.log();
  server.exportForOpenAl();
  testing_support::TempDir dir;
  if (GetParam().config != nullptr) {
    std::FILE* file = std::fopen(dir.file("alsoft.conf").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(GetParam().config, file);
    std::fclose(file);
    setenv("ALSOFT_CONF", dir.file("alsoft.conf").c_str(), 1);
  }
  audio::System system;
  audio::Sound sound;
  audio::Channel channel;
  ASSERT_NO_FATAL_FAILURE(playQuietLoop(system, sound, channel));
  const std::string properties = streamProperties(server);
  ASSERT_NE(properties.find("Sink Input #"), std::string::npos) << properties;
  EXPECT_EQ(properties.find("media.name = \"Son du jeu\"") != std::string::npos,
            GetParam().ownStream)
      << properties;
  double period = 0;
  ASSERT_EQ(system.mixPeriod(period), audio::Ok);
  EXPECT_GT(period, 0.0);
  EXPECT_LT(period, 0.015);  // the pass's wait for a sound's end stays short
}

INSTANTIATE_TEST_SUITE_P(
    Routes, PulseRoute,
    testing::Values(Route{"Default", nullptr, true},
                    Route{"OpenAlsPulseDriver", "[general]\ndrivers = pulse\nperiod_size = 256\n",
                          false}),
    [](const testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

// The desktop's volume control may move the game to another output; it plays on there.
using PulseMove = testing_support::LayerOnRecordedServer<4>;

TEST_F(PulseMove, TheStreamMovesToAnotherSinkAndPlaysOn) {
  audio::Sound sound;
  audio::Channel channel;
  ASSERT_NO_FATAL_FAILURE(
      testing_support::playSamples(system, testing_support::sineTone(440, rate, rate), rate,
                                   audio::ModeLoopNormal, sound, channel));
  server.exportEnvironment();
  const std::string moved = testing_support::runShellCommand(
                                "pactl load-module module-null-sink sink_name=other >/dev/null && "
                                "pactl list short sink-inputs | cut -f1 | head -n1 | "
                                "xargs -I{} pactl move-sink-input {} other && "
                                "pactl list short sink-inputs")
                                .out;
  const std::string otherIndex =
      testing_support::runShellCommand("pactl list short sinks | grep -w other | cut -f1").out;
  ASSERT_FALSE(otherIndex.empty()) << "the second sink did not load";
  EXPECT_NE(moved.find("\t" + otherIndex.substr(0, otherIndex.find('\n')) + "\t"),
            std::string::npos)
      << moved;
  testing_support::gamePasses(system, channel, 0.5);
  bool lost = true;
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_FALSE(lost) << "a move was taken for a loss";
  bool playing = false;
  ASSERT_EQ(channel.isPlaying(playing), audio::Ok);
  EXPECT_TRUE(playing);
}

}  // namespace
