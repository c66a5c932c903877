// The memory budget of a level's sounds: which sounds count against it, each file once, and
// how the excess is told.
#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace sound {

// Most bytes of samples the sounds of one level may hold, level 0's included. A pack that
// needs more is refused rather than let the machine swap.
constexpr std::size_t SoundMemoryBudgetBytes = std::size_t{256} << 20;

// Bytes of sound memory for a message, in whole megabytes rounded up: "256 Mo".
std::string megabytesText(std::size_t bytes);

// The sounds held while a level plays, to set against the budget: level 0's and those of the
// rows as the level leaves them, not those that only the level before used. A file counts
// once however many rows name it.
class BudgetCount {
 public:
  // Counts the sound made from `path`, holding `bytes`; a path already counted, or "" (a row
  // without a sound), adds nothing.
  void add(const std::string& path, std::size_t bytes);
  std::size_t bytes() const { return bytes_; }
  bool exceeds(std::size_t budgetBytes) const { return bytes_ > budgetBytes; }
  // "tiendraient 300 Mo en mémoire, plus que les 256 Mo permis".
  std::string excessText(std::size_t budgetBytes) const;

 private:
  std::set<std::string> paths_;
  std::size_t bytes_ = 0;
};

}  // namespace sound
