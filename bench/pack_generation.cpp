// Times the level pack generator: full pack and pack with the short intro, each run into a
// fresh folder. Prints the median, the fastest and the slowest run, and the pack's size.
//
//   pack_generation [runs]   (default 5)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int DefaultRuns = 5;

// Runs the generator into `out`; true when it exits with 0.
bool generate(const std::string& out, bool shortIntro) {
  std::vector<std::string> args = {DEDALE_PACK_TOOL, "--levels", DEDALE_LEVELS_DIR, "--out", out};
  if (shortIntro) args.push_back("--short-intro");
  return testing_support::runProgram(args) == 0;
}

std::uintmax_t bytesUnder(const std::string& root) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  return total;
}

// Median, fastest and slowest of `runs` generations, in milliseconds; false on a failure.
bool measure(const std::string& scratch, bool shortIntro, int runs, std::uintmax_t& bytes) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    const std::string out = scratch + "/run" + std::to_string(run);
    const auto start = std::chrono::steady_clock::now();
    if (!generate(out, shortIntro)) return false;
    const auto end = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    bytes = bytesUnder(out);
    fs::remove_all(out);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-22s median %7.1f ms   fastest %7.1f ms   slowest %7.1f ms   (%d runs)\n",
              shortIntro ? "pack, short intro" : "pack, full intro", ms[ms.size() / 2], ms.front(),
              ms.back(), runs);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRuns;
  std::string pattern = (fs::temp_directory_path() / "dedale-pack-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "pack_generation: cannot make a scratch folder\n");
    return 1;
  }
  std::uintmax_t fullBytes = 0, shortBytes = 0;
  const bool ok =
      measure(pattern, false, runs, fullBytes) && measure(pattern, true, runs, shortBytes);
  fs::remove_all(pattern);
  if (!ok) {
    std::fprintf(stderr, "pack_generation: the generator failed\n");
    return 1;
  }
  std::printf("pack size: %.2f MB (short intro: %.2f MB)\n", fullBytes / 1e6, shortBytes / 1e6);
  return 0;
}
