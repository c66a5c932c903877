#include "game/pulse_game.h"

#include <chrono>

#include "sound/slot_plan.h"
#include "support/slowness.h"

namespace game_test {

using testing_support::SteadyTime;

namespace {
// Seconds from the start to the level line.
const double LevelPatience = testing_support::allowed(5);
constexpr double PollSeconds = 0.03;  // each look copies the recording so far
// Steps of PollSeconds for the frames of the time looked at, however late the recorder is.
constexpr int RecorderLagSteps = 100;
// A footstep is judged once it has been heard whole, and a little more: the next key then
// finds it over, as a player's next step would.
constexpr double StepHeardWholeSeconds = StepSeconds + 0.05;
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
  using testing_support::Recording;
  using testing_support::toneOnset;
  const auto sent = std::chrono::steady_clock::now();
  run.send(right ? ArrowRight : ArrowLeft);
  const auto after = [&](double s) {
    return sent + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(s));
  };
  // Looked for as the frames come: found once the footstep is in whole; not found once the
  // frames cover the time looked at. A
  // recorder slowed by a busy processor hands its frames over late: the frames, not the
  // clock, say when the time is covered.
  Recording heard;
  size_t onset = 0;
  for (int wait = 0; wait < RecorderLagSteps; ++wait) {
    run.drain(PollSeconds);
    heard = recorded();
    onset = toneOnset(heard, StepHz, heard.frameAt(sent), HeardPower);
    const SteadyTime coveredTo = heard.timeOf(heard.frames());
    if (onset < heard.frames() &&
        coveredTo >=
            heard.timeOf(onset) + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(StepHeardWholeSeconds))) {
      break;
    }
    if (coveredTo >= after(seconds)) break;
  }
  if (onset >= heard.frames()) return -1;
  const double heardAfter = std::chrono::duration<double>(heard.timeOf(onset) - sent).count();
  return heardAfter <= seconds ? heardAfter : -1;
}

}  // namespace game_test
