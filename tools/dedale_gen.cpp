// dedale-gen [options]: writes a new maze as a map file "carte.txt", or the seconds of timer
// that the level pack's rule gives it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "pack/level_timer.h"
#include "pack/maze_gen.h"

namespace {

constexpr int BadOptions = 2;
constexpr int WriteFailed = 1;
constexpr int HighestLevel = 9999;

constexpr const char* Usage =
    "Utilisation : dedale-gen [options]\n"
    "Écrit un nouveau labyrinthe de 29 x 29 cases au format carte.txt sur la sortie\n"
    "standard. Les deux joueurs partent des deux bouts du plus long chemin du\n"
    "labyrinthe, l'arrivée est à mi-chemin : chacun en est aussi loin que l'autre.\n"
    "\n"
    "  --seed N       graine du tirage, de 0 à 18446744073709551615 : la même graine\n"
    "                 donne le même labyrinthe. Sans elle, une graine est tirée et\n"
    "                 écrite sur la sortie d'erreur.\n"
    "  --loops P      pourcentage, de 0 à 100, des murs restants entre deux cases\n"
    "                 qui sont ouverts : 0 (par défaut) donne un seul chemin entre\n"
    "                 deux cases, davantage donne des boucles, un labyrinthe plus\n"
    "                 facile.\n"
    "  --size N       côté du labyrinthe en cases, de 2 à 14 (par défaut 14) ; un\n"
    "                 labyrinthe plus petit est centré, le reste du plateau est mur.\n"
    "  --out FICHIER  écrit la carte dans FICHIER au lieu de la sortie standard.\n"
    "  --timer NIV    écrit seulement, sur la sortie standard, la durée en secondes\n"
    "                 de la minuterie que la règle du jeu de niveaux donne à ce\n"
    "                 labyrinthe au niveau NIV (0 à 9999) ; la carte n'est alors\n"
    "                 écrite que si --out est donné.\n"
    "  --help         affiche cette aide.\n"
    "Les options s'écrivent aussi --seed=N.\n"
    "\n"
    "Statut de sortie : 0 réussi, 1 fichier impossible à écrire, 2 options invalides.\n";

// A whole decimal number of at most `max`, and nothing else.
bool parseNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
  if (text.empty() || text.size() > 20) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned long long digit = static_cast<unsigned long long>(c - '0');
    if (v > (max - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

int badOption(const std::string& message) {
  std::fprintf(stderr, "dedale-gen : %s\nVoir dedale-gen --help.\n", message.c_str());
  return BadOptions;
}

}  // namespace

int main(int argc, char** argv) {
  mazegen::MazeOptions options;
  bool seedGiven = false;
  std::string outPath;
  int timerLevel = -1;

  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    }
    std::string value;
    bool hasValue = false;
    const size_t equals = name.find('=');
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      hasValue = true;
    }
    if (name != "--seed" && name != "--loops" && name != "--size" && name != "--out" &&
        name != "--timer") {
      return badOption("option inconnue « " + name + " »");
    }
    if (!hasValue) {
      if (i + 1 >= argc) return badOption(name + " attend une valeur");
      value = argv[++i];
    }
    unsigned long long number = 0;
    if (name == "--seed") {
      if (!parseNumber(value, ~0ull, number)) return badOption("--seed attend un entier positif");
      options.seed = number;
      seedGiven = true;
    } else if (name == "--loops") {
      if (!parseNumber(value, mazegen::MaxLoopPercent, number))
        return badOption("--loops attend un pourcentage de 0 à 100");
      options.loopPercent = static_cast<int>(number);
    } else if (name == "--size") {
      if (!parseNumber(value, mazegen::LatticeSize, number) || number < mazegen::SmallestLattice)
        return badOption("--size attend un nombre de cases de 2 à 14");
      options.size = static_cast<int>(number);
    } else if (name == "--out") {
      if (value.empty()) return badOption("--out attend un nom de fichier");
      outPath = value;
    } else {
      if (!parseNumber(value, HighestLevel, number))
        return badOption("--timer attend un numéro de niveau de 0 à 9999");
      timerLevel = static_cast<int>(number);
    }
  }

  if (!seedGiven) {
    options.seed = static_cast<unsigned long long>(
        std::chrono::system_clock::now().time_since_epoch().count());
    std::fprintf(stderr, "graine : %llu\n", static_cast<unsigned long long>(options.seed));
  }
  const mazegen::Maze maze = mazegen::generateMaze(options);
  const std::string text = mazegen::mapText(maze);

  if (!outPath.empty()) {
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::fprintf(stderr, "dedale-gen : impossible d'écrire %s\n", outPath.c_str());
      return WriteFailed;
    }
  } else if (timerLevel < 0) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (timerLevel >= 0) {
    const int farther =
        maze.player1Steps > maze.player2Steps ? maze.player1Steps : maze.player2Steps;
    std::printf("%d\n", pack::timerSecondsFor(timerLevel, farther));
  }
  return std::fflush(stdout) == 0 ? 0 : WriteFailed;
}
