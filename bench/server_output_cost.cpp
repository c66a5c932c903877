// Two ways to reach a desktop's sound server, weighed on a server of the benchmark's own, each
// beside `pacat` streaming at about the same latency in the same run: the layer's device
// (OpenAL Soft's own PulseAudio driver) and the layer's loopback mixer written to the server
// through libpulse by a stream that the server drives. Each plays what an idle level plays: a
// short tick each second. Figures: processor time of the whole process (% of one core), and
// from each tick's play to its sound on the server's monitor (key to ear, ms); and the latency
// the server reports for each stream, the game's beside pacat's, which tells how much of the key
// to ear lies in the server rather than in the game.
// `server_output_cost [runs [seconds [pipewire]]]`, on PulseAudio unless `pipewire` is given;
// each way runs in a process of its own, since OpenAL reads its configuration once a process.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/server/pipewire_sink.h"
#include "audio/server/pulse_sink.h"
#include "figures.h"
#include "support/pulse_layer.h"
#include "support/pulse_server.h"
#include "support/shell_command.h"

namespace {

constexpr int Rate = 48000;
constexpr int Voices = 32;
constexpr double TickHz = 1320;
constexpr double TickSeconds = 0.05;
constexpr double SinkLatencySeconds = 0.013;  // as `pacat --latency-msec=13`
constexpr int NativeQuantum = 256;            // frames, as `pw-cat --latency 256`
constexpr double UpdateSeconds = 0.01;        // the game loop's pass
constexpr double HeardPower = 1e-3;
constexpr const char* OpenAlDriverConfig =
    "[general]\ndrivers = pulse\nperiod_size = 256\nperiods = 3\nrt-prio = 1\n";

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Mixer {
  std::mutex lock;
  audio::System system;
};

void renderMix(void* context, float* stereo, int frames) {
  auto* mixer = static_cast<Mixer*>(context);
  std::lock_guard<std::mutex> hold(mixer->lock);
  (void)mixer->system.renderLoopback(stereo, frames);  // a failed render leaves silence
}

// The child: plays a tick a second for `seconds` on the way named, prints each tick's time of
// play, then its processor use.
int playChild(const std::string& way, int seconds) {
  Mixer mixer;
  audio::detail::PulseSink output;
  audio::detail::PipeWireSink native;
  const bool sink = way != "device";
  std::unique_lock<std::mutex> hold(mixer.lock);
  if (mixer.system.create() != audio::Ok) return 1;
  if (sink) {
    if (mixer.system.initLoopback(Voices, Rate, true) != audio::Ok) return 1;
    hold.unlock();
    const int opened =
        way == "native"
            ? (native.connect("Dédale") == audio::Ok
                   ? native.start("Dédale", Rate, 2.0 * NativeQuantum / Rate, renderMix, &mixer)
                   : audio::ErrOutputDevice)
            : output.open("Dédale", Rate, SinkLatencySeconds, renderMix, &mixer);
    if (opened != audio::Ok) {
      std::fprintf(stderr, "the stream did not open: %d\n", opened);
      return 1;
    }
    hold.lock();
  } else {
    // OpenAL Soft's own driver for the server, with the periods the game asks of it: init()
    // would otherwise write to the server through the layer's own stream.
    char config[] = "/tmp/server-output-cost-XXXXXX";
    const int fd = mkstemp(config);
    if (fd < 0) return 1;
    const std::string text = OpenAlDriverConfig;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    setenv("ALSOFT_CONF", config, 1);
    const int opened = written ? mixer.system.init(Voices) : audio::ErrOutputDevice;
    unlink(config);
    if (opened != audio::Ok) return 1;
  }
  audio::Sound tick;
  const std::vector<float> tone =
      testing_support::sineTone(TickHz, static_cast<size_t>(TickSeconds * Rate), Rate);
  if (mixer.system.createSoundFromSamples(tone, Rate, audio::ModeLoopOff, tick) != audio::Ok) {
    return 1;
  }
  hold.unlock();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the stream settles
  const double cpuBefore = processCpuSeconds();
  const double start = monotonicSeconds();
  for (int s = 0; s < seconds; ++s) {
    {
      std::lock_guard<std::mutex> pass(mixer.lock);
      audio::Channel channel;
      if (mixer.system.playSound(tick, channel) != audio::Ok) return 1;
      std::printf("tick %.6f\n", monotonicSeconds());
      std::fflush(stdout);
      double latency = 0;
      if (!sink && mixer.system.outputLatency(latency) == audio::Ok) {
        std::printf("latency %.6f\n", latency);
      }
    }
    // Outside the pass: the stream's render takes the mixer's lock under libpulse's own.
    if (sink) {
      std::printf("latency %.6f\n", way == "native" ? native.latency() : output.latency());
    }
    const double next = start + s + 1;
    while (monotonicSeconds() < next) {
      {
        std::lock_guard<std::mutex> pass(mixer.lock);
        (void)mixer.system.update();  // a pass of the game loop; nothing to report here
      }
      std::this_thread::sleep_for(std::chrono::duration<double>(UpdateSeconds));
    }
  }
  const double wall = monotonicSeconds() - start;
  std::printf("cpu %.4f\n", 100 * (processCpuSeconds() - cpuBefore) / wall);
  return 0;
}

struct Figures {
  std::vector<double> cpu, reference, ratio, keyToEarMs, latencyMs, referenceLatencyMs;
};

extern "C" char** environ;

// The latencies pacat reports in `log` (verbose, each second: its stream's buffer and its
// sink's, as the server tells them), in ms.
std::vector<double> pacatLatenciesMs(const std::string& log) {
  std::vector<double> ms;
  constexpr const char* Field = "Latency: ";
  for (size_t at = log.find(Field); at != std::string::npos; at = log.find(Field, at + 1)) {
    ms.push_back(std::atof(log.c_str() + at + std::strlen(Field)) / 1000);
  }
  return ms;
}

pid_t spawnShell(const std::string& command) {
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    return -1;
  }
  return pid;
}

// `seconds` of 16-bit stereo silence at 48 kHz, as a WAV file for pw-cat, which reads files.
bool writeSilence(const std::string& path, int seconds) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const std::uint32_t bytes = static_cast<std::uint32_t>(seconds) * Rate * 4;
  auto word = [&](std::uint32_t v, int size) { std::fwrite(&v, size, 1, file); };
  std::fputs("RIFF", file);
  word(36 + bytes, 4);
  std::fputs("WAVEfmt ", file);
  word(16, 4);
  word(1, 2);  // PCM
  word(2, 2);
  word(Rate, 4);
  word(Rate * 4, 4);
  word(4, 2);
  word(16, 2);
  std::fputs("data", file);
  word(bytes, 4);
  const std::vector<char> zeros(Rate * 4, 0);
  for (int s = 0; s < seconds; ++s) std::fwrite(zeros.data(), 1, zeros.size(), file);
  return std::fclose(file) == 0;
}

double pacatCpu(pid_t pid) {
  const std::string stat =
      testing_support::runShellCommand("cat /proc/" + std::to_string(pid) +
                                       "/task/*/schedstat | awk '{s+=$1} END {print s}'")
          .out;
  return std::atof(stat.c_str()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
    return playChild(argv[2], std::atoi(argv[3]));
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int seconds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 10;
  const testing_support::ServerKind kind = argc > 3 && std::strcmp(argv[3], "pipewire") == 0
                                               ? testing_support::ServerKind::PipeWire
                                               : testing_support::ServerKind::PulseAudio;
  std::string why;
  if (!testing_support::PulseServer::installed(kind, why)) {
    std::fprintf(stderr, "server_output_cost: %s\n", why.c_str());
    return 1;
  }
  std::vector<std::string> ways = {"device", "sink"};
  if (kind == testing_support::ServerKind::PipeWire) ways.push_back("native");
  const int wayCount = static_cast<int>(ways.size());
  Figures figures[3];
  for (int r = 0; r < runs; ++r) {
    for (int w = 0; w < wayCount; ++w) {
      testing_support::PulseServer server(kind);
      if (!server.start() || !server.startRecording()) {
        std::fprintf(stderr, "the server did not start:\n%s\n", server.log().c_str());
        return 1;
      }
      server.exportForOpenAl();
      const std::string pacatLog = server.folder() + "/pacat.log";
      // A native stream is weighed against PipeWire's own player at its quantum.
      const std::string silence = server.folder() + "/silence.wav";
      if (ways[w] == "native" && !writeSilence(silence, seconds + 5)) return 1;
      const pid_t pacat =
          spawnShell(ways[w] == "native"
                         ? "exec pw-cat --playback --latency " + std::to_string(NativeQuantum) +
                               " '" + silence + "' >/dev/null 2>'" + pacatLog + "'"
                         : "exec pacat --verbose --playback --raw --format=s16le --rate=48000 "
                           "--channels=2 --latency-msec=13 </dev/zero >/dev/null 2>'" +
                               pacatLog + "'");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const double pacatBefore = pacatCpu(pacat);
      const double wallBefore = monotonicSeconds();
      const std::string out =
          testing_support::runShellCommand(std::string(argv[0]) + " --child " + ways[w] + " " +
                                           std::to_string(seconds))
              .out;
      const double wall = monotonicSeconds() - wallBefore;
      const double reference = 100 * (pacatCpu(pacat) - pacatBefore) / wall;
      kill(pacat, SIGTERM);
      waitpid(pacat, nullptr, 0);
      for (double ms : pacatLatenciesMs(testing_support::readWholeFile(pacatLog))) {
        figures[w].referenceLatencyMs.push_back(ms);
      }
      const testing_support::Recording heard = server.recording();
      double cpu = -1;
      size_t at = 0;
      while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        if (line.rfind("cpu ", 0) == 0) cpu = std::atof(line.c_str() + 4);
        // 0: the stream had no timing yet to tell it.
        if (line.rfind("latency ", 0) == 0 && std::atof(line.c_str() + 8) > 0) {
          figures[w].latencyMs.push_back(1000 * std::atof(line.c_str() + 8));
        }
        if (line.rfind("tick ", 0) != 0) continue;
        const double played = std::atof(line.c_str() + 5);
        const auto when = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(played)));
        const size_t onset =
            testing_support::toneOnset(heard, TickHz, heard.frameAt(when), HeardPower);
        if (onset >= heard.frames()) continue;
        const double ms = 1000 * std::chrono::duration<double>(heard.timeOf(onset) - when).count();
        if (ms < 500) figures[w].keyToEarMs.push_back(ms);
      }
      if (cpu < 0) {
        std::fprintf(stderr, "the %s run failed:\n%s\n", ways[w].c_str(), out.c_str());
        return 1;
      }
      figures[w].cpu.push_back(cpu);
      figures[w].reference.push_back(reference);
      figures[w].ratio.push_back(reference > 0 ? cpu / reference : 0);
    }
  }
  auto spread = [](const std::vector<double>& v) {
    char text[96];
    if (v.empty()) return std::string("none");
    std::snprintf(text, sizeof text, "median %.2f (%.2f-%.2f)", bench::median(v),
                  *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    return std::string(text);
  };
  for (int w = 0; w < wayCount; ++w) {
    std::printf("%s, %d runs of %d s:\n", ways[w].c_str(), runs, seconds);
    std::printf("  process       %s %% of one core\n", spread(figures[w].cpu).c_str());
    std::printf("  %s %s %%\n", ways[w] == "native" ? "pw-cat 256   " : "pacat 13 ms  ",
                spread(figures[w].reference).c_str());
    std::printf("  ratio         %s\n", spread(figures[w].ratio).c_str());
    std::printf("  key to ear    %s ms (%zu ticks heard)\n", spread(figures[w].keyToEarMs).c_str(),
                figures[w].keyToEarMs.size());
    std::printf("  latency       %s ms as the server reports it; pacat's %s ms\n",
                spread(figures[w].latencyMs).c_str(),
                spread(figures[w].referenceLatencyMs).c_str());
  }
  return 0;
}
