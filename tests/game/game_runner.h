// The real game in a pseudo-terminal, in a level folder made for one test: sounds and maps
// written on the spot, keys sent as a terminal sends them, the transcript and the mix read back.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "support/temp_dir.h"

namespace game_test {

// Key bytes as a terminal sends them.
constexpr const char* ArrowUp = "\x1b[A";
constexpr const char* ArrowDown = "\x1b[B";
constexpr const char* ArrowRight = "\x1b[C";
constexpr const char* ArrowLeft = "\x1b[D";
constexpr const char* Escape = "\x1b";

// The sound pack of a test: slots with a tone, the rest silence.
struct SoundPack {
  int lines = 63;                 // sound list lines, one file each
  std::set<int> missing;          // lines whose file is not written
  std::map<int, double> tones;    // slot -> tone in Hz; other slots are silent
  double timerSeconds = 4;        // length of slot 0, the level's time limit
  double soundSeconds = 0.08;     // length of every other sound
  std::map<int, double> lengths;  // slot -> seconds, for sounds that need their own length
  int sampleRate = 22050;
};

// A 29 x 29 map, open floor everywhere until cells are set.
class MapText {
 public:
  MapText();
  MapText& set(int row, int column, char c);
  std::string text() const;

 private:
  std::vector<std::string> rows_;
};

struct Mix {
  int sampleRate = 0;
  std::vector<float> left, right;
};

double energy(const std::vector<float>& samples);
// Mean power of one frequency over short windows of the samples (Goertzel).
double tonePower(const std::vector<float>& samples, int sampleRate, double hz);

class GameRun {
 public:
  GameRun();
  ~GameRun();  // kills a game still running

  const testing_support::TempDir& folder() const { return dir_; }
  void writeSounds(const SoundPack& pack) const;
  void writeMap(int level, const std::string& text) const;

  // Starts build/dedale in the folder. A `traceFd` (-1 none) gets the footsteps' times from
  // the game's test build, which then runs in its place.
  // With `recordMix` the mix goes to a WAV file through OpenAL's wave writer; without it the
  // game opens its output as it does for a player (its own low-latency configuration).
  bool start(int traceFd = -1, bool recordMix = true);
  // Command-line arguments of every later start.
  void setArguments(const std::vector<std::string>& arguments) { arguments_ = arguments; }
  // The program of every later start, in place of build/dedale: an installed copy.
  void setProgram(const std::string& program) { program_ = program; }
  // A variable set in the game's environment by every later start.
  void setEnvironment(const std::string& name, const std::string& value);
  // Every later start runs the game's test build, in which every generated level's timer
  // lasts `seconds` (1 .. 600).
  void setTimerSeconds(int seconds);
  // Sends the game's error output to a file of the folder instead of the terminal, from the
  // next start on; errorOutput() reads it back.
  void separateErrorOutput() { separateErrors_ = true; }
  std::string errorOutput() const;
  void send(const std::string& bytes);
  // Waits for `text` in the transcript from `from` on; the position after it, or npos.
  size_t waitFor(const std::string& text, double seconds, size_t from = 0);
  // Reads output for `seconds`.
  void drain(double seconds);
  // Esc, a wait longer than the console's for an escape sequence, Esc: the game ends.
  void quit();
  // The exit status (0..255), or -1 when the game is still running after `seconds`.
  int waitExit(double seconds);
  bool running();
  // Output so far, carriage returns removed.
  const std::string& transcript() const { return transcript_; }
  pid_t pid() const { return pid_; }
  // The mix the game wrote; call after it has ended.
  bool readMix(Mix& mix) const;

 private:
  testing_support::TempDir dir_;
  std::string program_;
  std::vector<std::string> arguments_;
  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
  std::string transcript_;
  std::map<std::string, std::string> environment_;
  bool separateErrors_ = false;
  bool testBuild_ = false;
  void readOutput(int timeoutMs);
};

}  // namespace game_test
