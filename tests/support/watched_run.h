// A program run in a folder of its own, input from a file and output captured, under a
// watchdog; its exit status, time and peak resident memory (VmHWM, through wait4).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

struct WatchedRun {
  bool started = false;
  bool killed = false;  // the watchdog ended it
  int exitStatus = -1;  // 0..255 when it exited on its own
  double seconds = 0;
  long peakKilobytes = 0;
  std::string out;
  std::string err;
};

// args[0] is the program's path. `input` is the file read as standard input; `outputs` a
// folder for the two captured streams (and the program's state folder); `environment` is added
// to the test's own.
inline WatchedRun watchedRun(const std::vector<std::string>& args, const std::string& folder,
                             const std::string& input, const std::string& outputs,
                             double watchdogSeconds,
                             const std::vector<std::pair<std::string, std::string>>& environment) {
  WatchedRun run;
  const std::string outPath = outputs + "/stdout";
  const std::string errPath = outputs + "/stderr";
  const std::string statePath = outputs + "/state";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // The game keeps its progress beside the outputs, never in the user's own state folder,
    // and reads no settings file of the user's.
    setenv("XDG_STATE_HOME", statePath.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (statePath + "-config").c_str(), 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  run.started = true;
  int status = 0;
  rusage usage = {};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done < 0 || elapsed > watchdogSeconds) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      run.killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  if (!run.killed && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.out = readWholeFile(outPath);
  run.err = readWholeFile(errPath);
  return run;
}

}  // namespace testing_support
