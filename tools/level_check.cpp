// Checks a level tree the way the game reads it: the sound list and its files, then each
// level's map over the grid the earlier levels left, its overrides and its timer.
#include "tools/level_check.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "audio/audio.h"
#include "audio/sound_file.h"
#include "board/paths.h"
#include "levels/level_paths.h"
#include "levels/ordinary_file.h"
#include "sound/slot_plan.h"
#include "sound/sound_bank.h"
#include "sound/sound_list.h"

namespace check {

namespace fs = std::filesystem;

namespace {

constexpr const char* MapName = "carte.txt";
constexpr const char* SoundListName = "liste_son.txt";
constexpr const char* Level0Folder = "Niveau/level0";
constexpr double NoTimer = -1;  // seconds of a timer sound that is missing or does not decode
// The sounds are measured on a system with no device, as the game's layer would hold them.
constexpr int MeasureVoices = 1;
constexpr int MeasureRate = 22050;  // Hz

using text::quoted;

std::string plural(long long n, const char* singular, const char* plural) {
  // French puts 0 and 1 in the singular.
  return std::to_string(n) + " " + (n <= 1 ? singular : plural);
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  std::string out = text;
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) {
    out.resize(out.size() - 2);
  } else {
    for (char& c : out)
      if (c == '.') c = ',';
  }
  return out + " s";
}

void add(std::vector<Finding>& findings, Severity severity, int level, std::string file, int line,
         std::string message) {
  findings.push_back({severity, level, std::move(file), line, std::move(message)});
}

bool knownCell(char c) {
  switch (c) {
    case board::WallCell:
    case board::TrackCell:
    case board::Player1Cell:
    case board::Player2Cell:
    case board::GoalCell:
    case levels::KeepCell1:
    case levels::KeepCell2:
      return true;
    default:
      return false;
  }
}

const char* markerRole(char marker) {
  switch (marker) {
    case board::Player1Cell:
      return "joueur 1";
    case board::Player2Cell:
      return "joueur 2";
    default:
      return "arrivée";
  }
}

// The cells of a line that the game stores or keeps: positions 0..28.
int rowWidth(const levels::MapLine& line) {
  return std::min<int>(static_cast<int>(line.text.size()), board::BoardSize);
}

bool isPlayed(int slot) { return slot <= slots::LastPlayedSound && slot != slots::UnusedSound; }

// "3, 10 à 17, 40": slot numbers as ranges.
std::string slotRanges(const std::vector<int>& list) {
  std::string out;
  for (size_t i = 0; i < list.size();) {
    size_t j = i;
    while (j + 1 < list.size() && list[j + 1] == list[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(list[i]);
    if (j > i) out += (j == i + 1 ? ", " : " à ") + std::to_string(list[j]);
    i = j + 1;
  }
  return out;
}

const char* decodeProblem(int result) {
  switch (result) {
    case audio::ErrFileNotFound:
      return "ne peut pas être ouvert";
    case audio::ErrFileFormat:
      return "n'est pas un son lisible";
    case audio::ErrFileTooLarge:
      return "est un son trop long";
    case audio::ErrNoMemory:
      return "ne tient pas en mémoire";
    default:
      return "ne peut pas être décodé";
  }
}

using levels::FileState;

constexpr const char* NotOrdinaryText = "n'est pas un fichier ordinaire, il n'est pas lu";

// Why `file` gives the game nothing, as a finding says it; a file that opened gives the
// reason its read failed.
std::string unreadText(const levels::OrdinaryFile& file) {
  switch (file.state()) {
    case FileState::NotOrdinary:
      return NotOrdinaryText;
    case FileState::Readable:
      return levels::fileProblem(FileState::Unreadable, file.error());
    case FileState::Missing:
    case FileState::Unreadable:
      break;
  }
  return levels::fileProblem(file.state(), file.error());
}

// Creates each sound as the game would, to learn whether it decodes and how many bytes it
// holds, and lets it go at once. Hard links to one file are decoded once, though the game
// holds one sound per path.
class SoundMeter {
 public:
  SoundMeter() {
    ready_ = system_.create() == audio::Ok &&
             system_.initLoopback(MeasureVoices, MeasureRate) == audio::Ok;
  }
  // An audio result for the file, and the bytes its sound holds (0 when no mixer could be
  // set up: the file is then only decoded).
  int measure(const std::string& path, std::size_t& bytes) {
    struct stat info = {};
    const bool known = stat(path.c_str(), &info) == 0;
    const std::pair<dev_t, ino_t> key{info.st_dev, info.st_ino};
    if (known) {
      const auto found = files_.find(key);
      if (found != files_.end()) {
        bytes = found->second.second;
        return found->second.first;
      }
    }
    bytes = 0;
    int result = audio::Ok;
    if (ready_) {
      audio::Sound sound;
      result = system_.createSound(path, audio::ModeLoopOff, sound);
      if (result == audio::Ok) {
        sound.heldBytes(bytes);
        sound.release();
      }
    } else {
      audio::DecodedSound decoded;
      result = audio::decodeSoundFile(path, decoded);
    }
    if (known) files_[key] = {result, bytes};
    return result;
  }

 private:
  audio::System system_;
  bool ready_ = false;
  std::map<std::pair<dev_t, ino_t>, std::pair<int, std::size_t>> files_;
};

// Seconds of a sound file, NoTimer when it does not decode. The length the file gives is
// taken as it is, so that a long timer, which the game streams, is not decoded whole.
double soundSeconds(const std::string& path) {
  audio::SoundFileReader reader;
  if (reader.open(path) == audio::Ok && reader.frames() >= 0 && reader.sampleRate() > 0)
    return static_cast<double>(reader.frames()) / reader.sampleRate();
  audio::DecodedSound decoded;
  if (audio::decodeSoundFile(path, decoded) != audio::Ok || decoded.sampleRate <= 0) return NoTimer;
  return static_cast<double>(decoded.samples.size()) / decoded.sampleRate;
}

// What the level-0 list gives the game.
struct SoundList {
  std::vector<std::string> names;
  double timerSeconds = NoTimer;             // length of the level-0 timer sound, when it decodes
  std::map<std::string, std::size_t> bytes;  // bytes held by each sound that decodes, by path
};

// The paths whose sounds the game holds while a level is played: level 0's, and the rows as
// the levels so far have left them.
struct HeldPaths {
  std::array<std::string, slots::SoundBankCapacity> rows;
  std::set<std::string> levelZero;
};

// Reports sounds of a level that would hold more than the game's budget.
void checkBudget(const HeldPaths& held, const std::map<std::string, std::size_t>& bytes, int level,
                 std::vector<Finding>& findings) {
  std::set<std::string> paths = held.levelZero;
  paths.insert(held.rows.begin(), held.rows.end());
  std::size_t total = 0;
  for (const std::string& path : paths) {
    const auto found = bytes.find(path);
    if (found != bytes.end()) total += found->second;
  }
  if (total <= sound::SoundMemoryBudgetBytes) return;
  add(findings, Severity::Error, level, "", 0,
      "les sons tiendraient " + sound::megabytesText(total) + " en mémoire, plus que les " +
          sound::megabytesText(sound::SoundMemoryBudgetBytes) +
          " permis : le jeu refuse le niveau");
}

// Reads and checks the list and every file it names; findings go to level 0.
std::optional<SoundList> checkSoundList(const std::string& root, SoundMeter& meter,
                                        std::vector<Finding>& findings) {
  levels::OrdinaryFile listFile(levels::soundListPath(root));
  std::string text;
  const FileState state = listFile.state();
  if (state != FileState::Readable ||
      !listFile.readPrefix(sound::soundListReadBytes(slots::SoundBankCapacity), text)) {
    add(findings, Severity::Error, 0, SoundListName, 0,
        unreadText(listFile) + ", le jeu s'arrête avant le premier niveau");
    return std::nullopt;
  }
  std::istringstream in(text);
  const sound::SoundListLines read = sound::readSoundList(in, slots::SoundBankCapacity);
  SoundList list;
  list.names = read.names;
  if (read.moreLines) {
    add(findings, Severity::Warning, 0, SoundListName, slots::SoundBankCapacity + 1,
        "plus de 65 lignes, les suivantes ne sont pas lues");
  }
  if (read.tooLongLine >= 0) {
    add(findings, Severity::Warning, 0, SoundListName, read.tooLongLine + 1,
        "plus de " + std::to_string(sound::SoundListLineByteLimit) +
            " octets, le jeu ne lit ni ce nom ni la suite de la liste");
  }

  int loaded = 0;
  std::vector<int> silentSlots;
  for (int slot = 0; slot < slots::SoundBankCapacity; ++slot) {
    const bool named = slot < static_cast<int>(list.names.size()) && !list.names[slot].empty();
    if (!named) {
      if (isPlayed(slot)) silentSlots.push_back(slot);
      continue;
    }
    const std::string& name = list.names[slot];
    const std::string path = sound::rowPath(0, name, root);
    const std::string where = "son " + std::to_string(slot) + ", " + quoted(name);
    levels::OrdinaryFile file(path);
    const FileState state = file.state();
    if (state != FileState::Readable) {
      add(findings, Severity::Error, 0, SoundListName, slot + 1, where + " " + unreadText(file));
      if (isPlayed(slot)) silentSlots.push_back(slot);
      continue;
    }
    ++loaded;
    std::size_t bytes = 0;
    const int result = meter.measure(path, bytes);
    if (result != audio::Ok) {
      add(findings, Severity::Error, 0, SoundListName, slot + 1,
          where + " " + decodeProblem(result));
      continue;
    }
    list.bytes[path] = bytes;
    if (slot == slots::TimerSound) list.timerSeconds = soundSeconds(path);
  }
  if (!silentSlots.empty()) {
    add(findings, Severity::Error, 0, SoundListName, 0,
        "sans fichier pour " + std::string(silentSlots.size() > 1 ? "les sons " : "le son ") +
            slotRanges(silentSlots) + ", que le jeu joue");
  }
  if (loaded < slots::MinimumSoundCount) {
    add(findings, Severity::Error, 0, SoundListName, 0,
        plural(loaded, "son trouvé", "sons trouvés") + ", il en faut au moins 63");
  }
  return list;
}

// Checks the files of a level folder that replace level-0 sounds; a new timer length is
// returned when the level replaces the timer sound with a file that decodes, else NoTimer.
double checkOverrides(const std::string& root, int level, SoundList& list, SoundMeter& meter,
                      HeldPaths& held, std::vector<Finding>& findings) {
  double timer = NoTimer;
  const std::string folder = levels::levelFolder(level, root);
  std::set<std::string> replacing;
  for (int slot = 0; slot < static_cast<int>(list.names.size()); ++slot) {
    if (!sound::levelMayReplace(slot) || list.names[slot].empty()) continue;
    const std::string& name = list.names[slot];
    const std::string path = sound::rowPath(level, name, root);
    levels::OrdinaryFile file(path);
    const FileState state = file.state();
    // The game leaves the row alone, but the author meant the file as a sound.
    if (state == FileState::NotOrdinary || state == FileState::Unreadable) {
      add(findings, Severity::Error, level, name, 0, unreadText(file));
      replacing.insert(name);
    }
    if (state != FileState::Readable) continue;
    replacing.insert(name);
    std::size_t bytes = 0;
    const int result = meter.measure(path, bytes);
    if (result != audio::Ok) {
      add(findings, Severity::Error, level, name, 0,
          std::string("remplace le son ") + std::to_string(slot) + " mais " +
              decodeProblem(result));
      continue;
    }
    list.bytes[path] = bytes;
    held.rows[slot] = path;
    if (slot == slots::TimerSound) timer = soundSeconds(path);
  }

  std::error_code ec;
  std::vector<std::string> files;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    files.push_back(it->path().lexically_relative(folder).generic_string());
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    if (file == MapName || replacing.count(file) != 0) continue;
    int slot = -1;
    for (int i = 0; i < static_cast<int>(list.names.size()) && slot < 0; ++i)
      if (list.names[i] == file) slot = i;
    if (slot >= 0 && !sound::levelMayReplace(slot)) {
      add(findings, Severity::Warning, level, file, 0,
          "est le son " + std::to_string(slot) +
              ", qu'un niveau ne peut pas remplacer (sons 0 à 49 seulement)");
    } else if (slot < 0) {
      add(findings, Severity::Warning, level, file, 0,
          "ne remplace aucun son (nom absent de liste_son.txt)");
    }
  }
  return timer;
}

// Warns of "," and "!" that keep a cell no earlier map has written, and marks what this map
// writes.
void checkNeverWritten(const levels::MapLines& lines, int level,
                       std::array<bool, board::BoardSize * board::BoardSize>& written,
                       std::vector<Finding>& findings) {
  int count = 0;
  int firstRow = -1;
  int firstColumn = -1;
  for (int row = 0; row < static_cast<int>(lines.lines.size()); ++row) {
    const levels::MapLine& line = lines.lines[row];
    for (int column = 0; column < rowWidth(line); ++column) {
      const char c = line.text[column];
      bool& cell = written[row * board::BoardSize + column];
      if (c != levels::KeepCell1 && c != levels::KeepCell2) {
        cell = true;
      } else if (!cell && count++ == 0) {
        firstRow = row;
        firstColumn = column;
      }
    }
  }
  if (count == 0) return;
  add(findings, Severity::Warning, level, MapName, firstRow + 1,
      "colonne " + std::to_string(firstColumn + 1) + " (" +
          plural(count, "case gardée", "cases gardées") +
          " qu'aucune carte n'a écrite) : un mur au premier passage, mais après une partie "
          "perdue ce que le dernier niveau joué y a laissé");
}

// Level folders the game never reaches: after the first missing map, or misnamed.
void checkStrayFolders(const std::string& folder, int levelCount, std::vector<Finding>& findings) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(fs::path(folder) / "Niveau", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    bool played = false;
    for (int level = 0; level < levelCount && !played; ++level)
      played = name == "level" + levels::levelText(level);
    if (played) continue;
    std::string why;
    if (name == "level" + levels::levelText(levelCount))
      why = " : pas de carte.txt, le jeu s'arrête avant ce niveau";
    else
      why = " : le jeu s'arrête à la première carte manquante";
    add(findings, Severity::Warning, TreeWide, "Niveau/" + name, 0, "jamais joué" + why);
  }
}

}  // namespace

MapReport checkMap(board::Board& grid, const levels::MapLines& lines, int level) {
  MapReport report;
  std::vector<Finding>& findings = report.findings;
  const int kept = static_cast<int>(lines.lines.size());

  const bool cutInLine = lines.cut && lines.totalLines == kept;
  if (lines.totalLines > levels::MapLineLimit) {
    add(findings, Severity::Warning, level, MapName, levels::MapLineLimit + 1,
        "plus de 29 lignes, le jeu ne lit pas la suite");
  } else if (lines.totalLines < board::BoardSize && !cutInLine) {
    add(findings, Severity::Error, level, MapName, 0,
        plural(lines.totalLines, "ligne", "lignes") + " (29 attendues)");
  }

  struct Seen {
    int count = 0;
    int row = -1;
    int column = -1;
  };
  std::array<Seen, 3> seen;  // "1", "2", "@"
  const char markers[3] = {board::Player1Cell, board::Player2Cell, board::GoalCell};

  for (int row = 0; row < kept; ++row) {
    const levels::MapLine& line = lines.lines[row];
    const int fileLine = row + 1;
    if (line.fullLength > levels::MapLineByteLimit) {
      add(findings, Severity::Error, level, MapName, fileLine,
          "plus de " + std::to_string(levels::MapLineByteLimit) +
              " caractères (29 ou 30 attendus), le jeu ne lit pas la suite de la carte");
    } else if (line.fullLength != board::BoardSize && line.fullLength != levels::MapLineLength) {
      add(findings, Severity::Error, level, MapName, fileLine,
          plural(line.fullLength, "caractère", "caractères") + " (29 ou 30 attendus)");
    }
    int strange = 0;
    int firstStrange = -1;
    int unprintable = 0;
    int firstUnprintable = -1;
    for (int column = 0; column < rowWidth(line); ++column) {
      const char c = line.text[column];
      for (int m = 0; m < 3; ++m) {
        if (c != markers[m]) continue;
        ++seen[m].count;
        seen[m].row = row;
        seen[m].column = column;
      }
      if (board::printedCell(c) != c) {
        if (firstUnprintable < 0) firstUnprintable = column;
        ++unprintable;
      } else if (!knownCell(c)) {
        if (firstStrange < 0) firstStrange = column;
        ++strange;
      }
    }
    if (unprintable > 0) {
      std::string message = "octet non imprimable " +
                            printable(std::string(1, line.text[firstUnprintable])) +
                            " en colonne " + std::to_string(firstUnprintable + 1);
      if (unprintable > 1) message += " (" + std::to_string(unprintable) + " dans la ligne)";
      add(findings, Severity::Error, level, MapName, fileLine,
          message + ", le plateau l'affiche « ? » et le joueur ne voit pas la case voulue");
    }
    if (strange > 0) {
      std::string message = "caractère inattendu " +
                            quoted(std::string(1, line.text[firstStrange])) + " en colonne " +
                            std::to_string(firstStrange + 1);
      if (strange > 1) message += " (" + std::to_string(strange) + " dans la ligne)";
      add(findings, Severity::Warning, level, MapName, fileLine,
          message + ", le jeu en fait un passage");
    }
    if (static_cast<int>(line.text.size()) > board::BoardSize) {
      const char last = line.text[board::BoardSize];
      for (char m : markers) {
        if (last == m) {
          add(findings, Severity::Warning, level, MapName, fileLine,
              "le 30e caractère " + quoted(std::string(1, last)) + " est ignoré par le jeu");
        }
      }
    }
  }

  std::string missing;
  for (int m = 0; m < 3; ++m) {
    if (seen[m].count == 0) {
      if (!missing.empty()) missing += ", ";
      missing += quoted(std::string(1, markers[m])) + " (" + markerRole(markers[m]) + ")";
    } else if (seen[m].count > 1) {
      add(findings, Severity::Warning, level, MapName, seen[m].row + 1,
          std::to_string(seen[m].count) + " " + quoted(std::string(1, markers[m])) +
              " dans la carte, le jeu garde le dernier, ici en colonne " +
              std::to_string(seen[m].column + 1));
    }
  }

  const levels::LoadStatus status = levels::applyMapLines(grid, lines);
  if (!missing.empty() || status != levels::LoadOk) {
    add(findings, Severity::Error, level, MapName, 0,
        "refusée par le jeu, il manque " + (missing.empty() ? std::string("un repère") : missing));
    return report;
  }

  // A goal that an earlier level left in a cell this map keeps still ends a move as a goal,
  // though the beacon is silent there.
  for (int row = 0; row < board::BoardSize; ++row) {
    for (int column = 0; column < board::BoardSize; ++column) {
      if (grid.cell(row, column) != board::GoalCell) continue;
      const bool written = row < kept && column < rowWidth(lines.lines[row]) &&
                           lines.lines[row].text[column] == board::GoalCell;
      if (written) continue;
      add(findings, Severity::Warning, level, MapName, row + 1,
          "colonne " + std::to_string(column + 1) +
              ", la case garde l'arrivée « @ » d'un niveau précédent, qui compte encore");
    }
  }

  std::array<bool, board::BoardSize * board::BoardSize> reached{};
  for (int number = 1; number <= 2; ++number) {
    const board::Player& player = grid.player(number);
    const int steps = board::stepsToGoal(grid, player.row(), player.column());
    if (steps == board::Unreachable) {
      add(findings, Severity::Error, level, MapName, player.row() + 1,
          "le joueur " + std::to_string(number) + ", colonne " +
              std::to_string(player.column() + 1) + ", ne peut pas atteindre l'arrivée");
      continue;
    }
    report.farthestSteps = std::max(report.farthestSteps, steps);
    const board::DistanceGrid distance = board::distancesFrom(grid, player.row(), player.column());
    for (size_t i = 0; i < distance.size(); ++i)
      if (distance[i] != board::Unreachable) reached[i] = true;
  }

  int openEdge = 0;
  int firstRow = -1;
  int firstColumn = -1;
  const int last = board::BoardSize - 1;
  for (int row = 0; row <= last; ++row) {
    for (int column = 0; column <= last; ++column) {
      const bool edge = row == 0 || row == last || column == 0 || column == last;
      if (!edge || !reached[row * board::BoardSize + column]) continue;
      if (grid.cell(row, column) == board::WallCell) continue;
      if (openEdge++ == 0) {
        firstRow = row;
        firstColumn = column;
      }
    }
  }
  if (openEdge > 0) {
    add(findings, Severity::Warning, level, MapName, firstRow + 1,
        "bord du plateau ouvert en colonne " + std::to_string(firstColumn + 1) + " (" +
            plural(openEdge, "case accessible", "cases accessibles") + " sur le bord)");
  }
  return report;
}

TreeReport checkTree(const std::string& folder) {
  TreeReport report;
  std::vector<Finding>& findings = report.findings;
  std::error_code ec;
  const std::string level0 = (fs::path(folder) / Level0Folder).string();
  struct stat info = {};
  const bool found = stat(level0.c_str(), &info) == 0;
  const int error = found ? 0 : errno;
  if (!found || !S_ISDIR(info.st_mode)) {
    // Say what really stands in the way: a folder that cannot be entered or a path that is
    // too long is no missing tree.
    const bool absent = found || error == ENOENT || error == ENOTDIR;
    add(findings, Severity::Error, TreeWide, "", 0,
        absent ? "pas de dossier Niveau/level0 dans " + quoted(folder) +
                     ", ce n'est pas une arborescence de niveaux"
               : "dossier " + quoted(level0) + " " +
                     levels::fileProblem(FileState::Unreadable, error));
    report.status = NotALevelTree;
    return report;
  }
  if (access(level0.c_str(), R_OK | X_OK) != 0) {
    add(findings, Severity::Error, 0, "", 0,
        "dossier " + quoted(level0) + " " + levels::fileProblem(FileState::Unreadable, errno) +
            ", le jeu ne peut pas lire ses fichiers");
  }
  const std::string root = folder + "/";

  SoundMeter meter;
  std::optional<SoundList> list = checkSoundList(root, meter, findings);
  double timer = list ? list->timerSeconds : NoTimer;
  std::string timerFrom = "du niveau 0";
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
  std::array<bool, board::BoardSize * board::BoardSize> written{};
  for (int level = 0; level <= levels::HighestLevel; ++level) {
    levels::OrdinaryFile mapFile(levels::mapPath(level, root));
    const FileState state = mapFile.state();
    std::string text;
    if (state == FileState::NotOrdinary) {
      add(findings, Severity::Error, level, MapName, 0, NotOrdinaryText);
      break;
    }
    if (state == FileState::Unreadable ||
        (state == FileState::Readable && !mapFile.readPrefix(levels::MapReadBytes, text))) {
      add(findings, Severity::Error, level, MapName, 0,
          unreadText(mapFile) + ", le jeu s'arrête là");
      break;
    }
    if (state == FileState::Missing) {
      if (level == 0)
        add(findings, Severity::Error, 0, MapName, 0, "introuvable, aucun niveau à jouer");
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
        timerFrom = "du niveau " + std::to_string(level);
      }
    }
    if (list) checkBudget(held, list->bytes, level, findings);
    if (timer != NoTimer && map.farthestSteps > 0 && timer < map.farthestSteps) {
      add(findings, Severity::Warning, level, "", 0,
          "minuterie de " + seconds(timer) + " (son " + timerFrom + "), plus courte que les " +
              std::to_string(map.farthestSteps) + " pas du joueur le plus loin de l'arrivée");
    }
  }
  checkStrayFolders(folder, report.levelCount, findings);

  for (const Finding& f : findings)
    if (f.severity == Severity::Error) report.status = HasErrors;
  return report;
}

std::string formatFinding(const Finding& finding) {
  std::string out = finding.level == TreeWide ? "Arborescence : "
                                              : "Niveau " + std::to_string(finding.level) + " : ";
  out += finding.severity == Severity::Error ? "erreur : " : "attention : ";
  if (!finding.file.empty()) {
    out += printable(finding.file);
    if (finding.line > 0) out += " ligne " + std::to_string(finding.line);
    out += " : ";
  }
  return out + finding.message;
}

std::string formatSummary(const TreeReport& report) {
  int errors = 0;
  int warnings = 0;
  for (const Finding& f : report.findings) (f.severity == Severity::Error ? errors : warnings)++;
  std::string out = "Bilan : " + plural(report.levelCount, "niveau", "niveaux") + ", " +
                    plural(errors, "erreur", "erreurs") + ", " +
                    plural(warnings, "avertissement", "avertissements") + ". ";
  switch (report.status) {
    case Playable:
      return out + "Les niveaux sont jouables.";
    case HasErrors:
      return out + "Le jeu ne peut pas jouer ces niveaux tels quels.";
    case NotALevelTree:
      break;
  }
  return out + "Ce dossier n'est pas une arborescence de niveaux.";
}

}  // namespace check
