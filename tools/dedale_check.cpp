// dedale-check [FOLDER]: reads the level tree under FOLDER as the game would and prints what
// would stop the game (errors) or trouble the players (warnings).
#include <cstdio>
#include <string>

#include "tools/level_check.h"

namespace {

constexpr const char* Usage =
    "Utilisation : dedale-check [DOSSIER]\n"
    "Vérifie les niveaux de DOSSIER (par défaut le dossier courant) comme le jeu les lit :\n"
    "Niveau/level0/liste_son.txt et ses sons, puis Niveau/level0, level1 ... jusqu'à la\n"
    "première carte.txt manquante. Une ligne par problème, puis un bilan.\n"
    "Statut de sortie : 0 jouable, 1 erreurs, 2 pas une arborescence de niveaux ou\n"
    "arguments invalides.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ".";
  bool folderGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return check::Playable;
    }
    if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      std::fprintf(stderr, "dedale-check : option inconnue %s\n%s", check::printable(arg).c_str(),
                   Usage);
      return check::NotALevelTree;
    }
    if (arg == "--") continue;
    if (folderGiven) {
      std::fprintf(stderr, "dedale-check : un seul dossier à la fois\n%s", Usage);
      return check::NotALevelTree;
    }
    folder = arg;
    folderGiven = true;
  }

  const check::TreeReport report = check::checkTree(folder);
  for (const check::Finding& finding : report.findings)
    std::printf("%s\n", check::formatFinding(finding).c_str());
  std::printf("%s\n", check::formatSummary(report).c_str());
  return report.status;
}
