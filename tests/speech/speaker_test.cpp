// The speaker against a real speech-dispatcher of the test's own: what reaches the server and
// with which priority, and each way speech fails (no server, a server killed or stopped) told
// once, without the caller ever waiting on the server; against servers that misbehave, one
// problem told and the speaker's memory and processor time bounded; and the server it starts
// given the environment the program was started with.
#include "speech/speaker.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/broken_speech_server.h"
#include "support/process_usage.h"
#include "support/speech_server.h"
#include "support/temp_dir.h"

namespace speech {
namespace {

using testing_support::ReceivedMessage;
using testing_support::SpeechServer;

constexpr double Patience = 10;  // seconds for the server to receive what it was sent

#define SKIP_WITHOUT_SERVER()                               \
  do {                                                      \
    std::string why;                                        \
    if (!SpeechServer::installed(why)) GTEST_SKIP() << why; \
  } while (0)

void pointAt(const std::vector<std::pair<std::string, std::string>>& environment) {
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
}

// The first problem the speaker gives within `seconds`.
Problem awaitProblem(Speaker& speaker, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
         seconds) {
    const Problem problem = speaker.takeProblem();
    if (problem != Problem::None) return problem;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Problem::None;
}

// A speaker started against a server of the test's own, that it has not reached yet.
class SpeakerAndServer : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SERVER();
    ASSERT_TRUE(server.start());
    pointAt(server.clientEnvironment());
    ASSERT_EQ(speaker.start("dedale-test", "fr"), Problem::None);
  }

  SpeechServer server;
  Speaker speaker;  // ends before the server
};

TEST_F(SpeakerAndServer, SendsEachMessageInOrderWithItsPriority) {
  // One at a time, so that the queue's own rules cannot drop any.
  const std::vector<std::pair<Priority, std::string>> sent{
      {Priority::Important, "Niveau 3"},
      {Priority::Text, "Pause"},
      {Priority::Message, "Sortie audio perdue"},
      {Priority::Important, "Gagné"}};
  for (size_t i = 0; i < sent.size(); ++i) {
    speaker.say(sent[i].first, sent[i].second);
    ASSERT_TRUE(server.waitForMessages(i + 1, Patience)) << "message " << i;
  }
  speaker.finish();
  const std::vector<ReceivedMessage> received = server.received();
  ASSERT_EQ(received.size(), sent.size());
  const int ssip[] = {1, 3, 2, 1};
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(received[i].text, sent[i].second);
    EXPECT_EQ(received[i].priority, ssip[i]) << received[i].text;
  }
  EXPECT_EQ(speaker.takeProblem(), Problem::None);
}

TEST_F(SpeakerAndServer, LastMessagesReachTheServerAtTheEnd) {
  speaker.say(Priority::Message, "Erreur de chargement");
  speaker.say(Priority::Text, "Fin de la partie");
  speaker.finish();  // at once, before the worker has connected
  ASSERT_TRUE(server.waitForMessages(2, Patience));
  EXPECT_EQ(server.received()[1].text, "Fin de la partie");
}

TEST(Speaker, WithoutAServerTellsItOnce) {
  SKIP_WITHOUT_SERVER();
  testing_support::TempDir dir;
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + dir.file("none.sock")).c_str(), 1);
  setenv("SPEECHD_CMD", "/bin/false", 1);
  Speaker speaker;
  ASSERT_EQ(speaker.start("dedale-test", "fr"), Problem::None);
  speaker.say(Priority::Important, "Niveau 0");
  EXPECT_EQ(awaitProblem(speaker, Patience), Problem::NoServer);
  speaker.say(Priority::Important, "Niveau 1");
  EXPECT_EQ(awaitProblem(speaker, 0.3), Problem::None);
}

TEST_F(SpeakerAndServer, AServerKilledInPlayIsToldOnce) {
  speaker.say(Priority::Important, "Niveau 0");
  ASSERT_TRUE(server.waitForMessages(1, Patience));
  server.kill();
  // The first write after the loss may still go out; one of the next ones fails.
  Problem problem = Problem::None;
  for (int i = 0; i < 50 && problem == Problem::None; ++i) {
    speaker.say(Priority::Important, "Niveau " + std::to_string(i));
    problem = awaitProblem(speaker, 0.1);
  }
  EXPECT_EQ(problem, Problem::Lost);
  speaker.say(Priority::Important, "Perdu");
  EXPECT_EQ(awaitProblem(speaker, 0.3), Problem::None);
}

TEST_F(SpeakerAndServer, AStoppedServerNeverHoldsTheCallerUp) {
  speaker.say(Priority::Important, "Niveau 0");
  ASSERT_TRUE(server.waitForMessages(1, Patience));
  server.pause();
  // A thousand messages to a server that reads none: each call returns, the queue stays
  // small, and the silence is told once.
  for (int i = 0; i < 1000; ++i)
    speaker.say(Priority::Text, "Joueur 1 : ligne " + std::to_string(i));
  EXPECT_EQ(awaitProblem(speaker, Patience), Problem::NotAnswering);
  EXPECT_EQ(awaitProblem(speaker, 0.3), Problem::None);
  speaker.finish(std::chrono::milliseconds(100));  // returns, the worker left blocked
  EXPECT_FALSE(speaker.started());
  server.resume();
}

TEST_F(SpeakerAndServer, AStoppedServerThatComesBackIsHeardAgain) {
  speaker.say(Priority::Important, "Niveau 0");
  ASSERT_TRUE(server.waitForMessages(1, Patience));
  server.pause();
  speaker.say(Priority::Text, "Pause");
  EXPECT_EQ(awaitProblem(speaker, Patience), Problem::NotAnswering);
  server.resume();
  speaker.say(Priority::Important, "Niveau 1");
  ASSERT_TRUE(server.waitForMessages(3, Patience));
  EXPECT_EQ(server.received()[2].text, "Niveau 1");
  EXPECT_EQ(awaitProblem(speaker, 0.3), Problem::None);
}

TEST(Speaker, StartsThePlayersServerWhenNoneRuns) {
  SKIP_WITHOUT_SERVER();
  SpeechServer server;  // not started: the speaker starts it
  pointAt(server.spawnEnvironment());
  Speaker speaker;
  ASSERT_EQ(speaker.start("dedale-test", "fr"), Problem::None);
  speaker.say(Priority::Important, "Niveau 0");
  ASSERT_TRUE(server.waitForMessages(1, Patience));
  EXPECT_EQ(server.received()[0].text, "Niveau 0");
  EXPECT_EQ(awaitProblem(speaker, 0.3), Problem::None);
  speaker.finish();
}

}  // namespace
}  // namespace speech

namespace speech {
namespace {

using testing_support::BrokenSpeechServer;
using testing_support::Misbehaviour;

// Past the problem, what a second of a broken server may cost the speaker at most: far less
// than a core, and far less than a byte-at-a-time read of an endless stream would keep.
constexpr double CpuSecondsAtMost = 0.1;
constexpr long GrowthKiBAtMost = 4096;
constexpr double WatchedSeconds = 1;

struct BrokenCase {
  Misbehaviour misbehaviour;
  Problem problem;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << testing_support::nameOf(c.misbehaviour);
}

class BrokenServer : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenServer, CostsOneProblemAndNeitherGrowsNorSpins) {
  BrokenSpeechServer server(GetParam().misbehaviour);
  ASSERT_TRUE(server.start());
  pointAt(server.clientEnvironment());
  const long residentBefore = testing_support::residentKiB();
  Speaker speaker;
  ASSERT_EQ(speaker.start("dedale-test", "fr"), Problem::None);
  for (int i = 0; i < 20; ++i) speaker.say(Priority::Important, "Niveau " + std::to_string(i));
  EXPECT_EQ(awaitProblem(speaker, Patience), GetParam().problem);

  const double cpuBefore = testing_support::cpuSeconds();
  for (int i = 0; i < 100; ++i)
    speaker.say(Priority::Text, "Joueur 1 : ligne " + std::to_string(i));
  EXPECT_EQ(awaitProblem(speaker, WatchedSeconds), Problem::None);
  EXPECT_LT(testing_support::cpuSeconds() - cpuBefore, CpuSecondsAtMost);
  EXPECT_LT(testing_support::residentKiB() - residentBefore, GrowthKiBAtMost);

  speaker.finish(std::chrono::milliseconds(100));
  EXPECT_FALSE(speaker.started());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenServer,
    ::testing::Values(BrokenCase{Misbehaviour::NoCode, Problem::NotAnswering},
                      BrokenCase{Misbehaviour::EndlessLine, Problem::NotAnswering},
                      BrokenCase{Misbehaviour::EndlessReply, Problem::NotAnswering},
                      BrokenCase{Misbehaviour::Silent, Problem::NotAnswering},
                      BrokenCase{Misbehaviour::ClosesMidReply, Problem::Lost},
                      BrokenCase{Misbehaviour::Refuses, Problem::Lost}),
    [](const auto& info) { return std::string(testing_support::nameOf(info.param.misbehaviour)); });

// The command that starts the server, standing in for speech-dispatcher: it writes down its
// arguments and environment, and fails, as a server that cannot start does.
TEST(Speaker, StartsTheServerWithTheEnvironmentTheProgramWasStartedWith) {
  testing_support::TempDir dir;
  const std::string socket = dir.file("none.sock");
  dir.write("spawn.sh", "#!/bin/sh\necho \"$@\" > '" + dir.file("args.txt") + "'\nenv > '" +
                            dir.file("env.txt") + "'\nexit 1\n");
  ASSERT_EQ(chmod(dir.file("spawn.sh").c_str(), 0755), 0);
  ASSERT_EQ(std::getenv("DEDALE_TEST_ADDED"), nullptr);
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket).c_str(), 1);
  setenv("SPEECHD_CMD", dir.file("spawn.sh").c_str(), 1);
  // What the program sets for itself, as the game names its sound stream for the mixer.
  setenv("DEDALE_TEST_ADDED", "application.name='Dédale'", 1);
  Speaker speaker;
  ASSERT_EQ(speaker.start("dedale-test", "fr"), Problem::None);
  EXPECT_EQ(awaitProblem(speaker, Patience), Problem::NoServer);
  unsetenv("DEDALE_TEST_ADDED");
  EXPECT_EQ(testing_support::readWholeFile(dir.file("args.txt")),
            "--spawn --communication-method unix_socket --socket-path " + socket + "\n");
  const std::string environment = testing_support::readWholeFile(dir.file("env.txt"));
  EXPECT_EQ(environment.find("DEDALE_TEST_ADDED"), std::string::npos) << environment;
  const char* path = std::getenv("PATH");
  if (path != nullptr) {
    EXPECT_NE(environment.find(std::string("PATH=") + path + "\n"), std::string::npos)
        << environment;
  }
}

}  // namespace
}  // namespace speech
