// A sound server that takes every connection and never says a word, as a frozen one does: the
// layer starts without it at once, and closing the layer does not wait on its device watch
// stuck inside an open of it after the real server's loss.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/server/pulse_sink.h"
#include "support/channel_wait.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"
#include "support/slowness.h"
#include "support/temp_dir.h"

namespace {

using testing_support::secondsSince;

// A listening socket at `path` that is never accepted from: the kernel completes each
// connection, and nothing ever answers on it.
class MuteSocket {
 public:
  explicit MuteSocket(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    unlink(path.c_str());
    listening_ = fd_ >= 0 &&
                 bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                 listen(fd_, 16) == 0;
  }
  ~MuteSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool listening() const { return listening_; }
  // Whether a connection waits to be accepted: someone has connected and waits for an answer.
  bool called() const {
    pollfd waiting{fd_, POLLIN, 0};
    return poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0;
  }

 private:
  int fd_ = -1;
  bool listening_ = false;
};

using SlowOpen = testing_support::LayerOnRecordedServer<4>;

TEST_F(SlowOpen, CloseDoesNotWaitOnAWatchStuckInADeviceOpen) {
  audio::Sound loop;
  audio::Channel looping;
  ASSERT_NO_FATAL_FAILURE(testing_support::playSamples(system, std::vector<float>(rate, 0.1f), rate,
                                                       audio::ModeLoopNormal, loop, looping));

  testing::internal::CaptureStderr();
  server.kill();
  MuteSocket mute(server.socketPath());
  ASSERT_TRUE(mute.listening());
  bool lost = false;
  const auto killed = std::chrono::steady_clock::now();
  while (!lost && secondsSince(killed) < 5) {
    ASSERT_EQ(system.update(), audio::Ok);
    ASSERT_EQ(system.outputLost(lost), audio::Ok);
  }
  ASSERT_TRUE(lost);
  // The watch looks a second after the loss, and stays in that look: it has connected, and
  // waits for the server's first word.
  const auto lostAt = std::chrono::steady_clock::now();
  while (!mute.called() && secondsSince(lostAt) < 5) {
    testing_support::gamePasses(system, looping, 0.01);
  }
  ASSERT_TRUE(mute.called()) << "the watch never looked for the server again";
  testing_support::gamePasses(system, looping, 0.1);
  bool playing = false;
  ASSERT_EQ(looping.isPlaying(playing), audio::Ok);
  EXPECT_TRUE(playing);

  const auto closing = std::chrono::steady_clock::now();
  ASSERT_EQ(system.close(), audio::Ok);
  ASSERT_EQ(system.release(), audio::Ok);
  EXPECT_LT(secondsSince(closing), testing_support::allowed(1.0));
  testing::internal::GetCapturedStderr();
}

// Found at the start: the game goes on in silence with its one warning once the server's
// patience is out, rather than after libpulse's 30 s and OpenAL Soft's drivers' as long again.
TEST(MuteServer, TheStartGoesOnInSilenceOnceTheServersPatienceIsOut) {
  testing_support::TempDir dir;
  MuteSocket mute(dir.file("native"));
  ASSERT_TRUE(mute.listening());
  setenv("PULSE_SERVER", ("unix:" + dir.file("native")).c_str(), 1);
  unsetenv("ALSOFT_CONF");
  unsetenv("ALSOFT_DRIVERS");
  audio::System system;
  ASSERT_EQ(system.create(), audio::Ok);
  testing::internal::CaptureStderr();
  const auto starting = std::chrono::steady_clock::now();
  const int started = system.init(8);
  const double took = secondsSince(starting);
  const std::string warnings = testing::internal::GetCapturedStderr();
  ASSERT_EQ(started, audio::Ok);
  EXPECT_TRUE(mute.called()) << "the server was never asked";
  EXPECT_LT(took, audio::detail::PulseSink::PatienceSeconds + testing_support::allowed(2));
  EXPECT_EQ(warnings, "Attention : aucune sortie audio disponible, le jeu continue sans son.\n");
  EXPECT_EQ(getenv("ALSOFT_DRIVERS"), nullptr) << "the environment was not given back";

  // Silent, the sounds still end in their time; and the watch, now inside its own wait on the
  // server, holds up no close.
  int rate = 0;
  ASSERT_EQ(system.outputRate(rate), audio::Ok);
  audio::Sound sound;
  audio::Channel channel;
  ASSERT_NO_FATAL_FAILURE(testing_support::playSamples(system, std::vector<float>(rate / 10, 0.5f),
                                                       rate, audio::ModeLoopOff, sound, channel));
  EXPECT_GE(testing_support::secondsUntilEnded(channel), 0.08);
  const auto closing = std::chrono::steady_clock::now();
  ASSERT_EQ(system.close(), audio::Ok);
  EXPECT_LT(secondsSince(closing), testing_support::allowed(1.0));
  unsetenv("PULSE_SERVER");
}

}  // namespace
