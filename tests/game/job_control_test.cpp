// The real game as a player's job under an interactive bash: stopped by Ctrl-Z, then ended by
// the shell's `kill %1`, many times over, in play and in the gallery, with and without speech
// on a speech-dispatcher of the test's own. The game's threads (speech, audio) must never
// leave it stopped for good.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/game_runner.h"
#include "support/job_shell.h"
#include "support/speech_server.h"

namespace game_test {
namespace {

using testing_support::endedState;
using testing_support::JobShell;
using testing_support::monotonicMs;
using testing_support::processState;
using testing_support::SpeechServer;

constexpr int Tries = 20;
constexpr long long EndWithinMs = 1000;  // from `kill %1` to the game's end
constexpr int ReplyTimeoutMs = 10000;    // for the game's first line and the shell's answers

// Between single quotes for bash.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct JobCase {
  const char* name;
  bool gallery;  // --ecouter, else play
  bool speech;   // --parole
};

void PrintTo(const JobCase& job, std::ostream* out) { *out << job.name; }

class StoppedGame : public testing::TestWithParam<JobCase> {};

TEST_P(StoppedGame, EndsAtOnceOnTheShellsKillEveryTime) {
  const JobCase& job = GetParam();
  std::unique_ptr<SpeechServer> speech;
  if (job.speech) {
    std::string why;
    if (!SpeechServer::installed(why)) GTEST_SKIP() << why;
    speech = std::make_unique<SpeechServer>();
    ASSERT_TRUE(speech->start());
  }
  GameRun run;  // the level folder only: the shell starts the game
  run.writeSounds(SoundPack{});
  run.writeMap(0, MapText().set(10, 10, '1').set(20, 20, '2').set(25, 25, '@').text());
  const testing_support::TempDir& folder = run.folder();
  folder.write("alsoft.conf", "[general]\ndrivers = null\n");
  std::vector<std::pair<std::string, std::string>> environment = {
      {"ALSOFT_CONF", folder.file("alsoft.conf")},
      {"XDG_STATE_HOME", folder.file("state")},
      {"XDG_CONFIG_HOME", folder.file("config")}};
  if (speech != nullptr) {
    for (const auto& variable : speech->clientEnvironment()) environment.push_back(variable);
  }
  std::string command = "env";
  for (const auto& [name, value] : environment) command += " " + name + "=" + quoted(value);
  command += " " + quoted(DEDALE_BINARY) + " --sans-intro";
  if (job.gallery) command += " --ecouter";
  if (job.speech) command += " --parole";
  // Once the game plays: its level line, or the gallery's first entry after its help line.
  const std::string playing = job.gallery ? "\n1/" : "\nNiveau : 0\n";

  JobShell shell(ReplyTimeoutMs);
  ASSERT_TRUE(shell.started());
  std::string printed;
  shell.type("PS1='$ '\n");
  shell.type("cd " + quoted(folder.path()) + "\n");
  ASSERT_TRUE(shell.run("pwd", printed)) << shell.output();
  ASSERT_EQ(printed, folder.path()) << shell.output();

  int endedInTime = 0;
  std::string times;  // ms from the kill to the end, one per try
  for (int attempt = 1; attempt <= Tries; ++attempt) {
    shell.type(command + "\n");
    ASSERT_TRUE(shell.waitFor(playing)) << "try " << attempt << "\n" << shell.output();
    shell.type("\x1a");
    const pid_t pid = shell.stoppedJob();
    ASSERT_NE(pid, -1) << "try " << attempt << "\n" << shell.output();

    const long long killed = monotonicMs();
    shell.type("kill %1\n");
    const std::string state = testing_support::waitUntilEnded(pid, ReplyTimeoutMs);
    const long long took = monotonicMs() - killed;
    times += " " + std::to_string(took);
    if (endedState(state) && took <= EndWithinMs) ++endedInTime;
    if (!endedState(state)) kill(pid, SIGKILL);  // stopped for good
    // The shell has reaped it: the next game is job 1 again.
    const long long deadline = monotonicMs() + ReplyTimeoutMs;
    do {
      ASSERT_TRUE(shell.run("jobs -p", printed)) << shell.output();
    } while (!printed.empty() && monotonicMs() < deadline);
    ASSERT_EQ(printed, "") << shell.output();
  }
  EXPECT_EQ(endedInTime, Tries) << "ms from kill to end:" << times;
  std::printf("%s: %d of %d tries ended within %lld ms; ms from kill to end:%s\n", job.name,
              endedInTime, Tries, EndWithinMs, times.c_str());
}

const JobCase jobCases[] = {
    {"Play", false, false},
    {"PlayWithSpeech", false, true},
    {"Gallery", true, false},
    {"GalleryWithSpeech", true, true},
};

INSTANTIATE_TEST_SUITE_P(Game, StoppedGame, testing::ValuesIn(jobCases),
                         [](const testing::TestParamInfo<JobCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace game_test
