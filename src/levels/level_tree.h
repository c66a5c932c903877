// Where the level tree is found: a folder named on the command line, else the working folder,
// else the pack installed beside the programs.
#pragma once

#include <string>
#include <vector>

namespace levels {

struct LevelTreeSearch {
  std::string root;  // put in front of "./Niveau/...": "" (working folder) or "FOLDER/"
  bool found = false;
  std::vector<std::string> lookedAt;  // the Niveau folders tried, in order
};

// `given` is the folder named on the command line, "" for none: then it is the only place
// looked at. Otherwise "./Niveau", then `installedFolder` + "/Niveau" when `installedFolder`
// is not empty. A place counts when its Niveau is a folder, whatever it holds. When none
// counts, `root` is the first place's, so that the game reports the missing sound list.
LevelTreeSearch findLevelTree(const std::string& given, const std::string& installedFolder);

// The folder of the installed pack for a program running from `programFolder`: the folder
// the build put the pack in, relative to the programs' ("" when `programFolder` is "").
std::string installedPackFolder(const std::string& programFolder);

// The folder of the running program, from /proc/self/exe; "" when it cannot be read.
std::string runningProgramFolder();

// The sound list a game in the language `code` ("fr", "en") plays from the tree at `root`:
// that language's list when level 0's folder holds it as a regular file, else "" for
// liste_son.txt. The same rule for the installed pack and a tree of one's own.
std::string soundListFor(const std::string& root, const std::string& code);

// "Aucun dossier de niveaux trouvé ; cherché dans : " and the places looked at.
std::string notFoundText(const LevelTreeSearch& search);

}  // namespace levels
