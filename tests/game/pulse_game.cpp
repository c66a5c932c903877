#include "game/pulse_game.h"

#include <chrono>

#include "sound/slot_plan.h"

namespace game_test {

namespace {
constexpr double LevelPatience = 5;    // seconds from the start to the level line
constexpr int RecorderLagSteps = 200;  // of 10 ms: how late the recorder may be
}  // namespace

SoundPack tonePack(double timerSeconds) {
  SoundPack pack;
  pack.timerSeconds = timerSeconds;
  pack.tones[slots::TimerSound] = TimerHz;
  pack.tones[slots::Player1StepSound] = StepHz;
  pack.lengths[slots::Player1StepSound] = StepSeconds;
  return pack;
}

bool launchGameOn(GameRun& run, const testing_support::PulseServer& server, const SoundPack& pack) {
  run.writeSounds(pack);
  run.writeMap(0, MapText().set(14, 4, '1').set(25, 25, '2').set(2, 2, '@').text());
  for (const auto& [name, value] : server.clientEnvironment()) run.setEnvironment(name, value);
  return run.start(-1, false);
}

bool startGameOn(GameRun& run, const testing_support::PulseServer& server, const SoundPack& pack,
                 std::string& why) {
  if (!launchGameOn(run, server, pack) ||
      run.waitFor("\nNiveau : 0\n", LevelPatience) == std::string::npos) {
    why = "no level line:\n" + run.transcript();
    return false;
  }
  return true;
}

double stepHeardAfter(GameRun& run, const testing_support::PulseServer& server, bool right,
                      double seconds) {
  return stepHeardAfter(run, server, "", right, seconds);
}

double stepHeardAfter(GameRun& run, const testing_support::PulseServer& server,
                      const std::string& sink, bool right, double seconds) {
  const auto recorded = [&] { return sink.empty() ? server.recording() : server.recording(sink); };
  const auto sent = std::chrono::steady_clock::now();
  run.send(right ? ArrowRight : ArrowLeft);
  run.drain(seconds + 0.05);
  // A recorder slowed by a busy processor hands its frames over late: wait until they cover
  // the time looked at.
  const auto until = sent + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(seconds));
  testing_support::Recording heard = recorded();
  for (int wait = 0; wait < RecorderLagSteps && heard.timeOf(heard.frames()) < until; ++wait) {
    run.drain(0.01);
    heard = recorded();
  }
  const size_t onset = testing_support::toneOnset(heard, StepHz, heard.frameAt(sent), HeardPower);
  if (onset >= heard.frames()) return -1;
  const double after = std::chrono::duration<double>(heard.timeOf(onset) - sent).count();
  return after <= seconds ? after : -1;
}

}  // namespace game_test
