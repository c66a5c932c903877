// Counting a level's sounds against the memory budget.
#include "sound/sound_budget.h"

namespace sound {

std::string megabytesText(std::size_t bytes) {
  constexpr std::size_t BytesPerMegabyte = std::size_t{1} << 20;
  return std::to_string((bytes + BytesPerMegabyte - 1) / BytesPerMegabyte) + " Mo";
}

void BudgetCount::add(const std::string& path, std::size_t bytes) {
  if (path.empty() || !paths_.insert(path).second) return;
  bytes_ += bytes;
}

std::string BudgetCount::excessText(std::size_t budgetBytes) const {
  return "tiendraient " + megabytesText(bytes_) + " en mémoire, plus que les " +
         megabytesText(budgetBytes) + " permis";
}

}  // namespace sound
