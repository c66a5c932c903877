#include "game/state_folder.h"

#include "i18n/translation.h"
#include "text/printable.h"

namespace game {

std::string shownStateFolder(const std::string& folder) {
  return folder.empty() ? i18n::tr("(ni XDG_STATE_HOME ni HOME)") : text::printable(folder);
}

}  // namespace game
