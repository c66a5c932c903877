#include "audio/server/pipewire_sink.h"

#include <errno.h>
#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>  // gettid

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "audio/audio.h"
#include "audio/loaded_library.h"
#include "audio/server/stream_buffer.h"
#include "audio/steady_clock.h"

namespace audio::detail {

namespace {

constexpr const char* LibraryName = "libpipewire-0.3.so.0";
constexpr const char* DefaultRemote = "pipewire-0";
// Where a system-wide PipeWire keeps its socket.
constexpr const char* SystemRuntimeFolder = "/run/pipewire";
constexpr int Channels = 2;
constexpr int BytesPerFrame = Channels * sizeof(float);
// The name of the thread that answers the server's messages, and of PipeWire's data thread,
// which renders, as the system's tools list them.
constexpr const char* ThreadName = "dedale-pipewire";
constexpr const char* RenderThreadName = "dedale-render";
// Room in the builder of the stream's format.
constexpr size_t FormatBytes = 1024;
// How long the server's core may take to answer the first message and tell its sinks and rate: a
// running PipeWire answers in a millisecond; a socket that took the connection and answers
// nothing, or garbage, is no PipeWire, and the layer goes to libpulse instead.
constexpr std::int64_t CorePatienceNanoseconds = 2'000'000'000;
// The registry's words for a sink of the desktop's audio and for the graph's settings.
constexpr const char* AudioSinkClass = "Audio/Sink";
constexpr const char* SettingsMetadata = "settings";
constexpr const char* ClockRateKey = "clock.rate";
constexpr const char* ForcedRateKey = "clock.force-rate";

}  // namespace

// The calls of libpipewire that the sink makes, found in the library at run time, so that the
// game runs where PipeWire is not installed. The rest of PipeWire's API is inline in its headers.
// Loaded once and kept for the process: the plugins that pw_init loads stay bound to it.
struct PipeWireLibrary {
  bool found = false;
// clang-format off
#define DEDALE_PIPEWIRE_CALLS(X) \
  X(pw_init) \
  X(pw_thread_loop_new) \
  X(pw_thread_loop_destroy) \
  X(pw_thread_loop_start) \
  X(pw_thread_loop_stop) \
  X(pw_thread_loop_lock) \
  X(pw_thread_loop_unlock) \
  X(pw_thread_loop_timed_wait) \
  X(pw_thread_loop_timed_wait_full) \
  X(pw_thread_loop_get_time) \
  X(pw_thread_loop_signal) \
  X(pw_thread_loop_get_loop) \
  X(pw_context_new) \
  X(pw_context_destroy) \
  X(pw_context_connect) \
  X(pw_core_disconnect) \
  X(pw_properties_new) \
  X(pw_properties_set) \
  X(pw_stream_new) \
  X(pw_stream_destroy) \
  X(pw_stream_add_listener) \
  X(pw_stream_connect) \
  X(pw_stream_dequeue_buffer) \
  X(pw_stream_queue_buffer) \
  X(pw_stream_update_properties) \
  X(pw_stream_get_time_n) \
  X(pw_proxy_destroy) \
  X(pw_log_set_level)
  // clang-format on
  DEDALE_LIBRARY_CALLS(DEDALE_PIPEWIRE_CALLS, LibraryName)

  PipeWireLibrary() {
    found = load();
    if (found) pw_init(nullptr, nullptr);
  }
};

namespace {

const PipeWireLibrary& pipeWireLibrary() {
  static const PipeWireLibrary library;  // made once, whichever thread opens first
  return library;
}

}  // namespace

struct PipeWireStreamState {
  const PipeWireLibrary& pw = pipeWireLibrary();
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook coreListener{};
  spa_hook streamListener{};
  pw_core_events coreEvents{};
  pw_stream_events streamEvents{};
  std::string applicationName;
  int rate = 0;  // Hz
  RenderCallback render = nullptr;
  void* renderContext = nullptr;
  std::atomic<bool> lost{false};
  // The core's answer to the last message sent, or an error of the core's before it.
  int syncSeq = -1;  // under the loop's lock
  std::atomic<bool> coreAnswered{false};
  std::atomic<bool> coreFailed{false};
  // What the registry and the graph's settings told, while connectServer reads them.
  pw_registry* registry = nullptr;
  pw_metadata* settings = nullptr;
  spa_hook registryListener{};
  spa_hook settingsListener{};
  pw_registry_events registryEvents{};
  pw_metadata_events settingsEvents{};
  PipeWireGraph graph;               // written on the loop's thread until connectServer returns
  int clockRate = 0;                 // Hz
  int forcedRate = 0;                // Hz; 0: not forced
  std::atomic<bool> ready{false};    // the graph runs it
  std::atomic<pid_t> dataThread{0};  // told by the first cycle
  std::atomic<std::uint32_t> quantum{0};  // frames of the last cycle
  // On the data thread: the latency asked now, which a dry cycle lengthens, and the graph's
  // clock at the last cycle (0 before the first).
  StreamBuffer buffer{0, 0};
  std::uint64_t lastTicks = 0;
  std::atomic<int> underflows{0};
  // The quantum to ask for next, set by the data thread and asked by the loop's thread, which
  // `quantumEvent` wakes.
  std::atomic<int> wantedQuantum{0};
  spa_source* quantumEvent = nullptr;
  PriorityRequest priority;

  static void onCoreError(void* self, uint32_t id, int, int res, const char*) {
    auto* state = static_cast<PipeWireStreamState*>(self);
    // The connection itself broke: the server is gone.
    if (id == PW_ID_CORE && res == -EPIPE) state->lost = true;
    if (id == PW_ID_CORE) state->coreFailed = true;
    state->pw.pw_thread_loop_signal(state->loop, false);
  }

  static void onCoreDone(void* self, uint32_t id, int seq) {
    auto* state = static_cast<PipeWireStreamState*>(self);
    if (id == PW_ID_CORE && seq == state->syncSeq) state->coreAnswered = true;
    state->pw.pw_thread_loop_signal(state->loop, false);
  }

  // Waits, the loop locked, until `deadline` for the core's answer to a message sent now: the
  // first tells whether a PipeWire server is there at all; the core answers each after what it
  // said before it.
  bool coreAnswers(timespec deadline) {
    coreAnswered = false;
    syncSeq = pw_core_sync(core, PW_ID_CORE, 0);
    if (syncSeq < 0) return false;
    while (!coreAnswered && !coreFailed && !lost) {
      if (pw.pw_thread_loop_timed_wait_full(loop, &deadline) == -ETIMEDOUT) break;
    }
    return coreAnswered && !coreFailed && !lost;
  }

  static void onGlobal(void* self, uint32_t id, uint32_t, const char* type, uint32_t,
                       const spa_dict* props) {
    auto* state = static_cast<PipeWireStreamState*>(self);
    if (props == nullptr || type == nullptr) return;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
      const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
      if (mediaClass != nullptr && std::strcmp(mediaClass, AudioSinkClass) == 0) {
        ++state->graph.audioSinks;
      }
      return;
    }
    if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) != 0 || state->settings != nullptr) return;
    const char* name = spa_dict_lookup(props, PW_KEY_METADATA_NAME);
    if (name == nullptr || std::strcmp(name, SettingsMetadata) != 0) return;
    state->settings = static_cast<pw_metadata*>(
        pw_registry_bind(state->registry, id, type, PW_VERSION_METADATA, 0));
    if (state->settings == nullptr) return;
    state->settingsEvents.version = PW_VERSION_METADATA_EVENTS;
    state->settingsEvents.property = onSetting;
    pw_metadata_add_listener(state->settings, &state->settingsListener, &state->settingsEvents,
                             state);
  }

  static int onSetting(void* self, uint32_t subject, const char* key, const char*,
                       const char* value) {
    auto* state = static_cast<PipeWireStreamState*>(self);
    if (subject != PW_ID_CORE || key == nullptr || value == nullptr) return 0;
    if (std::strcmp(key, ClockRateKey) == 0) state->clockRate = std::atoi(value);
    if (std::strcmp(key, ForcedRateKey) == 0) state->forcedRate = std::atoi(value);
    return 0;
  }

  // The loop locked, the core answering: lists the registry's sinks and reads the graph's
  // rate, the settings bound while the registry is listed and heard at the next answer.
  bool readGraph(timespec deadline) {
    registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    if (registry == nullptr) return false;
    registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    registryEvents.global = onGlobal;
    pw_registry_add_listener(registry, &registryListener, &registryEvents, this);
    const bool read = coreAnswers(deadline) && coreAnswers(deadline);
    graph.rate = forcedRate > 0 ? forcedRate : std::max(clockRate, 0);
    // The registry would go on telling of every node that comes and goes.
    forgetGraph();
    return read;
  }

  void forgetGraph() {
    if (settings != nullptr) {
      spa_hook_remove(&settingsListener);
      pw.pw_proxy_destroy(reinterpret_cast<pw_proxy*>(settings));
      settings = nullptr;
    }
    if (registry != nullptr) {
      spa_hook_remove(&registryListener);
      pw.pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
      registry = nullptr;
    }
  }

  static void onStreamState(void* self, pw_stream_state, pw_stream_state now, const char*) {
    auto* state = static_cast<PipeWireStreamState*>(self);
    if (now == PW_STREAM_STATE_ERROR || now == PW_STREAM_STATE_UNCONNECTED) state->lost = true;
    // Linked to a sink and running: a stream merely made may still find no sink to play on, as
    // when the session manager has not yet taken a server that has just started.
    if (now == PW_STREAM_STATE_STREAMING) state->ready = true;
    state->pw.pw_thread_loop_signal(state->loop, false);
  }

  // A cycle of the graph: the quantum it asks for, rendered straight into the buffer it will
  // play. On PipeWire's real-time thread: no lock of the loop, no allocation.
  static void onProcess(void* self) {
    auto* state = static_cast<PipeWireStreamState*>(self);
    if (state->dataThread.load(std::memory_order_relaxed) == 0) {
      // PipeWire leaves its data thread with the program's name: the render gets its own.
      prctl(PR_SET_NAME, RenderThreadName);
      state->dataThread = gettid();
    }
    pw_buffer* buffer = state->pw.pw_stream_dequeue_buffer(state->stream);
    if (buffer == nullptr) return;
    spa_data& data = buffer->buffer->datas[0];
    if (data.data == nullptr) {
      state->pw.pw_stream_queue_buffer(state->stream, buffer);
      return;
    }
    std::uint32_t frames = data.maxsize / BytesPerFrame;
    if (buffer->requested > 0) frames = std::min<std::uint32_t>(frames, buffer->requested);
    state->followClock();
    state->quantum.store(frames, std::memory_order_relaxed);
    state->render(state->renderContext, static_cast<float*>(data.data), static_cast<int>(frames));
    data.chunk->offset = 0;
    data.chunk->stride = BytesPerFrame;
    data.chunk->size = frames * BytesPerFrame;
    state->pw.pw_stream_queue_buffer(state->stream, buffer);
  }

  // A cycle's clock a quantum and a half or more past the last one's means cycles that went by
  // while this stream was still rendering, which the sink played dry: the stream then asks for
  // a longer quantum, and for a shorter one again once the machine is calm (see
  // stream_buffer.h). On the data thread.
  void followClock() {
    pw_time time{};
    if (pw.pw_stream_get_time_n(stream, &time, sizeof time) < 0) return;
    const std::int64_t now = steadyNanoseconds();
    const std::uint32_t last = quantum.load(std::memory_order_relaxed);
    bool changed = false;
    if (lastTicks != 0 && last > 0 && time.ticks > lastTicks + last + last / 2) {
      ++underflows;
      changed = buffer.ranDry(now);
    } else {
      changed = buffer.shrankWhenAsked(now);
    }
    lastTicks = time.ticks;
    if (!changed) return;
    wantedQuantum = quantumFor(buffer.seconds());
    pw_loop_signal_event(pw.pw_thread_loop_get_loop(loop), quantumEvent);
  }

  // The quantum asked for a latency: a render and the cycle that plays it.
  int quantumFor(double latencySeconds) const {
    return std::max(1, static_cast<int>(std::lround(latencySeconds * rate / 2)));
  }

  // On the loop's thread: asks the graph for the quantum the data thread wants.
  static void onQuantumAsked(void* self, std::uint64_t) {
    auto* state = static_cast<PipeWireStreamState*>(self);
    char latency[32];
    std::snprintf(latency, sizeof latency, "%d/%d", state->wantedQuantum.load(), state->rate);
    spa_dict_item item{PW_KEY_NODE_LATENCY, latency};
    spa_dict dict{0, 1, &item};
    state->pw.pw_stream_update_properties(state->stream, &dict);
  }

  // Waits, the loop locked, until the stream is linked or has failed, or until `deadline`.
  bool waitReady(std::chrono::steady_clock::time_point deadline) {
    while (!ready && !lost) {
      const auto left = std::chrono::duration_cast<std::chrono::seconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pw.pw_thread_loop_timed_wait(loop, static_cast<int>(left.count()));
    }
    return ready && !lost;
  }

  void tearDown() {
    if (loop != nullptr) pw.pw_thread_loop_stop(loop);
    // The data thread renders, and may wake `quantumEvent`, until the stream is gone.
    if (stream != nullptr) {
      pw.pw_stream_destroy(stream);
      stream = nullptr;
    }
    if (quantumEvent != nullptr) {
      pw_loop_destroy_source(pw.pw_thread_loop_get_loop(loop), quantumEvent);
      quantumEvent = nullptr;
    }
    if (core != nullptr) {
      pw.pw_core_disconnect(core);
      core = nullptr;
    }
    if (context != nullptr) {
      pw.pw_context_destroy(context);
      context = nullptr;
    }
    if (loop != nullptr) {
      pw.pw_thread_loop_destroy(loop);
      loop = nullptr;
    }
  }
  ~PipeWireStreamState() { tearDown(); }

  // Reaches the server; the loop runs from then on.
  int connectServer() {
    if (!pw.found) return ErrOutputDevice;
    loop = pw.pw_thread_loop_new(ThreadName, nullptr);
    if (loop == nullptr) return ErrOutputDevice;
    // PipeWire's own configuration of its clients, without its real-time module, whose call
    // to the system bus has no time limit: a bus that never answers would hold the game
    // there. The layer asks for the data thread's priority itself, without waiting.
    pw_properties* contextProps = pw.pw_properties_new(nullptr, nullptr);
    if (contextProps == nullptr) return ErrNoMemory;
    pw.pw_properties_set(contextProps, "module.rt", "false");
    pw.pw_properties_set(contextProps, PW_KEY_APP_NAME, applicationName.c_str());
    context = pw.pw_context_new(pw.pw_thread_loop_get_loop(loop), contextProps, 0);
    if (context == nullptr || pw.pw_thread_loop_start(loop) < 0) return ErrOutputDevice;
    pw.pw_thread_loop_lock(loop);
    // No server is started on the game's behalf: an absent one says so at once.
    core = pw.pw_context_connect(context, nullptr, 0);
    bool answered = false;
    timespec deadline{};
    if (core != nullptr &&
        pw.pw_thread_loop_get_time(loop, &deadline, CorePatienceNanoseconds) >= 0) {
      coreEvents.version = PW_VERSION_CORE_EVENTS;
      coreEvents.error = onCoreError;
      coreEvents.done = onCoreDone;
      pw_core_add_listener(core, &coreListener, &coreEvents, this);
      answered = coreAnswers(deadline) && readGraph(deadline);
    }
    pw.pw_thread_loop_unlock(loop);
    return answered ? Ok : ErrOutputDevice;
  }

  int start(const std::string& mediaName, double latencySeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(PipeWireSink::PatienceSeconds);
    buffer = StreamBuffer(latencySeconds, steadyNanoseconds());
    pw.pw_thread_loop_lock(loop);
    const int started = startStream(mediaName, quantumFor(latencySeconds), deadline);
    pw.pw_thread_loop_unlock(loop);
    if (started != Ok) return started;
    // The data thread renders: the layer asks for it the same way as for its other threads.
    for (int wait = 0; dataThread == 0 && wait < 100 && !lost; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (dataThread != 0) priority.start(dataThread);
    return Ok;
  }

  // The loop locked.
  int startStream(const std::string& mediaName, int quantumFrames,
                  std::chrono::steady_clock::time_point deadline) {
    quantumEvent = pw_loop_add_event(pw.pw_thread_loop_get_loop(loop), onQuantumAsked, this);
    pw_properties* props = pw.pw_properties_new(nullptr, nullptr);
    if (quantumEvent == nullptr || props == nullptr) return ErrNoMemory;
    char latency[32];
    std::snprintf(latency, sizeof latency, "%d/%d", quantumFrames, rate);
    pw.pw_properties_set(props, PW_KEY_MEDIA_TYPE, "Audio");
    pw.pw_properties_set(props, PW_KEY_MEDIA_CATEGORY, "Playback");
    pw.pw_properties_set(props, PW_KEY_MEDIA_ROLE, "Game");
    pw.pw_properties_set(props, PW_KEY_MEDIA_NAME, mediaName.c_str());
    pw.pw_properties_set(props, PW_KEY_APP_NAME, applicationName.c_str());
    pw.pw_properties_set(props, PW_KEY_NODE_NAME, applicationName.c_str());
    pw.pw_properties_set(props, PW_KEY_NODE_LATENCY, latency);
    stream = pw.pw_stream_new(core, mediaName.c_str(), props);  // takes the properties
    if (stream == nullptr) return ErrOutputDevice;
    streamEvents.version = PW_VERSION_STREAM_EVENTS;
    streamEvents.state_changed = onStreamState;
    streamEvents.process = onProcess;
    pw.pw_stream_add_listener(stream, &streamListener, &streamEvents, this);

    spa_audio_info_raw format{};
    format.format = SPA_AUDIO_FORMAT_F32;
    format.rate = static_cast<uint32_t>(rate);
    format.channels = Channels;
    format.position[0] = SPA_AUDIO_CHANNEL_FL;
    format.position[1] = SPA_AUDIO_CHANNEL_FR;
    std::uint8_t room[FormatBytes];
    spa_pod_builder builder{};
    builder.data = room;
    builder.size = sizeof room;
    const spa_pod* params[1] = {
        spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
    const auto flags = static_cast<pw_stream_flags>(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (params[0] == nullptr ||
        pw.pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) {
      return ErrOutputDevice;
    }
    if (waitReady(deadline)) return Ok;
    return lost ? ErrOutputDevice : ErrOutputTimeout;
  }
};

namespace {

bool isSet(const char* value) { return value != nullptr && value[0] != '\0'; }

bool anySocket(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> pipeWireSocketPaths(const char* remote, const char* runtimeDir,
                                             const char* xdgRuntimeDir, const char* userProfile) {
  const std::string name = isSet(remote) ? remote : DefaultRemote;
  if (name[0] == '/') return {name};
  std::vector<std::string> paths;
  for (const char* folder : {runtimeDir, xdgRuntimeDir, userProfile}) {
    if (!isSet(folder)) continue;
    paths.push_back(std::string(folder) + "/" + name);
    break;
  }
  paths.push_back(std::string(SystemRuntimeFolder) + "/" + name);
  return paths;
}

namespace {

bool socketNamedByEnvironment() {
  return anySocket(pipeWireSocketPaths(std::getenv("PIPEWIRE_REMOTE"),
                                       std::getenv("PIPEWIRE_RUNTIME_DIR"),
                                       std::getenv("XDG_RUNTIME_DIR"), std::getenv("USERPROFILE")));
}

}  // namespace

void quietPipeWireWhereAbsent() {
  if (std::getenv("PIPEWIRE_DEBUG") != nullptr || socketNamedByEnvironment()) return;
  const PipeWireLibrary& pw = pipeWireLibrary();
  if (pw.found) pw.pw_log_set_level(SPA_LOG_LEVEL_NONE);
}

PipeWireSink::PipeWireSink() = default;
PipeWireSink::~PipeWireSink() { close(); }

int PipeWireSink::underflows() const { return state_ != nullptr ? state_->underflows.load() : 0; }

int PipeWireSink::connect(const std::string& applicationName) {
  close();
  if (!socketNamedByEnvironment()) return ErrOutputDevice;
  std::unique_ptr<PipeWireStreamState> state(new (std::nothrow) PipeWireStreamState);
  if (state == nullptr) return ErrNoMemory;
  state->applicationName = applicationName;
  const int connected = state->connectServer();
  if (connected != Ok) return connected;
  state_ = std::move(state);
  return Ok;
}

int PipeWireSink::start(const std::string& mediaName, int rate, double latencySeconds,
                        RenderCallback render, void* context) {
  if (state_ == nullptr || state_->stream != nullptr) return ErrNotInitialised;
  if (render == nullptr || rate <= 0 || !(latencySeconds > 0)) return ErrInvalidParam;
  state_->render = render;
  state_->renderContext = context;
  state_->rate = rate;
  const int started = state_->start(mediaName, latencySeconds);
  if (started != Ok) close();
  return started;
}

void PipeWireSink::close() { state_.reset(); }

bool PipeWireSink::isOpen() const { return state_ != nullptr && state_->stream != nullptr; }

bool PipeWireSink::connected() const { return isOpen() && !state_->lost; }

PipeWireGraph PipeWireSink::graph() const {
  return state_ != nullptr ? state_->graph : PipeWireGraph{};
}

int PipeWireSink::rate() const { return state_ != nullptr ? state_->rate : 0; }

double PipeWireSink::requestSeconds() const {
  if (state_ == nullptr || state_->rate == 0) return 0;
  return static_cast<double>(state_->quantum.load(std::memory_order_relaxed)) / state_->rate;
}

double PipeWireSink::latency() const {
  if (!isOpen()) return 0;
  pw_time time{};
  state_->pw.pw_thread_loop_lock(state_->loop);
  const int got = state_->pw.pw_stream_get_time_n(state_->stream, &time, sizeof time);
  state_->pw.pw_thread_loop_unlock(state_->loop);
  if (got < 0 || time.rate.denom == 0) return 0;
  // The quantum rendered last is heard over the next cycle, then the sink's own delay.
  const double tick = static_cast<double>(time.rate.num) / time.rate.denom;
  const double queued = static_cast<double>(time.queued) / BytesPerFrame / state_->rate;
  return requestSeconds() + time.delay * tick + queued +
         static_cast<double>(time.buffered) / state_->rate;
}

ThreadPriority PipeWireSink::threadPriority() const {
  return state_ != nullptr ? state_->priority.got() : ThreadPriority::Normal;
}

}  // namespace audio::detail
