// Output latency of the audio layer as OpenAL Soft reports it, on its null and wave outputs,
// with the game's own configuration and with OpenAL Soft's default periods for comparison.
// OpenAL Soft reads its configuration once per process, so each case runs in a child process.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"

namespace {

// The program runs itself again for each pairing of output and configuration. The parent builds a
// shell command and reads the child's single line of text through a pipe, while the child sets up
// its environment, plays a looped sound, samples the latency and prints the line. The parent then
// turns the lines into a table and a ratio per output, so the printed format ties the two halves
// together.
constexpr int Voices = 32;
constexpr int Samples = 250;  // latency readings per case, 2 ms apart
// OpenAL Soft 1.19's own default: 3 periods of 1024 frames.
constexpr const char* DefaultPeriods = "[general]\nperiod_size = 1024\nperiods = 3\n";

// Prints "median min max" in ms, or "failed <result>".
int measure(const std::string& output, const std::string& config) {
  // mkdtemp replaces the X's in place, so this must be a writable array.
  char pattern[] = "/tmp/dedale-latency-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  std::filesystem::create_directories(dir + "/config");
  // Only this bench's files count as the user's configuration.
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  // This folder is never created, so no configuration is found through it.
  setenv("XDG_CONFIG_DIRS", (dir + "/xdg").c_str(), 1);
  unsetenv("ALSOFT_CONF");
  // The environment must be complete before the audio system below is created.
  setenv("ALSOFT_DRIVERS", output.c_str(), 1);
  {
    // The inner scope closes the file, and so flushes it, before the audio system starts.
    std::ofstream user(dir + "/config/alsoft.conf");
    if (config == "default") user << DefaultPeriods;
    if (output == "wave") user << "[wave]\nfile = " << dir << "/out.wav\n";
  }
  std::vector<double> readings;
  int result = audio::Ok;
  {
    // This scope destroys the audio objects before the folder, which may hold the wave output, is
    // removed.
    audio::System system;
    result = system.create();
    if (result == audio::Ok) result = system.init(Voices);
    int rate = 0;
    if (result == audio::Ok) result = system.outputRate(rate);
    audio::Sound sound;
    if (result == audio::Ok) {
      // One second of a constant level, looped so that the voice outlasts the readings, which take
      // at least 250 x 2 ms = 0.5 s.
      result = system.createSoundFromSamples(std::vector<float>(rate, 0.1f), rate,
                                             audio::ModeLoopNormal, sound);
    }
    audio::Channel channel;
    if (result == audio::Ok) result = system.playSound(sound, channel);
    if (result == audio::Ok) {
      for (int i = 0; i < Samples && result == audio::Ok; ++i) {
        double seconds = 0;
        result = system.outputLatency(seconds);
        readings.push_back(seconds * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  }
  std::filesystem::remove_all(dir);
  if (result != audio::Ok) {
    std::printf("failed %d\n", result);
    return 1;
  }
  // Once sorted, 250 readings give index 125 as the median, the upper of the two middle values.
  std::sort(readings.begin(), readings.end());
  std::printf("%.2f %.2f %.2f\n", readings[readings.size() / 2], readings.front(), readings.back());
  return 0;
}

bool runChild(const std::string& self, const std::string& output, const std::string& config,
              double& median, std::string& line) {
  const std::string command = "'" + self + "' --child " + output + " " + config + " 2>/dev/null";
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return false;
  char text[256] = {0};
  const bool got = std::fgets(text, sizeof text, child) != nullptr;
  pclose(child);
  line = got ? std::string(text, strcspn(text, "\n")) : "no answer";
  // A line such as "failed 5" does not begin with a number, so this returns false and leaves the
  // text in line for the table.
  return got && std::sscanf(text, "%lf", &median) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return measure(argv[2], argv[3]);
  char self[PATH_MAX] = {0};
  // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
  if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) return 1;
  std::printf("output latency reported by OpenAL Soft (ALC_DEVICE_LATENCY_SOFT), %d readings\n",
              Samples);
  std::printf("%-6s %-8s %10s %8s %8s\n", "output", "config", "median ms", "min", "max");
  for (const char* output : {"null", "wave"}) {
    double game = 0;
    double fallback = 0;
    for (const char* config : {"game", "default"}) {
      double median = 0;
      std::string line;
      const bool ok = runChild(self, output, config, median, line);
      double low = 0, high = 0;
      // The median is skipped: "12.00 10.00 15.00" gives low 10 and high 15.
      std::sscanf(line.c_str(), "%*f %lf %lf", &low, &high);
      if (ok) {
        std::printf("%-6s %-8s %10.2f %8.2f %8.2f\n", output, config, median, low, high);
      } else {
        std::printf("%-6s %-8s %s\n", output, config, line.c_str());
      }
      (std::strcmp(config, "game") == 0 ? game : fallback) = median;
    }
    // A failed game case leaves 0 here, which must not become the divisor.
    if (game > 0)
      std::printf("%-6s default / game = %.2f (goal: game <= 15 ms)\n", output, fallback / game);
  }
  return 0;
}
