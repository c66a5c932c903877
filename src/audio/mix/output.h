// Where the mix goes: an OpenAL device and its context, as one of four kinds, with its clock,
// mixing period and latency, and whether the device is still there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>

#include "audio/annotated_mutex.h"
#include "audio/limiter/peak_limiter.h"
#include "audio/server/server_stream.h"

namespace audio::detail {

enum class OutputKind {
  Device,    // the default output device, mixed by OpenAL Soft's own thread
  Server,    // a loopback device rendered on the server sink's thread into its stream
  Loopback,  // rendered on demand by the caller (tests, benchmarks)
  Silent,    // a loopback device that our own thread renders into nothing, in real time
};

class Output {
 public:
  Output() = default;
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Each opener makes a context with room for `sources` mono sources. They return Ok,
  // ErrOutputDevice, ErrOutputContext or ErrUnsupported, and hold nothing on failure.
  int openDevice(int sources);
  // Opens the default device again, later in the process: OpenAL Soft has read its
  // configuration by then, so only the drivers' complaints are kept off the screen.
  int reopenDevice(int sources);
  // A `mastered` loopback gets the headroom and the limiter of a device (what a player hears).
  int openLoopback(int sources, int rate, bool mastered = false);
  int openSilent(int sources);
  // A stream of the desktop's sound server at the server's rate, with the headroom and the
  // limiter of a device, fed by a loopback mix; ErrOutputDevice when there is no server,
  // ErrOutputTimeout when one took the connection and never answered.
  int openServer(int sources);
  // The same later in the process, from any thread: the environment is left as it is.
  int reopenServer(int sources);
  // Destroys the context and closes the device; sources and buffers on it must be gone.
  void close();

  bool isOpen() const { return context_ != nullptr; }
  OutputKind kind() const { return kind_; }
  bool mastered() const { return mastered_; }
  // Makes the context current for the whole process (the game's thread).
  void bind() const;
  // Makes the context current for the calling thread only (a thread that prepares a device).
  void bindThisThread() const;
  static void unbindThisThread();

  std::int64_t clockNanoseconds() const;  // the device's clock
  int rate() const;                       // Hz
  double latencySeconds() const;          // 0 on a loopback output
  double periodSeconds() const;           // 0 on a loopback output
  // False once the device is gone (unplugged, its server ended); it never comes back.
  bool connected() const;
  // Renders frames of a loopback output (interleaved stereo floats).
  void render(float* stereo, int frames);

 private:
  int openContext(const int* extraAttributes, int sources);  // ALCint attributes
  static void renderForServer(void* self, float* stereo, int frames);
  void startSilentThread() EXCLUDES(silentLock_);
  void stopSilentThread() EXCLUDES(silentLock_);

  // OpenAL Soft's ALCdevice and ALCcontext, whose header only the mix's own files see.
  void* device_ = nullptr;
  void* context_ = nullptr;
  OutputKind kind_ = OutputKind::Loopback;
  bool mastered_ = false;  // with headroom and limiter
  // The limiter of a mastered output, ours rather than OpenAL Soft's, which costs several times
  // the mix of an idle level. Used by whichever thread renders: the server's, or the caller of
  // render() on a loopback output.
  PeakLimiter limiter_;
  // The server's stream, and the device it renders once its context is made (until then it
  // gets silence).
  ServerStream server_;
  std::atomic<void*> serverMix_{nullptr};  // an ALCdevice
  // The silent output's thread renders on device_, which stays open until it has ended.
  std::thread silentThread_;
  Mutex silentLock_;
  std::condition_variable silentWake_;
  bool silentRunning_ GUARDED_BY(silentLock_) = false;
};

}  // namespace audio::detail
