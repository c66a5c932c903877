/*
 * Runs the real game as a child process on a pseudo-terminal and lets a test type keys, follow the
 * printed text and examine the sound it produced. A test first fills the temporary folder with
 * sounds and maps and sets arguments and environment, because start hands all of these to the
 * child at once. Afterwards the waiting methods all pump output through readOutput into one
 * growing transcript, which keeps the game from blocking on a full terminal. The mix is recorded
 * by OpenAL Soft's wave driver into a file in the same folder, to be read once the game has
 * exited. Helpers measure the energy and the strength of one tone in those samples.
 */
#include "game/game_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <thread>

#include "audio/decode/sound_file.h"
#include "game/test_settings.h"

#if !defined(DEDALE_BINARY) || !defined(DEDALE_TEST_BINARY)
#error "DEDALE_BINARY and DEDALE_TEST_BINARY must name the game binary and its test build"
#endif

namespace game_test {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::uint32_t le32(const unsigned char* p) {
  // The top byte is widened to unsigned before its shift, since as an int it could run into the
  // sign bit. Bytes 44 AC 00 00 in hex give 44100.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

MapText::MapText() : rows_(board::BoardSize, std::string(board::BoardSize, ' ')) {}

// Row and column must lie in 0 to BoardSize - 1, as nothing checks them here. Returning the object
// lets calls be chained.
MapText& MapText::set(int row, int column, char c) {
  rows_[row][column] = c;
  return *this;
}

std::string MapText::text() const {
  std::string out;
  for (const std::string& row : rows_) out += row + "\n";
  return out;
}

double energy(const std::vector<float>& samples) {
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : sum / samples.size();
}

// Goertzel's algorithm: a two-term recurrence per window yields the squared magnitude at one
// frequency without a full Fourier transform. Samples after the last whole window are ignored, and
// fewer than 1024 samples give 0.
double tonePower(const std::vector<float>& samples, int sampleRate, double hz) {
  // Short windows, so that a sound restarted with a new phase still adds up.
  constexpr size_t Window = 1024;
  const double coefficient = 2 * std::cos(2 * M_PI * hz / sampleRate);
  double total = 0;
  size_t windows = 0;
  for (size_t start = 0; start + Window <= samples.size(); start += Window, ++windows) {
    double s1 = 0, s2 = 0;
    for (size_t i = start; i < start + Window; ++i) {
      const double s0 = samples[i] + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    // Dividing by the window length squared makes the result independent of it: a steady sine of
    // amplitude A gives about A * A / 4, so 0.5 gives about 0.06.
    total += (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (static_cast<double>(Window) * Window);
  }
  return windows == 0 ? 0 : total / windows;
}

GameRun::GameRun() : program_(DEDALE_BINARY) {}

GameRun::~GameRun() {
  // A status of 0 or more means running() has already reaped the child, and its pid may by then
  // belong to another process, so it must not be signalled.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void GameRun::writeSounds(const SoundPack& pack) const {
  std::string list;
  dir_.write("Niveau/level0/.keep", "");
  for (int slot = 0; slot < pack.lines; ++slot) {
    const std::string name = "son" + std::to_string(slot) + ".wav";
    list += name + "\n";
    // The name is already in the list, so a missing sound leaves its line in place and later slots
    // keep their numbers.
    if (pack.missing.count(slot) != 0) continue;
    const auto length = pack.lengths.find(slot);
    const double seconds = length != pack.lengths.end() ? length->second
                           : slot == 0                  ? pack.timerSeconds
                                                        : pack.soundSeconds;
    // Samples start at zero, so a slot without a tone becomes a silent file of the right length.
    std::vector<float> samples(static_cast<size_t>(seconds * pack.sampleRate));
    const auto tone = pack.tones.find(slot);
    if (tone != pack.tones.end()) {
      for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.5f * std::sin(2 * M_PI * tone->second * i / pack.sampleRate);
      }
    }
    audio::writeSoundFile(dir_.file("Niveau/level0/" + name), samples, pack.sampleRate,
                          audio::SoundFileFormat::Wav16);
  }
  dir_.write("Niveau/level0/liste_son.txt", list);
}

void GameRun::writeMap(int level, const std::string& text) const {
  dir_.write("Niveau/level" + std::to_string(level) + "/carte.txt", text);
}

// True only means that the fork worked. A program that can't be executed shows up later as exit
// code 127.
bool GameRun::start(int traceFd, bool recordMix) {
  std::string program = testBuild_ || traceFd >= 0 ? DEDALE_TEST_BINARY : program_;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments_) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string config = dir_.file("alsoft.conf");
  dir_.write("alsoft.conf",
             "[general]\ndrivers = wave\n[wave]\nfile = " + dir_.file("mix.wav") + "\n");
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // The child leaves with _exit so that it neither flushes the stdio buffers copied from the
    // test nor runs its exit handlers.
    if (chdir(dir_.path().c_str()) != 0) _exit(127);
    if (recordMix) {
      setenv("ALSOFT_CONF", config.c_str(), 1);
    } else {
      unsetenv("ALSOFT_CONF");
    }
    if (traceFd >= 0) setenv(TraceFdVariable, std::to_string(traceFd).c_str(), 1);
    // The game saves its progress in the test's folder, never in the user's own, and reads no
    // settings file of the user's.
    setenv("XDG_STATE_HOME", dir_.file("state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
    // Applied after the defaults above, so a test can replace them, as one does with
    // XDG_STATE_HOME.
    for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
    if (separateErrors_) {
      const int errors = open(dir_.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errors < 0 || dup2(errors, 2) < 0) _exit(127);
      close(errors);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return true;
}

void GameRun::setEnvironment(const std::string& name, const std::string& value) {
  environment_[name] = value;
}

void GameRun::setTimerSeconds(int seconds) {
  testBuild_ = true;
  setEnvironment(TimerSecondsVariable, std::to_string(seconds));
}

std::string GameRun::errorOutput() const {
  return testing_support::readWholeFile(dir_.file("stderr.txt"));
}

void GameRun::send(const std::string& bytes) {
  if (master_ >= 0 && ::write(master_, bytes.data(), bytes.size()) < 0) return;
}

void GameRun::readOutput(int timeoutMs) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  // On Linux, reading the master fails once the other side is closed, while poll returns at once.
  // The sleep below keeps the callers' loops from spinning.
  if (n <= 0) {
    // The game has closed its side; nothing more will come.
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    // The terminal turns each newline into a carriage return and newline; dropping the former lets
    // tests match plain "\n".
    if (buffer[i] != '\r') transcript_ += buffer[i];
  }
}

// Returns the index just past the match, which can be passed as from to look only at later output.
// Text already in the transcript is found without waiting, and each search restarts at from
// because a match may span two reads.
size_t GameRun::waitFor(const std::string& text, double seconds, size_t from) {
  const auto start = Clock::now();
  for (;;) {
    const size_t at = transcript_.find(text, from);
    if (at != std::string::npos) return at + text.size();
    if (secondsSince(start) > seconds) return std::string::npos;
    readOutput(10);
  }
}

void GameRun::drain(double seconds) {
  const auto start = Clock::now();
  while (secondsSince(start) < seconds) readOutput(10);
}

void GameRun::quit() {
  // Each Esc comes alone, past the console's wait for the rest of an escape sequence, as a
  // player's two presses do.
  constexpr double EscapeGapSeconds = 0.15;
  send(Escape);
  drain(EscapeGapSeconds);
  send(Escape);
}

bool GameRun::running() {
  if (status_ >= 0 || pid_ <= 0) return false;
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) == pid_) {
    // A game killed by a signal reports 128 plus its number, as shells do: SIGKILL, 9, gives 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
  }
  return true;
}

// Returns -1 if the game is still running when the time is up; it is left running, and the
// destructor then kills it.
int GameRun::waitExit(double seconds) {
  const auto start = Clock::now();
  while (running()) {
    if (secondsSince(start) > seconds) return -1;
    readOutput(10);
  }
  readOutput(0);
  return status_;
}

bool GameRun::readMix(Mix& mix) const {
  std::ifstream in(dir_.file("mix.wav"), std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
  int channels = 0, bits = 0, format = 0;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = le32(&bytes[at + 4]);
    const unsigned char* body = &bytes[at + 8];
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 8 + 16 <= bytes.size()) {
      format = le16(body);
      channels = le16(body + 2);
      mix.sampleRate = static_cast<int>(le32(body + 4));
      bits = le16(body + 14);
      // The extensible header keeps the real format code in the first two bytes of its sub-format
      // field, 24 bytes into the chunk.
      if (format == 0xFFFE && size >= 26) format = le16(body + 24);  // extensible: sub-format
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      // A game that ended without closing its device leaves the size unwritten: read to the end.
      const size_t frameBytes = static_cast<size_t>(channels) * bits / 8;
      // Also catches a data chunk that comes before any format chunk, when channels and bits are
      // still 0.
      if (channels < 2 || frameBytes == 0) return false;
      for (size_t f = at + 8; f + frameBytes <= bytes.size(); f += frameBytes) {
        float s[2];
        for (int c = 0; c < 2; ++c) {
          // Only the first two channels are kept; with 16 bits they lie at bytes 0 and 2 of the
          // frame.
          const unsigned char* p = &bytes[f + c * bits / 8];
          if (format == 3 && bits == 32) {
            std::uint32_t u = le32(p);
            std::memcpy(&s[c], &u, 4);
          } else if (bits == 16) {
            s[c] = static_cast<std::int16_t>(le16(p)) / 32768.0f;
          } else if (bits == 32) {
            s[c] = static_cast<std::int32_t>(le32(p)) / 2147483648.0f;
          } else if (bits == 8) {
            // 8-bit WAV samples are unsigned, with silence at 128.
            s[c] = (p[0] - 128) / 128.0f;
          } else {
            return false;
          }
        }
        mix.left.push_back(s[0]);
        mix.right.push_back(s[1]);
      }
      return true;
    }
    // Chunks are padded to an even length, so one of size 5 takes 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace game_test
