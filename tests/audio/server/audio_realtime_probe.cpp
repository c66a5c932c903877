// Opens the layer's own stream on the server the environment names, lets it play silence for a
// moment, and prints what its thread runs at, one `name value` a line: `policy` (the kernel's
// number), `rtprio`, `nice`, `startnice` (the process's nice level as it started), `priority`
// (the layer's ThreadPriority), `rttime` (the process's hard RLIMIT_RTTIME in µs, -1 for none),
// `renders`, `openms` (how long the opening took). Exits 1 when the stream did not open.
#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "audio/audio.h"
#include "audio/server/pulse_sink.h"

namespace {

constexpr double LatencySeconds = 0.013;
constexpr auto PlayTime = std::chrono::milliseconds(300);
// The priority is asked without holding up the opening: its answer comes within this.
constexpr auto AnswerTime = std::chrono::seconds(6);

std::atomic<int> renders{0};

void silence(void*, float* stereo, int frames) {
  ++renders;
  for (int i = 0; i < 2 * frames; ++i) stereo[i] = 0;
}

// The thread of this process named `name`, or 0.
pid_t threadNamed(const std::string& name) {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  pid_t found = 0;
  while (const dirent* entry = readdir(tasks)) {
    std::string comm;
    std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm") >> comm;
    if (comm == name) found = static_cast<pid_t>(std::atoi(entry->d_name));
  }
  closedir(tasks);
  return found;
}

}  // namespace

int main() {
  const int startNice = getpriority(PRIO_PROCESS, 0);
  audio::detail::PulseSink sink;
  const auto opening = std::chrono::steady_clock::now();
  if (sink.open("probe", 0, LatencySeconds, silence, nullptr) != audio::Ok) return 1;
  const auto openMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - opening)
                          .count();
  std::this_thread::sleep_for(PlayTime);
  const auto asked = std::chrono::steady_clock::now();
  while (!sink.prioritySettled() && std::chrono::steady_clock::now() - asked < AnswerTime) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const pid_t tid = threadNamed("dedale-pulse");
  sched_param param{};
  sched_getparam(tid, &param);
  rlimit limit{};
  getrlimit(RLIMIT_RTTIME, &limit);
  std::printf(
      "policy %d\nrtprio %d\nnice %d\nstartnice %d\npriority %d\nrttime %lld\nrenders %d\nopenms "
      "%lld\n",
      sched_getscheduler(tid), param.sched_priority,
      getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), startNice,
      static_cast<int>(sink.threadPriority()),
      limit.rlim_max == RLIM_INFINITY ? -1LL : static_cast<long long>(limit.rlim_max),
      renders.load(), static_cast<long long>(openMs));
  return 0;
}
