// Counting a level's sounds against the memory budget.
#include "sound/sound_budget.h"

#include "i18n/translation.h"

namespace sound {

std::string megabytesText(std::size_t bytes) {
  constexpr std::size_t BytesPerMegabyte = std::size_t{1} << 20;
  // TRANSLATORS: megabytes: "256 Mo".
  return i18n::format(i18n::tr("%zu Mo"), (bytes + BytesPerMegabyte - 1) / BytesPerMegabyte);
}

void BudgetCount::add(const std::string& path, std::size_t bytes) {
  if (path.empty() || !paths_.insert(path).second) return;
  bytes_ += bytes;
}

std::string BudgetCount::excessText(std::size_t budgetBytes) const {
  // TRANSLATORS: follows "les sons": what they would hold, then the budget.
  return i18n::format(i18n::tr("tiendraient %s en mémoire, plus que les %s permis"),
                      megabytesText(bytes_).c_str(), megabytesText(budgetBytes).c_str());
}

}  // namespace sound
