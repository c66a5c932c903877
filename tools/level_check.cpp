// Checks a level tree the way the game reads it: the sound list and its files, then each
// level's map over the grid the earlier levels left, its overrides and its timer.
#include "tools/level_check.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "i18n/language.h"
#include "levels/level_paths.h"
#include "levels/ordinary_file.h"
#include "sound/sound_bank.h"
#include "tools/check_budget.h"
#include "tools/check_folders.h"
#include "tools/check_format.h"
#include "tools/check_map.h"
#include "tools/check_sounds.h"

namespace check {

namespace fs = std::filesystem;

namespace {

constexpr const char* Level0Folder = "Niveau/level0";
// A language's sound list: "liste_son." + its code + ".txt".
constexpr std::string_view ListPrefix = "liste_son.";
constexpr std::string_view ListSuffix = ".txt";
constexpr std::string_view LevelPrefix = "level";  // "level0", "level12": a level's folder

using levels::FileState;

// The tree `folder` is the Niveau folder of, when it holds level folders ("FOLDER/Niveau"
// given for "FOLDER"); "" otherwise.
std::string treeAbove(const std::string& folder) {
  std::error_code error;
  bool levelFolders = false;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    std::error_code kind;
    if (name.size() > LevelPrefix.size() && name.rfind(LevelPrefix, 0) == 0 &&
        name.find_first_not_of("0123456789", LevelPrefix.size()) == std::string::npos &&
        entry.is_directory(kind)) {
      levelFolders = true;
      break;
    }
  }
  if (!levelFolders) return "";
  fs::path path = fs::path(folder).lexically_normal();
  // "." and ".." name no folder of their own to go up from; "x/Niveau/" ends in an empty name.
  if (path.filename() == "." || path.filename() == "..") path = fs::absolute(path, error);
  path = path.lexically_normal();
  if (path.filename().empty()) path = path.parent_path();
  const fs::path above = path.parent_path();
  return above.empty() ? "." : above.string();
}

// Whether `folder` holds a tree to read: a finding says why not, or that the folder of level 0
// is there but cannot be read.
bool checkTreeFolder(const std::string& folder, TreeReport& report) {
  const std::string level0 = (fs::path(folder) / Level0Folder).string();
  struct stat info = {};
  const bool found = stat(level0.c_str(), &info) == 0;
  const int error = found ? 0 : errno;
  if (!found || !S_ISDIR(info.st_mode)) {
    // Say what really stands in the way: a folder that cannot be entered or a path that is
    // too long is no missing tree.
    const bool absent = found || error == ENOENT || error == ENOTDIR;
    const std::string tree = treeAbove(folder);
    add(report.findings, Severity::Error, TreeWide, "", 0,
        absent && !tree.empty()
            ? i18n::format(i18n::tr("pas de dossier Niveau/level0 dans %s, ce n'est pas une "
                                    "arborescence de niveaux mais son dossier Niveau : "
                                    "vérifiez %s"),
                           quoted(folder).c_str(), quoted(tree).c_str())
        : absent ? i18n::format(i18n::tr("pas de dossier Niveau/level0 dans %s, ce n'est pas une "
                                         "arborescence de niveaux"),
                                quoted(folder).c_str())
                 // TRANSLATORS: the folder, then why it cannot be read: "illisible (...)".
                 : i18n::format(i18n::tr("dossier %s %s"), quoted(level0).c_str(),
                                levels::fileProblem(FileState::Unreadable, error).c_str()));
    report.status = NotALevelTree;
    return false;
  }
  if (access(level0.c_str(), R_OK | X_OK) != 0) {
    add(report.findings, Severity::Error, 0, "", 0,
        i18n::format(i18n::tr("dossier %s %s, le jeu ne peut pas lire ses fichiers"),
                     quoted(level0).c_str(),
                     levels::fileProblem(FileState::Unreadable, errno).c_str()));
  }
  return true;
}

// Each language's own sound list, which a game in that language plays in place of
// liste_son.txt; a list of a language the game does not speak is never played.
void checkLanguageLists(const std::string& root, SoundMeter& meter,
                        std::vector<Finding>& findings) {
  std::set<std::string> spoken;
  for (const i18n::Language language : i18n::AllLanguages) {
    const std::string name = levels::languageSoundListName(i18n::languageCode(language));
    spoken.insert(name);
    std::error_code error;
    if (fs::exists(levels::languageSoundListPath(i18n::languageCode(language), root), error))
      checkSoundList(root, meter, findings, name);
  }
  std::error_code error;
  std::set<std::string> unspoken;  // sorted, so that the report is the same on every disk
  for (const auto& entry : fs::directory_iterator(levels::levelFolder(0, root), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > ListPrefix.size() + ListSuffix.size() && name.rfind(ListPrefix, 0) == 0 &&
        name.compare(name.size() - ListSuffix.size(), ListSuffix.size(), ListSuffix) == 0 &&
        spoken.count(name) == 0) {
      unspoken.insert(name);
    }
  }
  for (const std::string& name : unspoken) {
    add(findings, Severity::Warning, 0, name, 0,
        i18n::tr("liste de sons d'une langue que le jeu ne parle pas (fr ou en) : elle n'est "
                 "jamais jouée"));
  }
}

}  // namespace

TreeReport checkTree(const std::string& folder) {
  TreeReport report;
  std::vector<Finding>& findings = report.findings;
  if (!checkTreeFolder(folder, report)) return report;
  const std::string root = folder + "/";

  SoundMeter meter;
  std::optional<SoundList> list = checkSoundList(root, meter, findings, SoundListName);
  checkLanguageLists(root, meter, findings);
  double timer = list ? list->timerSeconds : NoTimer;
  int timerLevel = 0;  // whose folder holds the timer in play
  HeldPaths held;
  if (list) {
    for (int slot = 0; slot < static_cast<int>(list->names.size()); ++slot) {
      const std::string path = sound::rowPath(0, list->names[slot], root);
      if (list->bytes.count(path) == 0) continue;
      held.rows[slot] = path;
      held.levelZero.insert(path);
    }
  }

  board::Board grid;  // every cell a wall, as the game's grid before the first map
  // Cells some map has written. Any other cell is a wall on the first way through the levels,
  // but after a lost level the game goes back to level 0 over the grid that level left.
  WrittenCells written{};
  for (int level = 0; level <= levels::HighestLevel; ++level) {
    levels::OrdinaryFile mapFile(levels::mapPath(level, root));
    const FileState state = mapFile.state();
    std::string text;
    if (state == FileState::NotOrdinary) {
      add(findings, Severity::Error, level, MapName, 0, i18n::tr(NotOrdinaryText));
      break;
    }
    if (state == FileState::Unreadable ||
        (state == FileState::Readable && !mapFile.readPrefix(levels::MapReadBytes, text))) {
      add(findings, Severity::Error, level, MapName, 0,
          // TRANSLATORS: %s says why the map is not read: "illisible (...)".
          i18n::format(i18n::tr("%s, le jeu s'arrête là"), unreadText(mapFile).c_str()));
      break;
    }
    if (state == FileState::Missing) {
      if (level == 0)
        add(findings, Severity::Error, 0, MapName, 0,
            i18n::tr("introuvable, aucun niveau à jouer"));
      break;
    }
    std::istringstream in(text);
    report.levelCount = level + 1;
    const levels::MapLines lines = levels::readMapLines(in);
    MapReport map = checkMap(grid, lines, level);
    findings.insert(findings.end(), map.findings.begin(), map.findings.end());
    checkNeverWritten(lines, level, written, findings);

    if (level > 0 && list) {
      const double own = checkOverrides(root, level, *list, meter, held, findings);
      if (own != NoTimer) {
        timer = own;
        timerLevel = level;
      }
    }
    if (list) checkBudget(held, list->bytes, level, findings);
    if (timer != NoTimer && map.farthestSteps > 0 && timer < map.farthestSteps) {
      add(findings, Severity::Warning, level, "", 0,
          // TRANSLATORS: the timer's length ("12 s"), the level whose sound it is, then the
          // steps of the player farther from the goal.
          i18n::format(i18n::tr("minuterie de %s (son du niveau %d), plus courte que les %d pas "
                                "du joueur le plus loin de l'arrivée"),
                       seconds(timer).c_str(), timerLevel, map.farthestSteps));
    }
  }
  checkStrayFolders(folder, report.levelCount, findings);

  for (const Finding& f : findings)
    if (f.severity == Severity::Error) report.status = HasErrors;
  return report;
}

}  // namespace check
