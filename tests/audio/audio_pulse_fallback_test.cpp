// The layer on PipeWire whose own socket is not PipeWire's: a socket that takes the connection
// and answers nothing, or garbage, while pipewire-pulse serves PulseAudio's clients. The layer
// then plays through libpulse, soon, and heard on the sink's monitor.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "support/channel_wait.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"
#include "support/slowness.h"
#include "support/temp_dir.h"

namespace {

using testing_support::PulseServer;
using testing_support::Recording;
using testing_support::ServerKind;
using testing_support::TempDir;

constexpr double ToneHz = 660;
constexpr double HeardPower = 0.01;
// From the layer's init to the tone heard: the fake socket's bounded wait, then libpulse.
const double HeardWithin = testing_support::allowed(4);
constexpr int PollMs = 20;

enum class Fake { Silent, Garbage };

// A socket at `path` that accepts every connection and answers nothing, or bytes that mean
// nothing in PipeWire's protocol, for as long as it lives.
class FakeSocket {
 public:
  FakeSocket(const std::string& path, Fake fake) : fake_(fake) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening_ < 0 ||
        bind(listening_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        listen(listening_, 8) != 0) {
      return;
    }
    ready_ = true;
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeSocket() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const int fd : accepted_) close(fd);
    if (listening_ >= 0) close(listening_);
  }
  bool ready() const { return ready_; }

 private:
  void serve() {
    const std::vector<char> garbage(4096, '\x5a');
    while (!stop_) {
      pollfd p{listening_, POLLIN, 0};
      if (poll(&p, 1, PollMs) > 0) {
        const int fd = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) accepted_.push_back(fd);
      }
      if (fake_ != Fake::Garbage) continue;
      for (const int fd : accepted_) {
        if (send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL) < 0) continue;
      }
    }
  }

  Fake fake_;
  int listening_ = -1;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::vector<int> accepted_;  // the serving thread's alone
  std::thread thread_;
};

class PipeWireFakeSocket : public ::testing::TestWithParam<Fake> {};

TEST_P(PipeWireFakeSocket, TheLayerPlaysThroughLibpulseInstead) {
  std::string why;
  if (!PulseServer::installed(ServerKind::PipeWire, why)) GTEST_SKIP() << why;
  PulseServer server(ServerKind::PipeWire);
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_TRUE(server.startRecording());
  server.exportForOpenAl();
  // The layer looks for PipeWire's socket here; pipewire-pulse keeps the real one.
  TempDir fakeFolder;
  FakeSocket fake(fakeFolder.file("pipewire-0"), GetParam());
  ASSERT_TRUE(fake.ready());
  setenv("PIPEWIRE_RUNTIME_DIR", fakeFolder.path().c_str(), 1);

  const auto started = std::chrono::steady_clock::now();
  audio::System system;
  ASSERT_NO_FATAL_FAILURE(testing_support::openLayer(system, 8));
  int rate = 0;
  ASSERT_EQ(system.outputRate(rate), audio::Ok);
  audio::Sound loop;
  audio::Channel looping;
  ASSERT_NO_FATAL_FAILURE(
      testing_support::playSamples(system, testing_support::sineTone(ToneHz, rate, rate), rate,
                                   audio::ModeLoopNormal, loop, looping));
  Recording heard;
  size_t onset = 0;
  do {
    testing_support::gamePasses(system, looping, 0.05);
    heard = server.recording();
    onset = testing_support::toneOnset(heard, ToneHz, 0, HeardPower);
  } while (onset >= heard.frames() && testing_support::secondsSince(started) < HeardWithin);
  ASSERT_LT(onset, heard.frames()) << "the loop was never heard:\n" << server.streamsReport();
  RecordProperty(
      "heard_seconds",
      std::to_string(std::chrono::duration<double>(heard.timeOf(onset) - started).count()));
  bool lost = true;
  ASSERT_EQ(system.outputLost(lost), audio::Ok);
  EXPECT_FALSE(lost);
}

INSTANTIATE_TEST_SUITE_P(Fakes, PipeWireFakeSocket, ::testing::Values(Fake::Silent, Fake::Garbage),
                         [](const ::testing::TestParamInfo<Fake>& info) {
                           return std::string(info.param == Fake::Silent ? "Silent" : "Garbage");
                         });

}  // namespace
