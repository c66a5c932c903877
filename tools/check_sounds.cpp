// The sound list and the level folders' sounds, decoded as the game would decode them.
#include "tools/check_sounds.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "audio/decode/sound_file.h"
#include "levels/level_paths.h"
#include "levels/ordinary_file.h"
#include "sound/slot_plan.h"
#include "sound/sound_bank.h"
#include "sound/sound_list.h"
#include "tools/check_format.h"

namespace check {

namespace fs = std::filesystem;

namespace {

// The sounds are measured on a system with no device, as the game's layer would hold them.
constexpr int MeasureVoices = 1;
constexpr int MeasureRate = 22050;  // Hz

// Below this rate the game moves a sound's pitch 100 Hz a row: too little to hear.
constexpr int LowestPitchedRate = 15000;  // Hz

using levels::FileState;

// A played slot without a readable file ends up in silentSlots, which is an error. The other slots
// may stay empty, and then only lower the count of sounds found.
bool isPlayed(int slot) { return slot <= slots::LastPlayedSound && slot != slots::UnusedSound; }

// "3, 10 à 17, 40": slot numbers as ranges.
std::string slotRanges(const std::vector<int>& list) {
  std::string out;
  for (size_t i = 0; i < list.size();) {
    // Stretches j to the last number of the run that starts at i, so the list must be ascending
    // and without duplicates. {3, 10, 11, 12, 40} gives "3, 10 à 12, 40", while a run of two such
    // as {4, 5} is written "4, 5".
    size_t j = i;
    while (j + 1 < list.size() && list[j + 1] == list[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(list[i]);
    // TRANSLATORS: a range of sound numbers, "10 à 17".
    if (j > i)
      out += j == i + 1 ? ", " + std::to_string(list[j]) : i18n::format(i18n::tr(" à %d"), list[j]);
    i = j + 1;
  }
  return out;
}

// Each text is the end of a sentence whose start the caller writes: the sound's number and name,
// or "remplace le son N mais".
const char* decodeProblem(int result) {
  switch (result) {
    case audio::ErrFileNotFound:
      return i18n::tr("ne peut pas être ouvert");
    case audio::ErrFileFormat:
      return i18n::tr("n'est pas un son lisible");
    case audio::ErrFileTooLarge:
      return i18n::tr("est un son trop long");
    case audio::ErrNoMemory:
      return i18n::tr("ne tient pas en mémoire");
    default:
      return i18n::tr("ne peut pas être décodé");
  }
}

// Seconds of a sound file, NoTimer when it does not decode. The length the file gives is
// taken as it is, so that a long timer, which the game streams, is not decoded whole.
double soundSeconds(const std::string& path) {
  audio::SoundFileReader reader;
  // 441000 frames at 44100 Hz give 10 seconds. A negative frame count, or a rate that is not above
  // zero, falls through to the full decode below.
  if (reader.open(path) == audio::Ok && reader.frames() >= 0 && reader.sampleRate() > 0)
    return static_cast<double>(reader.frames()) / reader.sampleRate();
  audio::DecodedSound decoded;
  if (audio::decodeSoundFile(path, decoded) != audio::Ok || decoded.sampleRate <= 0) return NoTimer;
  return static_cast<double>(decoded.samples.size()) / decoded.sampleRate;
}

// A warning for a sound at a rate the pitch cues cannot use, the first time its file is seen.
void checkRate(const std::string& path, SoundMeter& meter, std::vector<Finding>& findings,
               int level, const std::string& file, int line, const std::string& what) {
  audio::SoundFileReader reader;
  if (reader.open(path) != audio::Ok) return;
  const int rate = reader.sampleRate();
  if (rate <= 0 || rate >= LowestPitchedRate || !meter.firstLowRate(path)) return;
  add(findings, Severity::Warning, level, file, line,
      // TRANSLATORS: what the sound is ("son 12, « pas.wav »"), then its rate in Hz.
      i18n::format(i18n::tr("%s à %d Hz : sous 15000 Hz, la hauteur change trop peu d'une "
                            "ligne à l'autre pour s'entendre"),
                   what.c_str(), rate));
}

}  // namespace

SoundMeter::SoundMeter() {
  // The loopback is set up only once the system exists. If either step fails, ready_ stays false
  // and measure() falls back to decoding alone.
  ready_ = system_.create() == audio::Ok &&
           system_.initLoopback(MeasureVoices, MeasureRate) == audio::Ok;
}

// Looks the file up by device and inode first, then creates or decodes it and remembers the answer
// as long as the meter lives. checkTree passes one meter to every check, so a file met again at a
// later level costs only a stat.
int SoundMeter::measure(const std::string& path, std::size_t& bytes) {
  struct stat info = {};
  const bool known = stat(path.c_str(), &info) == 0;
  // When stat fails this key is all zeros and stands for no file, so `known` guards both the
  // lookup and the store.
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
      // A sound just made: its handle is good for both calls.
      (void)sound.heldBytes(bytes);
      (void)sound.release();
    }
  } else {
    audio::DecodedSound decoded;
    result = audio::decodeSoundFile(path, decoded);
  }
  // Failures are remembered too, with 0 bytes, so a broken file reached by several paths is
  // decoded once but reported for each.
  if (known) files_[key] = {result, bytes};
  return result;
}

std::optional<SoundList> checkSoundList(const std::string& root, SoundMeter& meter,
                                        std::vector<Finding>& findings,
                                        const std::string& listName) {
  levels::OrdinaryFile listFile(levels::levelFolder(0, root) + "/" + listName);
  std::string text;
  const FileState state = listFile.state();
  if (state != FileState::Readable ||
      !listFile.readPrefix(sound::soundListReadBytes(slots::SoundBankCapacity), text)) {
    add(findings, Severity::Error, 0, listName, 0,
        // TRANSLATORS: %s says why the file is not read: "introuvable".
        i18n::format(i18n::tr("%s, le jeu s'arrête avant le premier niveau"),
                     unreadText(listFile).c_str()));
    return std::nullopt;
  }
  std::istringstream in(text);
  const sound::SoundListLines read = sound::readSoundList(in, slots::SoundBankCapacity);
  SoundList list;
  list.names = read.names;
  if (read.moreLines) {
    add(findings, Severity::Warning, 0, listName, slots::SoundBankCapacity + 1,
        i18n::tr("plus de 65 lignes, les suivantes ne sont pas lues"));
  }
  if (read.tooLongLine >= 0) {
    add(findings, Severity::Warning, 0, listName, read.tooLongLine + 1,
        i18n::format(i18n::tr("plus de %zu octets, le jeu ne lit ni ce nom ni la suite de la "
                              "liste"),
                     static_cast<size_t>(sound::SoundListLineByteLimit)));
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
    const std::string shown = quoted(name);
    levels::OrdinaryFile file(path);
    const FileState state = file.state();
    if (state != FileState::Readable) {
      // TRANSLATORS: a sound's number, its file name, then why the file is not read.
      add(findings, Severity::Error, 0, listName, slot + 1,
          i18n::format(i18n::tr("son %d, %s %s"), slot, shown.c_str(), unreadText(file).c_str()));
      if (isPlayed(slot)) silentSlots.push_back(slot);
      continue;
    }
    ++loaded;
    std::size_t bytes = 0;
    const int result = meter.measure(path, bytes);
    if (result != audio::Ok) {
      add(findings, Severity::Error, 0, listName, slot + 1,
          i18n::format(i18n::tr("son %d, %s %s"), slot, shown.c_str(), decodeProblem(result)));
      continue;
    }
    list.bytes[path] = bytes;
    // TRANSLATORS: a sound's number and its file name, as the rate warning starts.
    checkRate(path, meter, findings, 0, listName, slot + 1,
              i18n::format(i18n::tr("son %d, %s"), slot, shown.c_str()));
    if (slot == slots::TimerSound) list.timerSeconds = soundSeconds(path);
  }
  if (!silentSlots.empty()) {
    add(findings, Severity::Error, 0, listName, 0,
        silentSlots.size() > 1
            ? i18n::format(i18n::tr("sans fichier pour les sons %s, que le jeu joue"),
                           slotRanges(silentSlots).c_str())
            : i18n::format(i18n::tr("sans fichier pour le son %s, que le jeu joue"),
                           slotRanges(silentSlots).c_str()));
  }
  if (loaded < slots::MinimumSoundCount) {
    add(findings, Severity::Error, 0, listName, 0,
        i18n::format(i18n::trn("%d son trouvé, il en faut au moins 63",
                               "%d sons trouvés, il en faut au moins 63",
                               static_cast<unsigned long long>(loaded)),
                     loaded));
  }
  return list;
}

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
          // TRANSLATORS: %s says what is wrong with the file: "n'est pas un son lisible".
          i18n::format(i18n::tr("remplace le son %d mais %s"), slot, decodeProblem(result)));
      continue;
    }
    list.bytes[path] = bytes;
    checkRate(path, meter, findings, level, name, 0,
              i18n::format(i18n::tr("remplace le son %d"), slot));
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
          i18n::format(i18n::tr("est le son %d, qu'un niveau ne peut pas remplacer (sons 0 à 49 "
                                "seulement)"),
                       slot));
    } else if (slot < 0) {
      add(findings, Severity::Warning, level, file, 0,
          i18n::tr("ne remplace aucun son (nom absent de liste_son.txt)"));
    }
  }
  return timer;
}

}  // namespace check
