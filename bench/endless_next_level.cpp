// From the key that wins a level to the next level's "Niveau : N" line, in endless play (the
// next maze generated and its timer made meanwhile) and, for comparison, with the same mazes
// read from map files: `endless_next_level [levels]` prints both medians, their difference
// and the in-process cost of each piece on full-board levels.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "board/paths.h"
#include "figures.h"
#include "game/endless_level.h"
#include "game/endless_run.h"
#include "game/game_runner.h"
#include "levels/map_file.h"
#include "pack/timer_sound.h"
#include "sound/slot_plan.h"

namespace {

constexpr std::uint64_t Seed = 2026;
constexpr int FirstLevel = game::FullBoardLevel;  // the largest mazes and the longest timers
constexpr int DefaultLevels = 10;
constexpr double Patience = 10;
constexpr double ShortestSound = 0.001;  // goal sounds that hold the next level back no longer

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using bench::median;

// Player 1's keys from its start to the goal, the last one onto the goal.
std::vector<const char*> winningKeys(const std::string& mapText) {
  board::Board board;
  std::istringstream in(mapText);
  levels::applyMapLines(board, levels::readMapLines(in));
  const board::DistanceGrid toGoal =
      board::distancesFrom(board, board.goal().row(), board.goal().column());
  struct Step {
    int rows, columns;
    const char* key;
  };
  const Step steps[] = {{-1, 0, game_test::ArrowUp},
                        {1, 0, game_test::ArrowDown},
                        {0, -1, game_test::ArrowLeft},
                        {0, 1, game_test::ArrowRight}};
  std::vector<const char*> keys;
  int r = board.player1().row(), c = board.player1().column();
  while (toGoal[r * board::BoardSize + c] > 0) {
    for (const Step& s : steps) {
      const int nr = r + s.rows, nc = c + s.columns;
      if (board::Board::onBoard(nr, nc) &&
          toGoal[nr * board::BoardSize + nc] == toGoal[r * board::BoardSize + c] - 1) {
        keys.push_back(s.key);
        r = nr;
        c = nc;
        break;
      }
    }
  }
  return keys;
}

// Plays `levels` levels from FirstLevel on, winning each; the milliseconds from each winning
// key to the next level line. Empty on failure.
std::vector<double> winLevels(bool endless, int levels) {
  game_test::GameRun run;
  game_test::SoundPack pack;
  pack.timerSeconds = 300;
  pack.lengths[slots::Player1GoalSound] = ShortestSound;
  pack.lengths[slots::Player2GoalSound] = ShortestSound;
  run.writeSounds(pack);
  std::vector<std::string> arguments = {"--niveau", std::to_string(FirstLevel), "--sans-intro",
                                        "--sans-plateau"};
  if (endless) {
    arguments.push_back("--aleatoire");
    arguments.push_back(std::to_string(Seed));
  } else {
    for (int level = FirstLevel; level <= FirstLevel + levels; ++level) {
      run.writeMap(level, game::endlessLevel(Seed, level).mapText);
    }
  }
  run.setArguments(arguments);
  std::vector<double> ms;
  if (!run.start()) return ms;
  size_t at = run.waitFor("\nNiveau : " + std::to_string(FirstLevel) + "\n", Patience);
  for (int level = FirstLevel; level < FirstLevel + levels && at != std::string::npos; ++level) {
    const std::vector<const char*> keys = winningKeys(game::endlessLevel(Seed, level).mapText);
    for (size_t k = 0; k + 1 < keys.size(); ++k) run.send(keys[k]);
    run.drain(0.3);  // every move but the last one done
    const Clock::time_point won = Clock::now();
    run.send(keys.back());
    at = run.waitFor("\nNiveau : " + std::to_string(level + 1) + "\n", Patience,
                     run.transcript().size());
    if (at != std::string::npos) ms.push_back(msSince(won));
  }
  if (at == std::string::npos) {
    std::fprintf(stderr, "a level was not won:\n%s\n", run.transcript().c_str());
    ms.clear();
  }
  run.quit();
  run.waitExit(5);
  return ms;
}

// The in-process cost of each piece, medians over the same levels.
void printPieces(int levels) {
  audio::System system;
  if (system.create() != audio::Ok || system.initLoopback(4, pack::CueRate) != audio::Ok) return;
  std::vector<double> generate, synthesize, create;
  for (int level = FirstLevel; level < FirstLevel + levels; ++level) {
    Clock::time_point start = Clock::now();
    const game::EndlessLevel generated = game::endlessLevel(Seed, level);
    generate.push_back(msSince(start));
    start = Clock::now();
    const pack::PackSound timer = pack::timerSound(generated.timerSeconds);
    synthesize.push_back(msSince(start));
    start = Clock::now();
    audio::Sound sound;
    if (system.createSoundFromSamples(timer.samples, timer.rate, audio::ModeLoopOff, sound) !=
        audio::Ok) {
      std::printf("the timer's sound could not be made\n");
      return;
    }
    create.push_back(msSince(start));
    (void)sound.release();  // just made: its handle is good
  }
  std::printf(
      "in process, median: maze %.2f ms, timer synthesis %.2f ms, timer to the layer %.2f ms\n",
      median(generate), median(synthesize), median(create));
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultLevels;
  const std::vector<double> endless = winLevels(true, levels);
  const std::vector<double> files = winLevels(false, levels);
  if (endless.empty() || files.empty()) return 1;
  std::printf("won level to the next \"Niveau : N\" line, %d full-board levels from %d:\n", levels,
              FirstLevel);
  std::printf("  generated (--aleatoire %llu): median %.1f ms, max %.1f ms\n",
              static_cast<unsigned long long>(Seed), median(endless),
              *std::max_element(endless.begin(), endless.end()));
  std::printf("  same mazes from map files:  median %.1f ms, max %.1f ms\n", median(files),
              *std::max_element(files.begin(), files.end()));
  std::printf("  generation and timer synthesis add %.1f ms (ratio %.2f)\n",
              median(endless) - median(files), median(endless) / median(files));
  printPieces(levels);
  return 0;
}
