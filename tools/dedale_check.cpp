// dedale-check [DOSSIER]: reads the level tree under DOSSIER as the game would and prints what
// would stop the game (errors) or trouble the players (warnings). Without a folder it checks
// the tree the game would play: ./Niveau, else the installed pack.
#include <errno.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/command_line.h"
#include "i18n/translation.h"
#include "levels/level_tree.h"
#include "text/printable.h"
#include "tools/level_check.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Description = i18n::trLater(
    "Vérifie les niveaux de DOSSIER comme le jeu les lit :\n"
    "Niveau/level0/liste_son.txt et ses sons, puis Niveau/level0, level1 ... jusqu'à\n"
    "la première carte.txt manquante. Une ligne par problème, puis un bilan. Sans\n"
    "DOSSIER : les niveaux que le jeu jouerait, ./Niveau, sinon les niveaux\n"
    "installés.");

constexpr const char* Epilogue = i18n::trLater(
    "Statut de sortie : 0 jouable, 1 erreurs, 2 pas une arborescence de niveaux ou\n"
    "arguments invalides.");

}  // namespace

int main(int argc, char** argv) {
  cli::CommandLine line("dedale-check", i18n::trLater("[OPTION]... [DOSSIER]"), Description,
                        Epilogue);
  const int levelsOption =
      line.add({"niveaux", cli::ValueKind::Required, i18n::trLater("DOSSIER"),
                i18n::trLater("vérifie DOSSIER, comme le DOSSIER donné seul"), nullptr, "levels"});
  line.addLanguage();
  const cli::ParseResult args = line.parse(argc, argv);
  int exitStatus = 0;
  if (line.handleStandard(args, exitStatus, 1)) return exitStatus;

  std::vector<std::string> folders = args.operands;
  if (const std::string* given = cli::lastValue(args, levelsOption)) folders.push_back(*given);
  if (folders.size() > 1) return line.fail(i18n::tr("un seul dossier à la fois"));
  if (!folders.empty()) {
    const std::string problem = cli::folderProblem(folders.front());
    if (!problem.empty()) return line.fail(problem);
  }

  const levels::LevelTreeSearch search =
      levels::findLevelTree(folders.empty() ? "" : folders.front(),
                            levels::installedPackFolder(levels::runningProgramFolder()));
  const std::string folder = !folders.empty()      ? folders.front()
                             : search.root.empty() ? "."
                                                   : search.root;

  // Without a folder the reader learns which tree was read, the working folder's or the
  // installed one.
  if (folders.empty()) {
    std::error_code error;
    fs::path shown = fs::absolute(folder, error).lexically_normal();
    if (shown.filename().empty() && shown.has_relative_path()) shown = shown.parent_path();
    std::printf("%s\n", i18n::format(i18n::tr("Niveaux vérifiés : %s"),
                                     text::quoted(error ? folder : shown.string()).c_str())
                            .c_str());
  }
  const check::TreeReport report = check::checkTree(folder);
  for (const check::Finding& finding : report.findings)
    std::printf("%s\n", check::formatFinding(finding).c_str());
  std::printf("%s\n", check::formatSummary(report).c_str());
  // A report that never reached its reader must not pass for one that did.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const std::string why = errno != 0 ? std::strerror(errno) : i18n::tr("erreur d'écriture");
    std::fprintf(
        stderr, "%s\n",
        i18n::format(i18n::tr("dedale-check : impossible d'écrire le rapport : %s"), why.c_str())
            .c_str());
    return check::HasErrors;
  }
  if (!search.found) {
    std::fflush(stdout);
    // The places looked at come from the command line: no byte of them may drive the terminal.
    std::fprintf(stderr, "%s\n", text::printable(levels::notFoundText(search)).c_str());
  }
  return report.status;
}
