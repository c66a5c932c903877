// dedale-gen [options]: writes a new maze as a map file "carte.txt", or the seconds of timer
// that the level pack's rule gives it.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/command_line.h"
#include "i18n/translation.h"
#include "levels/level_paths.h"
#include "levels/written_file.h"
#include "pack/level_timer.h"
#include "pack/maze_gen.h"

namespace {

constexpr int WriteFailed = 1;
constexpr mode_t NewFileMode = 0666;  // less the umask, as for any file the user makes

constexpr const char* Description = i18n::trLater(
    "Écrit un nouveau labyrinthe de 29 x 29 cases au format carte.txt sur la sortie\n"
    "standard. Les deux joueurs partent des deux bouts du plus long chemin du\n"
    "labyrinthe, l'arrivée est à mi-chemin : chacun en est aussi loin que l'autre.");

constexpr const char* Epilogue = i18n::trLater(
    "Les options s'écrivent aussi --seed=N.\n"
    "Statut de sortie : 0 réussi, 1 fichier impossible à écrire, 2 options invalides.");

// Says why a write failed, from the errno of the failing call (0 when it left none).
int writeFailed(const std::string& what, int error) {
  // TRANSLATORS: the file (or "la sortie standard"), then the system's reason.
  const std::string line =
      i18n::format(i18n::tr("dedale-gen : impossible d'écrire %s : %s"), what.c_str(),
                   error != 0 ? std::strerror(error) : i18n::tr("erreur d'écriture"));
  std::fprintf(stderr, "%s\n", line.c_str());
  return WriteFailed;
}

int errnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// Writes straight into what `path` names: a device, a FIFO, a terminal.
int writeInPlace(const std::string& path, const std::string& text) {
  errno = 0;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return errnoOr(EIO);
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  int error = written ? 0 : errnoOr(EIO);
  errno = 0;
  // The data may reach the device only now: a full one shows here.
  if (std::fclose(out) != 0 && error == 0) error = errnoOr(EIO);
  return error;
}

// Writes the whole text to `path`; 0, or the errno of the call that failed. An ordinary file,
// or none yet, is replaced whole: the text goes to a temporary file beside it, renamed over
// it only once every byte is written and on the disk, so a write that fails part way (a full
// disk, a size limit) leaves the old map as it was and no temporary file behind.
int writeFile(const std::string& path, const std::string& text) {
  // Past a size limit the write fails with EFBIG instead of ending the program at once.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string target = path;
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) return writeInPlace(path, text);
  // A map its owner made read-only stays so, as it would for a write in place.
  if (exists && access(path.c_str(), W_OK) != 0) return errnoOr(EACCES);
  // A link to a map replaces the map, as writing through the link would.
  if (exists) {
    char* real = realpath(path.c_str(), nullptr);
    if (real != nullptr) {
      target = real;
      std::free(real);
    }
  }
  const mode_t mask = umask(0);
  umask(mask);
  levels::Replacement how;
  how.mode = exists ? (info.st_mode & 07777) : (NewFileMode & ~mask);
  return levels::replaceFile(target, text, how);
}

}  // namespace

int main(int argc, char** argv) {
  cli::CommandLine line("dedale-gen", "[OPTION]...", Description, Epilogue);
  const int seedOption =
      line.add({"seed", cli::ValueKind::Required, "N",
                i18n::trLater("graine du tirage, de 0 à 18446744073709551615 : la même\n"
                              "graine donne le même labyrinthe. Sans elle, une graine est\n"
                              "tirée et écrite sur la sortie d'erreur."),
                nullptr, "graine"});
  const int loopsOption =
      line.add({"loops", cli::ValueKind::Required, "P",
                i18n::trLater("pourcentage, de 0 à 100, des murs restants entre deux cases\n"
                              "qui sont ouverts : 0 (par défaut) donne un seul chemin entre\n"
                              "deux cases, davantage donne des boucles, un labyrinthe plus\n"
                              "facile."),
                nullptr, "boucles"});
  const int sizeOption =
      line.add({"size", cli::ValueKind::Required, "N",
                i18n::trLater("côté du labyrinthe en cases, de 2 à 14 (par défaut 14) ;\n"
                              "un labyrinthe plus petit est centré, le reste du plateau\n"
                              "est mur."),
                nullptr, "taille"});
  const int outOption =
      line.add({"out", cli::ValueKind::Required, i18n::trLater("FICHIER"),
                i18n::trLater("écrit la carte dans FICHIER au lieu de la sortie standard."),
                nullptr, "sortie"});
  const int timerOption =
      line.add({"timer", cli::ValueKind::Required, i18n::trLater("NIV"),
                i18n::trLater("écrit seulement, sur la sortie standard, la durée en\n"
                              "secondes de la minuterie que la règle du jeu de niveaux\n"
                              "donne à ce labyrinthe au niveau NIV (0 à 9999) ; la carte\n"
                              "n'est alors écrite que si --out est donné."),
                nullptr, "minuterie"});
  line.addLanguage();
  line.setNamesLanguage(i18n::Language::English);

  const cli::ParseResult args = line.parse(argc, argv);
  int exitStatus = 0;
  if (line.handleStandard(args, exitStatus)) return exitStatus;

  mazegen::MazeOptions options;
  bool seedGiven = false;
  std::string outPath;
  int timerLevel = -1;
  for (const cli::Given& given : args.given) {
    const std::string& value = given.value;
    unsigned long long number = 0;
    if (given.id == seedOption) {
      if (!cli::parseWholeNumber(value, ~0ull, number))
        return line.fail(i18n::tr("--seed attend un entier positif"));
      options.seed = number;
      seedGiven = true;
    } else if (given.id == loopsOption) {
      if (!cli::parseWholeNumber(value, mazegen::MaxLoopPercent, number))
        return line.fail(i18n::tr("--loops attend un pourcentage de 0 à 100"));
      options.loopPercent = static_cast<int>(number);
    } else if (given.id == sizeOption) {
      if (!cli::parseWholeNumber(value, mazegen::LatticeSize, number) ||
          number < mazegen::SmallestLattice)
        return line.fail(i18n::tr("--size attend un nombre de cases de 2 à 14"));
      options.size = static_cast<int>(number);
    } else if (given.id == outOption) {
      if (value.empty()) return line.fail(i18n::tr("--out attend un nom de fichier"));
      outPath = value;
    } else if (given.id == timerOption) {
      if (!cli::parseWholeNumber(value, levels::HighestLevel, number))
        return line.fail(i18n::tr("--timer attend un numéro de niveau de 0 à 9999"));
      timerLevel = static_cast<int>(number);
    }
  }

  if (!seedGiven) {
    options.seed = static_cast<unsigned long long>(
        std::chrono::system_clock::now().time_since_epoch().count());
    const std::string seedLine =
        i18n::format(i18n::tr("graine : %llu"), static_cast<unsigned long long>(options.seed));
    std::fprintf(stderr, "%s\n", seedLine.c_str());
  }
  const mazegen::Maze maze = mazegen::generateMaze(options);
  const std::string text = mazegen::mapText(maze);

  if (!outPath.empty()) {
    const int error = writeFile(outPath, text);
    if (error != 0) return writeFailed(cli::shownValue(outPath), error);
  } else if (timerLevel < 0) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (timerLevel >= 0) {
    const int farther =
        maze.player1Steps > maze.player2Steps ? maze.player1Steps : maze.player2Steps;
    std::printf("%d\n", pack::timerSecondsFor(timerLevel, farther));
  }
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return writeFailed(i18n::tr("la sortie standard"), errno);
  }
  return 0;
}
