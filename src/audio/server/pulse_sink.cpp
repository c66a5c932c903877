#include "audio/server/pulse_sink.h"

#include <errno.h>  // program_invocation_short_name
#include <pulse/pulseaudio.h>
#include <sys/time.h>
#include <unistd.h>  // gettid

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "audio/audio.h"
#include "audio/loaded_library.h"
#include "audio/server/stream_buffer.h"
#include "audio/steady_clock.h"

namespace audio::detail {

namespace {

constexpr const char* LibraryName = "libpulse.so.0";
constexpr int BytesPerFrame = 2 * sizeof(float);
// The name of libpulse's thread, which renders the mix, as the system's tools list it.
constexpr const char* ThreadName = "dedale-pulse";
// Where the server says nothing of its own rate.
constexpr int FallbackRate = 48000;  // Hz

}  // namespace

// The calls of libpulse that the sink makes, found in the library at run time, so that the
// game runs where no sound server (and no libpulse) is installed.
struct PulseLibrary {
// clang-format off
#define DEDALE_PULSE_CALLS(X) \
  X(pa_threaded_mainloop_new) \
  X(pa_threaded_mainloop_free) \
  X(pa_threaded_mainloop_start) \
  X(pa_threaded_mainloop_stop) \
  X(pa_threaded_mainloop_lock) \
  X(pa_threaded_mainloop_unlock) \
  X(pa_threaded_mainloop_wait) \
  X(pa_threaded_mainloop_signal) \
  X(pa_threaded_mainloop_get_api) \
  X(pa_threaded_mainloop_set_name) \
  X(pa_context_new_with_proplist) \
  X(pa_context_connect) \
  X(pa_context_disconnect) \
  X(pa_context_unref) \
  X(pa_context_get_state) \
  X(pa_context_set_state_callback) \
  X(pa_context_get_server_info) \
  X(pa_context_get_sink_info_by_name) \
  X(pa_operation_get_state) \
  X(pa_operation_unref) \
  X(pa_stream_new_with_proplist) \
  X(pa_stream_connect_playback) \
  X(pa_stream_disconnect) \
  X(pa_stream_unref) \
  X(pa_stream_get_state) \
  X(pa_stream_set_state_callback) \
  X(pa_stream_set_write_callback) \
  X(pa_stream_set_underflow_callback) \
  X(pa_stream_set_buffer_attr) \
  X(pa_stream_begin_write) \
  X(pa_stream_write) \
  X(pa_stream_get_latency) \
  X(pa_stream_get_buffer_attr) \
  X(pa_proplist_new) \
  X(pa_proplist_free) \
  X(pa_usec_to_bytes)
  // clang-format on
  DEDALE_LIBRARY_CALLS(DEDALE_PULSE_CALLS, LibraryName)
};

struct PulseStreamState {
  PulseLibrary pa;
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  pa_sample_spec sampleFormat{};
  RenderCallback render = nullptr;
  void* renderContext = nullptr;
  std::atomic<bool> lost{false};
  int serverRate = 0;         // Hz, 0 until the server said it
  std::string defaultSink;    // as the server names it, empty until it said it
  int sinkRate = 0;           // Hz, the default sink's own, 0 until the server said it
  bool onPipeWire = false;    // the server said it is PipeWire's
  double requestSeconds = 0;  // the least the server asks for at a time
  // On libpulse's thread, or under its loop's lock: the buffer length asked now.
  StreamBuffer buffer{0, 0};
  std::atomic<int> underflows{0};
  std::atomic<pid_t> loopThread{0};  // libpulse's thread, which renders: told by its callbacks
  PriorityRequest priority;
  bool timedOut = false;  // under the loop's lock: the server's answers took too long

  static void onContextState(pa_context* c, void* self) {
    auto* state = static_cast<PulseStreamState*>(self);
    state->loopThread = gettid();
    const pa_context_state_t now = state->pa.pa_context_get_state(c);
    if (now == PA_CONTEXT_FAILED || now == PA_CONTEXT_TERMINATED) state->lost = true;
    state->pa.pa_threaded_mainloop_signal(state->loop, 0);
  }
  static void onStreamState(pa_stream* s, void* self) {
    auto* state = static_cast<PulseStreamState*>(self);
    const pa_stream_state_t now = state->pa.pa_stream_get_state(s);
    if (now == PA_STREAM_FAILED || now == PA_STREAM_TERMINATED) state->lost = true;
    state->pa.pa_threaded_mainloop_signal(state->loop, 0);
  }
  // Asks the server for a buffer of `seconds`, keeping the other fields.
  void askBuffer(double seconds) {
    pa_buffer_attr attr;
    std::memset(&attr, 0xff, sizeof attr);
    attr.tlength = static_cast<uint32_t>(
        pa.pa_usec_to_bytes(static_cast<pa_usec_t>(seconds * 1e6), &sampleFormat));
    pa_operation* asking = pa.pa_stream_set_buffer_attr(stream, &attr, nullptr, nullptr);
    if (asking != nullptr) pa.pa_operation_unref(asking);
  }
  static void onUnderflow(pa_stream*, void* self) {
    auto* state = static_cast<PulseStreamState*>(self);
    ++state->underflows;
    if (state->buffer.ranDry(steadyNanoseconds())) state->askBuffer(state->buffer.seconds());
  }

  // The server asks for `bytes`: rendered straight into the server's own memory.
  static void onWrite(pa_stream* s, size_t bytes, void* self) {
    auto* state = static_cast<PulseStreamState*>(self);
    if (state->buffer.shrankWhenAsked(steadyNanoseconds()))
      state->askBuffer(state->buffer.seconds());
    while (bytes >= BytesPerFrame) {
      void* data = nullptr;
      size_t length = bytes;
      if (state->pa.pa_stream_begin_write(s, &data, &length) < 0 || data == nullptr) return;
      length -= length % BytesPerFrame;
      if (length == 0) return;
      state->render(state->renderContext, static_cast<float*>(data),
                    static_cast<int>(length / BytesPerFrame));
      if (state->pa.pa_stream_write(s, data, length, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      bytes -= length;
    }
  }

  void tearDown() {
    if (loop != nullptr) pa.pa_threaded_mainloop_stop(loop);
    if (stream != nullptr) {
      pa.pa_stream_disconnect(stream);
      pa.pa_stream_unref(stream);
      stream = nullptr;
    }
    if (context != nullptr) {
      pa.pa_context_disconnect(context);
      pa.pa_context_unref(context);
      context = nullptr;
    }
    if (loop != nullptr) {
      pa.pa_threaded_mainloop_free(loop);
      loop = nullptr;
    }
  }
  ~PulseStreamState() { tearDown(); }

  static void onServerInfo(pa_context*, const pa_server_info* info, void* self) {
    auto* state = static_cast<PulseStreamState*>(self);
    if (info != nullptr) {
      state->serverRate = static_cast<int>(info->sample_spec.rate);
      // pipewire-pulse calls itself "PulseAudio (on PipeWire 0.3.65)".
      state->onPipeWire =
          info->server_name != nullptr && std::strstr(info->server_name, "PipeWire") != nullptr;
      if (info->default_sink_name != nullptr) state->defaultSink = info->default_sink_name;
    }
    state->pa.pa_threaded_mainloop_signal(state->loop, 0);
  }

  static void onSinkInfo(pa_context*, const pa_sink_info* info, int, void* self) {
    auto* state = static_cast<PulseStreamState*>(self);
    // Called once more, without a sink, at the end of the list.
    if (info != nullptr) state->sinkRate = static_cast<int>(info->sample_spec.rate);
    state->pa.pa_threaded_mainloop_signal(state->loop, 0);
  }

  // Waits, the loop locked, until `asking` (taken) is over or the server's time is up.
  void waitFor(pa_operation* asking) {
    if (asking == nullptr) return;
    while (pa.pa_operation_get_state(asking) == PA_OPERATION_RUNNING && !timedOut &&
           PA_CONTEXT_IS_GOOD(pa.pa_context_get_state(context))) {
      pa.pa_threaded_mainloop_wait(loop);
    }
    pa.pa_operation_unref(asking);
  }

  // Waits, the loop locked, for what the server says of itself: its rate, its name, and the
  // rate of the sink a new stream plays on. A server's default rate need not be its sink's, and
  // a stream at another rate than the sink's is resampled by the server, beyond the layer's
  // limiter: the ripples of that resampling would take a limited mix past full scale.
  void askServerInfo() {
    waitFor(pa.pa_context_get_server_info(context, onServerInfo, this));
    if (!defaultSink.empty()) {
      waitFor(pa.pa_context_get_sink_info_by_name(context, defaultSink.c_str(), onSinkInfo, this));
    }
  }

  // The rate a new stream takes: its sink's, else the server's default.
  int streamRate() const {
    if (sinkRate > 0) return sinkRate;
    return serverRate > 0 ? serverRate : FallbackRate;
  }

  static void onPatienceOver(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* state = static_cast<PulseStreamState*>(self);
    state->timedOut = true;
    state->pa.pa_threaded_mainloop_signal(state->loop, 0);
  }

  // Waits, the loop locked, until the context or the stream is ready or has failed, or the
  // server's time is up.
  bool waitReady() {
    for (;;) {
      if (timedOut) return false;
      const pa_context_state_t c = pa.pa_context_get_state(context);
      if (!PA_CONTEXT_IS_GOOD(c)) return false;
      if (stream == nullptr) {
        if (c == PA_CONTEXT_READY) return true;
      } else {
        const pa_stream_state_t s = pa.pa_stream_get_state(stream);
        if (!PA_STREAM_IS_GOOD(s)) return false;
        if (s == PA_STREAM_READY) return true;
      }
      pa.pa_threaded_mainloop_wait(loop);
    }
  }

  // Starts the stream, the loop locked and the context ready: false when the server refused it.
  bool startStream(const std::string& streamName, int rate, double latencySeconds) {
    sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    sampleFormat.rate = static_cast<uint32_t>(rate);
    sampleFormat.channels = 2;
    stream = pa.pa_stream_new_with_proplist(context, streamName.c_str(), &sampleFormat, nullptr,
                                            nullptr);
    if (stream == nullptr) return false;
    pa.pa_stream_set_state_callback(stream, onStreamState, this);
    pa.pa_stream_set_write_callback(stream, onWrite, this);
    pa.pa_stream_set_underflow_callback(stream, onUnderflow, this);
    buffer = StreamBuffer(latencySeconds, steadyNanoseconds());
    pa_buffer_attr attr;
    std::memset(&attr, 0xff, sizeof attr);  // every field the server's choice...
    attr.tlength = static_cast<uint32_t>(
        pa.pa_usec_to_bytes(static_cast<pa_usec_t>(latencySeconds * 1e6), &sampleFormat));
    // ...and the stream may be moved to another sink by the desktop's volume control.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa.pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0 ||
        !waitReady()) {
      return false;
    }
    const pa_buffer_attr* got = pa.pa_stream_get_buffer_attr(stream);
    if (got != nullptr) requestSeconds = static_cast<double>(got->minreq) / BytesPerFrame / rate;
    return true;
  }

  // Connects; then, `withStream`, starts the stream, else only asks the server what it is.
  int open(const std::string& streamName, int rate, double latencySeconds, bool withStream) {
    if (!pa.load()) return ErrOutputDevice;
    loop = pa.pa_threaded_mainloop_new();
    if (loop == nullptr) return ErrOutputDevice;
    pa.pa_threaded_mainloop_set_name(loop, ThreadName);
    // The client is named after the program, as OpenAL Soft names it: PULSE_PROP and
    // PULSE_PROP_OVERRIDE, which libpulse reads here, name it for the desktop.
    pa_proplist* props = pa.pa_proplist_new();
    context = pa.pa_context_new_with_proplist(pa.pa_threaded_mainloop_get_api(loop),
                                              program_invocation_short_name, props);
    pa.pa_proplist_free(props);
    if (context == nullptr) return ErrOutputDevice;
    pa.pa_context_set_state_callback(context, onContextState, this);
    pa_mainloop_api* api = pa.pa_threaded_mainloop_get_api(loop);
    timeval deadline{};
    gettimeofday(&deadline, nullptr);  // libpulse's time events are on the wall clock
    deadline.tv_sec += PulseSink::PatienceSeconds;
    pa_time_event* patience = api->time_new(api, &deadline, onPatienceOver, this);
    // No autospawn: a game never starts a sound server of its own.
    if (patience == nullptr ||
        pa.pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa.pa_threaded_mainloop_start(loop) < 0) {
      if (patience != nullptr) api->time_free(patience);
      return ErrOutputDevice;
    }
    pa.pa_threaded_mainloop_lock(loop);
    bool ready = waitReady();
    if (ready && (rate == 0 || !withStream)) {
      askServerInfo();
      if (rate == 0) rate = streamRate();
    }
    if (ready && withStream) ready = startStream(streamName, rate, latencySeconds);
    api->time_free(patience);
    const bool silentServer = timedOut;
    pa.pa_threaded_mainloop_unlock(loop);
    if (!ready) return silentServer ? ErrOutputTimeout : ErrOutputDevice;
    if (!withStream) return Ok;
    // The thread that renders is the one a busy machine must not keep waiting.
    if (loopThread != 0) priority.start(loopThread);
    return Ok;
  }
};

PulseSink::PulseSink() = default;
PulseSink::~PulseSink() { close(); }

int PulseSink::open(const std::string& streamName, int rate, double latencySeconds,
                    RenderCallback render, void* context) {
  close();
  if (render == nullptr || rate < 0 || !(latencySeconds > 0)) return ErrInvalidParam;
  std::unique_ptr<PulseStreamState> state(new (std::nothrow) PulseStreamState);
  if (state == nullptr) return ErrNoMemory;
  state->render = render;
  state->renderContext = context;
  const int opened = state->open(streamName, rate, latencySeconds, true);
  if (opened != Ok) return opened;
  state_ = std::move(state);
  return Ok;
}

int PulseSink::askServer(PulseServerFacts& facts) {
  std::unique_ptr<PulseStreamState> state(new (std::nothrow) PulseStreamState);
  if (state == nullptr) return ErrNoMemory;
  const int asked = state->open("", 0, 0, false);
  if (asked != Ok) return asked;
  facts.rate = state->streamRate();
  facts.onPipeWire = state->onPipeWire;
  return Ok;
}

void PulseSink::close() { state_.reset(); }

bool PulseSink::isOpen() const { return state_ != nullptr; }

int PulseSink::rate() const {
  return state_ != nullptr ? static_cast<int>(state_->sampleFormat.rate) : 0;
}

double PulseSink::bufferSeconds() const {
  if (state_ == nullptr) return 0;
  state_->pa.pa_threaded_mainloop_lock(state_->loop);
  const pa_buffer_attr* attr = state_->pa.pa_stream_get_buffer_attr(state_->stream);
  const double seconds = attr != nullptr ? static_cast<double>(attr->tlength) / BytesPerFrame /
                                               state_->sampleFormat.rate
                                         : 0;
  state_->pa.pa_threaded_mainloop_unlock(state_->loop);
  return seconds;
}

ThreadPriority PulseSink::threadPriority() const {
  return state_ != nullptr ? state_->priority.got() : ThreadPriority::Normal;
}

bool PulseSink::prioritySettled() const { return state_ == nullptr || state_->priority.settled(); }

int PulseSink::underflows() const { return state_ != nullptr ? state_->underflows.load() : 0; }

double PulseSink::requestSeconds() const { return state_ != nullptr ? state_->requestSeconds : 0; }

bool PulseSink::connected() const { return state_ != nullptr && !state_->lost; }

double PulseSink::latency() const {
  if (state_ == nullptr) return 0;
  pa_usec_t usec = 0;
  int negative = 0;
  state_->pa.pa_threaded_mainloop_lock(state_->loop);
  const int got = state_->pa.pa_stream_get_latency(state_->stream, &usec, &negative);
  state_->pa.pa_threaded_mainloop_unlock(state_->loop);
  return got == 0 && negative == 0 ? usec / 1e6 : 0;
}

}  // namespace audio::detail
