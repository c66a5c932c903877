// A level's sounds against the memory budget, counted as the game's sound bank counts them.
#include "tools/check_budget.h"

#include "sound/sound_budget.h"
#include "tools/check_format.h"

namespace check {

void checkBudget(const HeldPaths& held, const std::map<std::string, std::size_t>& bytes, int level,
                 std::vector<Finding>& findings) {
  sound::BudgetCount count;
  const auto countPath = [&](const std::string& path) {
    const auto found = bytes.find(path);
    if (found != bytes.end()) count.add(path, found->second);
  };
  for (const std::string& path : held.levelZero) countPath(path);
  for (const std::string& path : held.rows) countPath(path);
  if (!count.exceeds(sound::SoundMemoryBudgetBytes)) return;
  add(findings, Severity::Error, level, "", 0,
      // TRANSLATORS: %s is what the sounds would hold against the budget, from the sound bank's
      // own wording: "tiendraient 300 Mo en mémoire, plus que les 256 Mo permis".
      i18n::format(i18n::tr("les sons %s : le jeu refuse le niveau"),
                   count.excessText(sound::SoundMemoryBudgetBytes).c_str()));
}

}  // namespace check
