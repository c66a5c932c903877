// The real game with --parole on a speech-dispatcher of the test's own: the messages a level
// won, a level lost, a pause and the quit prompt send, in order and with their priorities,
// those the tree's recorded sentences tell left to them, while the console prints what it
// prints without speech; the end of the pack and the sound output lost and back; and a missing or
// stopped server costing the player one line on stderr and nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/decode/sound_file.h"
#include "game/game_runner.h"
#include "game/pulse_game.h"
#include "sound/slot_plan.h"
#include "support/at_once.h"
#include "support/pulse_server.h"
#include "support/speech_server.h"

namespace game_test {
namespace {

using testing_support::ReceivedMessage;
using testing_support::SpeechServer;

constexpr double Patience = 10;  // seconds for any expected line or message
constexpr int Important = 1;     // SSIP's priorities
constexpr int Message = 2;
constexpr int Text = 3;

#define SKIP_WITHOUT_SERVER()                               \
  do {                                                      \
    std::string why;                                        \
    if (!SpeechServer::installed(why)) GTEST_SKIP() << why; \
  } while (0)

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The received texts, one a line, for a failure's message.
std::string listed(const std::vector<ReceivedMessage>& received) {
  std::string text;
  for (const ReceivedMessage& message : received) {
    text += std::to_string(message.priority) + " " + message.text + "\n";
  }
  return text;
}

constexpr size_t Missing = std::string::npos;

// Where `text` was received at `from` or later, or Missing.
size_t indexOf(const std::vector<ReceivedMessage>& received, const std::string& text,
               size_t from = 0) {
  for (size_t i = from; i < received.size(); ++i) {
    if (received[i].text == text) return i;
  }
  return Missing;
}

std::string openMap(int r1, int c1, int goalRow, int goalColumn) {
  return MapText().set(r1, c1, '1').set(20, 20, '2').set(goalRow, goalColumn, '@').text();
}

// Level 0 won with one step, level 1 out of reach before its timer, a shorter one of its own,
// ends.
void writeTwoLevels(GameRun& run) {
  constexpr double LevelOneTimerSeconds = 1;
  SoundPack pack;
  pack.timerSeconds = 3;
  run.writeSounds(pack);
  run.writeMap(0, openMap(10, 10, 10, 11));
  run.writeMap(1, openMap(3, 3, 25, 25));
  const std::vector<float> silence(static_cast<size_t>(LevelOneTimerSeconds * pack.sampleRate));
  ASSERT_EQ(audio::writeSoundFile(run.folder().file("Niveau/level1/son0.wav"), silence,
                                  pack.sampleRate, audio::SoundFileFormat::Wav16),
            audio::Ok);
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

void playedGameSaysItsStatus() {
  SpeechServer server;
  ASSERT_TRUE(server.start());
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(writeTwoLevels(run));
  for (const auto& [name, value] : server.clientEnvironment()) run.setEnvironment(name, value);
  run.setArguments({"--parole", "--sans-intro"});
  run.separateErrorOutput();
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience), std::string::npos) << run.transcript();
  run.send(ArrowRight);  // onto the goal
  const size_t level1 = run.waitFor("\nNiveau : 1\n", Patience);
  ASSERT_NE(level1, std::string::npos) << run.transcript();
  const size_t lost = run.waitFor("\nPERDU\n", Patience, level1);
  ASSERT_NE(lost, std::string::npos) << run.transcript();
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience, lost), std::string::npos);
  // Pause and go on, the quit prompt answered by another key, then by Esc. The pause and the
  // question are the tree's recorded sentences: speech leaves them to those, and says what
  // follows. Each key with a message is sent once the message before has come, as a newer
  // answer replaces an older one still waiting to be sent.
  ASSERT_TRUE(server.waitForMessages(3, Patience));
  size_t count = 3;
  const std::vector<std::pair<const char*, bool>> keys{
      {"\r", false}, {"\r", true}, {Escape, false}, {"x", true}, {Escape, false}, {Escape, true}};
  for (const auto& [key, says] : keys) {
    pause(0.1);  // past the console's wait for the rest of an escape sequence
    run.send(key);
    if (says) {
      ASSERT_TRUE(server.waitForMessages(++count, Patience)) << listed(server.received());
    } else {
      pause(0.3);
    }
  }
  EXPECT_EQ(run.waitExit(Patience), 0);

  // The goal's and the lost level's sounds tell "won" and "lost".
  const std::vector<std::pair<std::string, int>> expected{
      {"Niveau 0", Important},   {"Niveau 1", Important}, {"Niveau 0", Important},
      {"Fin de la pause", Text}, {"On continue", Text},   {"Fin de la partie", Text}};
  ASSERT_TRUE(server.waitForMessages(expected.size(), Patience));
  const std::vector<ReceivedMessage> received = server.received();
  ASSERT_EQ(received.size(), expected.size()) << listed(received);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(received[i].text, expected[i].first) << "message " << i;
    EXPECT_EQ(received[i].priority, expected[i].second) << received[i].text;
  }
  // The console prints what it prints without speech.
  EXPECT_EQ(countOf(run.transcript(), "J1 OK\n"), 1u);
  EXPECT_EQ(countOf(run.transcript(), "\nPERDU\n"), 1u);
  for (const char* spokenOnly : {"Gagné", "Pause", "Quitter", "Fin de la partie", "Parole"}) {
    EXPECT_EQ(run.transcript().find(spokenOnly), std::string::npos) << spokenOnly;
  }
  EXPECT_EQ(run.errorOutput(), "");
}

void goalSoundsThenTheEndOfThePack() {
  SpeechServer server;
  ASSERT_TRUE(server.start());
  GameRun run;
  run.writeSounds(SoundPack{});
  run.writeMap(0, MapText().set(10, 10, '1').set(10, 13, '2').set(10, 11, '@').text());  // alone
  for (const auto& [name, value] : server.clientEnvironment()) run.setEnvironment(name, value);
  run.setArguments({"--parole", "--sans-intro", "--sans-plateau"});
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience), std::string::npos) << run.transcript();
  run.send("v");  // player 2 into play, one step from the goal
  ASSERT_NE(run.waitFor("GAUCHE2\n", Patience), std::string::npos) << run.transcript();
  run.send(ArrowRight);
  ASSERT_NE(run.waitFor("J1 OK\n", Patience), std::string::npos) << run.transcript();
  run.send("v");
  ASSERT_NE(run.waitFor("ERREUR DE CHARGEMENT : fichier carte.txt manquant\n", Patience),
            std::string::npos)
      << run.transcript();
  ASSERT_NE(run.waitFor("Appuyez sur une touche pour finir la partie.\n", Patience),
            std::string::npos)
      << run.transcript();
  ASSERT_TRUE(server.waitForMessages(3, Patience)) << listed(server.received());
  run.send("x");
  EXPECT_EQ(run.waitExit(Patience), 0);
  // Each goal's sound tells its player's arrival, and the last one the level won; the pack's
  // end is no load error to the player, who is told what ends the game.
  const std::vector<ReceivedMessage> received = server.received();
  ASSERT_EQ(received.size(), 3u) << listed(received);
  EXPECT_NE(run.transcript().find("J1 OK\n"), std::string::npos);
  EXPECT_NE(run.transcript().find("J2 OK\n"), std::string::npos);
  EXPECT_EQ(received[1].text, "Bravo ! Vous avez gagné 1 niveau, le dernier.");
  EXPECT_EQ(received[1].priority, Message);
  EXPECT_EQ(received[2].text, "Appuyez sur une touche pour finir la partie.");
  EXPECT_EQ(received[2].priority, Message);
}

// On a sound server of its own too: without one the case is skipped, and the test shows as
// skipped once its other cases have run.
void soundOutputLostAndBackIsSaid() {
  std::string why;
  if (!testing_support::PulseServer::installed(why)) GTEST_SKIP() << why;
  SpeechServer speech;
  ASSERT_TRUE(speech.start());
  testing_support::PulseServer sound;
  ASSERT_TRUE(sound.start()) << sound.log();
  GameRun run;
  for (const auto& [name, value] : speech.clientEnvironment()) run.setEnvironment(name, value);
  run.setArguments({"--parole", "--sans-intro"});
  run.separateErrorOutput();
  ASSERT_TRUE(startGameOn(run, sound, tonePack(30), why)) << why;
  ASSERT_TRUE(speech.waitForMessages(1, Patience));
  const std::string lostText =
      "Plus de son : le niveau est en pause jusqu'au retour du son ; Entrée ou Espace pour jouer "
      "sans le son.";
  const std::string backText = "Le son est revenu : le niveau reprend.";
  sound.kill();
  size_t lost = Missing;
  for (int i = 0; i < 100 && lost == Missing; ++i) {
    run.drain(0.1);
    lost = indexOf(speech.received(), lostText);
  }
  ASSERT_NE(lost, Missing) << listed(speech.received()) << run.errorOutput();
  ASSERT_TRUE(sound.start()) << sound.log();
  size_t back = Missing;
  for (int i = 0; i < 100 && back == Missing; ++i) {
    run.drain(0.1);
    back = indexOf(speech.received(), backText, lost);
  }
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
  const std::vector<ReceivedMessage> received = speech.received();
  ASSERT_NE(back, Missing) << listed(received) << run.errorOutput();
  EXPECT_EQ(received[lost].priority, Message);
  EXPECT_EQ(received[back].priority, Message);
}

void withoutAServer() {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(writeTwoLevels(run));
  run.setEnvironment("SPEECHD_ADDRESS", "unix_socket:" + run.folder().file("no-server.sock"));
  run.setEnvironment("SPEECHD_CMD", "/bin/false");  // and no server of the machine's started
  run.setArguments({"--parole", "--sans-intro"});
  run.separateErrorOutput();
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience), std::string::npos) << run.transcript();
  run.send(ArrowRight);
  ASSERT_NE(run.waitFor("\nNiveau : 1\n", Patience), std::string::npos) << run.transcript();
  run.send(ArrowDown);
  ASSERT_NE(run.waitFor("BAS1\n", Patience), std::string::npos) << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
  EXPECT_EQ(run.errorOutput(),
            "Parole : aucun serveur speech-dispatcher n'a répondu ; le jeu continue sans "
            "parole.\n");
}

void aServerThatStops() {
  SpeechServer server;
  ASSERT_TRUE(server.start());
  GameRun run;
  SoundPack pack;
  pack.timerSeconds = 30;
  run.writeSounds(pack);
  run.writeMap(0, openMap(3, 3, 25, 25));
  for (const auto& [name, value] : server.clientEnvironment()) run.setEnvironment(name, value);
  run.setArguments({"--parole", "--sans-intro"});
  run.separateErrorOutput();
  ASSERT_TRUE(run.start());
  ASSERT_NE(run.waitFor("\nNiveau : 0\n", Patience), std::string::npos) << run.transcript();
  ASSERT_TRUE(server.waitForMessages(1, Patience));
  server.pause();
  run.send("\r");  // "Pause" now waits on a server that reads nothing
  pause(0.2);
  run.send("\r");
  // Moves go on being played and echoed, speech or not.
  size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    run.send(ArrowDown);
    at = run.waitFor("BAS1\n", Patience, at);
    ASSERT_NE(at, std::string::npos) << run.transcript();
  }
  pause(2.5);  // past the longest wait for an answer
  run.send(ArrowDown);
  ASSERT_NE(run.waitFor("BAS1\n", Patience, at), std::string::npos) << run.transcript();
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
  server.resume();
  EXPECT_EQ(run.errorOutput(),
            "Parole : speech-dispatcher ne répond plus ; le jeu continue sans parole.\n");
}

// The games of a speech server of their own, or of none, at once: each waits on its timer, its
// keys and its server far more than it works.
struct SpeechCase {
  const char* name;
  void (*play)();
};

TEST(SpeechScenario, ThePlayAndTheSoundsLossAreSaidAndAServerMissingOrStoppedCostsOneLine) {
  // Without a server, the client library is missing too: it comes with the server's packages.
  SKIP_WITHOUT_SERVER();
  const std::vector<SpeechCase> cases{
      {"APlayedGameSaysItsStatusInOrder", playedGameSaysItsStatus},
      {"TheGoalsSoundsTellTheGoalThenTheEndOfThePackSaysAKeyEndsIt", goalSoundsThenTheEndOfThePack},
      {"WithoutAServerOneLineAndThePlayGoesOn", withoutAServer},
      {"AServerThatStopsAnsweringCostsOneLine", aServerThatStops},
      {"TheSoundOutputLostAndBackIsSaid", soundOutputLostAndBackIsSaid},
  };
  testing_support::runAtOnce(
      cases, [](const SpeechCase& c) { c.play(); }, testing_support::casesAtOnce());
}

// Two voices at once, the game's speech and the tree's recorded sentences, as a player hears
// them: a module that takes a voice's time to say each message stamps when it speaks, and the
// sound server's monitor tells when each recorded sentence (a tone here) sounds.
constexpr double VoiceBytesPerSecond = 14;  // a voice at speech-dispatcher's default rate
// The server's latency, a pass and a stop's fade on either side of a span.
constexpr double SpanMargin = 0.12;
constexpr double PauseHz = 600;
constexpr double QuitHz = 2400;
// The step at the board's top row, where the gallery's first two entries play it: its pitch
// moves from a rate of 22050 Hz to 29050 Hz.
constexpr double TopStepHz = StepHz * 29050 / 22050;

using testing_support::Recording;
using testing_support::SpokenSpan;
using testing_support::SteadyTime;

SteadyTime steadyOfCalendar(double seconds) {
  const auto calendarNow =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
  const auto steadyNow = std::chrono::steady_clock::now();
  return steadyNow + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds) - calendarNow);
}

// Whether `hz` sounds anywhere from `from` to `to` in the recording.
bool soundsBetween(const Recording& heard, double hz, SteadyTime from, SteadyTime to) {
  const size_t end = heard.frameAt(to);
  return testing_support::toneOnset(heard, hz, heard.frameAt(from), HeardPower) < end;
}

// Records until the monitor has covered `until` (or `seconds` have passed).
Recording recordedUntil(GameRun& run, const testing_support::PulseServer& sound, SteadyTime until,
                        double seconds) {
  Recording heard = sound.recording();
  for (int i = 0; i < seconds / 0.05 && heard.timeOf(heard.frames()) < until; ++i) {
    run.drain(0.05);
    heard = sound.recording();
  }
  return heard;
}

// Every span said, none with one of `tones` sounding inside it; the tones each heard.
void expectTurnsTaken(GameRun& run, const SpeechServer& speech,
                      const testing_support::PulseServer& sound, const std::vector<double>& tones,
                      size_t spansExpected) {
  const std::vector<SpokenSpan> spans = speech.spoken();
  ASSERT_GE(spans.size(), spansExpected) << listed(speech.received());
  const SteadyTime lastEnd = steadyOfCalendar(spans.back().end);
  const Recording heard = recordedUntil(run, sound, lastEnd, Patience);
  for (const SpokenSpan& span : spans) {
    if (span.end - span.start <= 2 * SpanMargin) continue;
    const SteadyTime from = steadyOfCalendar(span.start + SpanMargin);
    const SteadyTime to = steadyOfCalendar(span.end - SpanMargin);
    for (double hz : tones) {
      EXPECT_FALSE(soundsBetween(heard, hz, from, to))
          << hz << " Hz while speech said \"" << span.text << "\" (" << span.end - span.start
          << " s)";
    }
  }
  const SteadyTime firstStart = steadyOfCalendar(spans.front().start);
  for (double hz : tones) {
    EXPECT_TRUE(soundsBetween(heard, hz, firstStart, heard.timeOf(heard.frames())))
        << hz << " Hz never heard";
  }
}

bool startVoices(SpeechServer& speech, testing_support::PulseServer& sound, std::string& why) {
  if (!testing_support::PulseServer::installed(why)) return false;
  if (!speech.start(Patience, VoiceBytesPerSecond)) {
    why = "the speech server did not start";
    return false;
  }
  if (!sound.start() || !sound.startRecording()) {
    why = "the sound server did not start:\n" + sound.log();
    return false;
  }
  return true;
}

// In play: the pause pressed while the level's number is said, a where-am-I answer during the
// pause, the quit prompt answered by another key.
void playTakesTurns() {
  SpeechServer speech;
  testing_support::PulseServer sound;
  std::string why;
  if (!startVoices(speech, sound, why)) GTEST_SKIP() << why;
  SoundPack pack = tonePack(60);
  pack.tones[slots::PauseSound] = PauseHz;
  pack.lengths[slots::PauseSound] = 1.0;
  pack.tones[slots::QuitPromptSound] = QuitHz;
  pack.lengths[slots::QuitPromptSound] = 1.5;
  GameRun run;
  for (const auto& [name, value] : speech.clientEnvironment()) run.setEnvironment(name, value);
  run.setArguments({"--parole", "--sans-intro", "--sans-plateau"});
  ASSERT_TRUE(startGameOn(run, sound, pack, why)) << why;
  run.send("\r");  // while "Niveau 0" is said
  run.drain(2.5);
  run.send("i");  // said over the pause loop unless it stops
  run.drain(4);
  run.send("\r");
  run.drain(2);
  run.send(Escape);
  run.drain(0.8);
  run.send("x");  // the answer cuts the prompt short
  ASSERT_TRUE(speech.waitForMessages(4, Patience)) << listed(speech.received());
  run.drain(1.5);
  ASSERT_NO_FATAL_FAILURE(expectTurnsTaken(run, speech, sound, {PauseHz, QuitHz}, 4));
  run.quit();
  EXPECT_EQ(run.waitExit(Patience), 0);
}

// In the gallery: each name before its sound, the sound never under it.
void galleryTakesTurns() {
  SpeechServer speech;
  testing_support::PulseServer sound;
  std::string why;
  if (!startVoices(speech, sound, why)) GTEST_SKIP() << why;
  GameRun run;
  for (const auto& [name, value] : speech.clientEnvironment()) run.setEnvironment(name, value);
  run.setArguments({"--parole", "--ecouter"});
  SoundPack pack = tonePack(10);
  pack.lengths[slots::Player1StepSound] = 0.6;
  ASSERT_TRUE(launchGameOn(run, sound, pack));
  constexpr double NameAndHelpSeconds = 20;  // the help's and the first name's speech
  size_t at = run.waitFor("1/77 : ", Patience);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  const SteadyTime started = std::chrono::steady_clock::now();
  Recording heard;
  size_t onset = 0;
  do {
    run.drain(0.1);
    heard = sound.recording();
    onset = testing_support::toneOnset(heard, TopStepHz, heard.frameAt(started), HeardPower);
  } while (onset >= heard.frames() && std::chrono::steady_clock::now() - started <
                                          std::chrono::duration<double>(NameAndHelpSeconds));
  ASSERT_LT(onset, heard.frames()) << "the first step never played";
  run.send(ArrowRight);
  at = run.waitFor("2/77 : ", Patience, at);
  ASSERT_NE(at, std::string::npos) << run.transcript();
  run.drain(5);
  ASSERT_NO_FATAL_FAILURE(expectTurnsTaken(run, speech, sound, {TopStepHz}, 3));
  run.send(Escape);
  EXPECT_EQ(run.waitExit(Patience), 0);
}

TEST(SpeechScenario, SpeechAndTheRecordedSentencesNeverTalkAtOnce) {
  SKIP_WITHOUT_SERVER();
  const std::vector<SpeechCase> cases{
      {"InPlayThePauseAndTheQuitPromptWaitAndStop", playTakesTurns},
      {"InTheGalleryEachNameComesBeforeItsSound", galleryTakesTurns},
  };
  testing_support::runAtOnce(
      cases, [](const SpeechCase& c) { c.play(); }, testing_support::casesAtOnce());
}

}  // namespace
}  // namespace game_test
