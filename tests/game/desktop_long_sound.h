// Writes a long tone as a 16-bit mono WAV file one block at a time, so that an hour of sound
// never has to be held in memory to be made; reads a process's memory figures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace game_test {

// False when the file cannot be written whole.
inline bool writeLongTone(const std::string& path, double seconds, double hz, int sampleRate) {
  constexpr int BlockFrames = 1 << 16;
  constexpr double Amplitude = 0.5 * 32767;
  const std::uint64_t frames = static_cast<std::uint64_t>(seconds * sampleRate);
  const std::uint64_t dataBytes = frames * 2;
  if (dataBytes + 36 > UINT32_MAX) return false;  // past what a WAV header can say
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const auto put32 = [out](std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, out);
  };
  const auto put16 = [out](std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, out);
  };
  std::fwrite("RIFF", 1, 4, out);
  put32(static_cast<std::uint32_t>(36 + dataBytes));
  std::fwrite("WAVEfmt ", 1, 8, out);
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(static_cast<std::uint32_t>(sampleRate));
  put32(static_cast<std::uint32_t>(sampleRate * 2));
  put16(2);
  put16(16);
  std::fwrite("data", 1, 4, out);
  put32(static_cast<std::uint32_t>(dataBytes));
  std::vector<unsigned char> block;
  bool written = true;
  const double step = 2 * M_PI * hz / sampleRate;  // radians a frame
  const double twiceCosine = 2 * std::cos(step);
  for (std::uint64_t done = 0; done < frames;) {
    const std::uint64_t count = std::min<std::uint64_t>(BlockFrames, frames - done);
    block.resize(count * 2);
    // Each frame's sine from the two before it, sin(x + a) = 2 cos(a) sin(x) - sin(x - a):
    // many times faster than a sine a frame. Each block starts again from two exact values,
    // so that rounding never adds up from block to block.
    double before = std::sin(step * (static_cast<double>(done) - 1));
    double sine = std::sin(step * static_cast<double>(done));
    for (std::uint64_t i = 0; i < count; ++i) {
      const auto s = static_cast<std::int16_t>(Amplitude * sine);
      block[2 * i] = static_cast<unsigned char>(s & 0xff);
      block[2 * i + 1] = static_cast<unsigned char>((s >> 8) & 0xff);
      const double next = twiceCosine * sine - before;
      before = sine;
      sine = next;
    }
    written = std::fwrite(block.data(), 1, block.size(), out) == block.size();
    if (!written) break;
    done += count;
  }
  return std::fclose(out) == 0 && written;
}

// A field of /proc/PID/status in KiB ("VmRSS" resident now, "VmHWM" its peak), or -1.
inline long processStatusKiB(int pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

}  // namespace game_test
