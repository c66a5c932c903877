// Where libpipewire is installed and no PipeWire runs (a PulseAudio desktop), OpenAL Soft's
// PipeWire driver starts with the layer's first output: libpipewire initialised, then asked for
// a context, which it cannot make there and says so on stderr. Once the layer has opened an
// output, that start prints nothing; where PipeWire's socket is there, libpipewire keeps its
// voice (its log level). The driver's start is played here with the real library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "audio/audio.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// What OpenAL Soft's PipeWire driver does at its start, where the configuration it names is
// not there: libpipewire's warning lines, on a machine where nothing quiets them. Left as it is
// for the rest of the process, as the driver leaves it when it fails.
void startLikeOpenAlSoftsDriver(void* library) {
  using Init = void (*)(int*, char***);
  using LoopNew = void* (*)(const void*);
  using PropertiesNew = void* (*)(const char*, ...);
  using ContextNew = void* (*)(void*, void*, size_t);
  auto init = reinterpret_cast<Init>(dlsym(library, "pw_init"));
  auto loopNew = reinterpret_cast<LoopNew>(dlsym(library, "pw_loop_new"));
  auto propertiesNew = reinterpret_cast<PropertiesNew>(dlsym(library, "pw_properties_new"));
  auto contextNew = reinterpret_cast<ContextNew>(dlsym(library, "pw_context_new"));
  ASSERT_TRUE(init != nullptr && loopNew != nullptr && propertiesNew != nullptr &&
              contextNew != nullptr);
  init(nullptr, nullptr);
  void* loop = loopNew(nullptr);
  ASSERT_NE(loop, nullptr);
  // Made or not, as the release of libpipewire goes: it warns that the file is not there.
  (void)contextNew(loop, propertiesNew("config.name", "dedale-no-such-client.conf", nullptr), 0);
}

class PipeWireQuiet : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = dlopen("libpipewire-0.3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) GTEST_SKIP() << "libpipewire is not installed (libpipewire-0.3-0)";
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("PIPEWIRE_RUNTIME_DIR", runtime_.path().c_str(), 1);
    // No configuration of PipeWire's own: its client.conf, where the package is installed,
    // turns the log off for any context made by OpenAL Soft's driver, whoever asked.
    setenv("PIPEWIRE_CONFIG_DIR", runtime_.file("no-configuration").c_str(), 1);
    unsetenv("PIPEWIRE_REMOTE");
    unsetenv("PIPEWIRE_DEBUG");
    unsetenv("ALSOFT_LOGLEVEL");
  }
  void TearDown() override {
    if (library_ != nullptr) dlclose(library_);
  }

  // What libpipewire said while the layer opened an output, then OpenAL Soft's driver started.
  std::string linesAtStart() {
    audio::System system;
    EXPECT_EQ(system.create(), audio::Ok);
    EXPECT_EQ(system.initLoopback(4, 48000), audio::Ok);
    testing::internal::CaptureStderr();
    startLikeOpenAlSoftsDriver(library_);
    return testing::internal::GetCapturedStderr();
  }

  TempDir runtime_;
  void* library_ = nullptr;
};

TEST_F(PipeWireQuiet, NoLineOfLibpipewiresWhereNoPipeWireRuns) { EXPECT_EQ(linesAtStart(), ""); }

TEST_F(PipeWireQuiet, LibpipewireKeepsItsVoiceWherePipeWiresSocketIsThere) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  const std::string path = runtime_.file("pipewire-0");
  std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
  // Whether a missing configuration is worth a warning differs between releases of
  // libpipewire; the level at which the layer's opening leaves its log does not.
  const auto* level = static_cast<const int*>(dlsym(library_, "pw_log_level"));
  ASSERT_NE(level, nullptr);
  audio::System system;
  EXPECT_EQ(system.create(), audio::Ok);
  EXPECT_EQ(system.initLoopback(4, 48000), audio::Ok);
  EXPECT_NE(*level, 0) << "libpipewire's log was turned off though PipeWire's socket is there";
  close(fd);
}

}  // namespace
