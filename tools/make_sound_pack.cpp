// Builds the default level pack: synthesizes every sound of the slot plan into level 0's
// folder with the sound list, copies each level's map, and gives each later level a timer
// sized to its maze.
//
//   make_sound_pack --levels <folder of levelN/carte.txt> --out <pack folder> [--short-intro]
//
// The pack lands in <pack folder>/Niveau/, which is replaced as a whole. The same inputs
// always give the same bytes.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "audio/decode/sound_file.h"
#include "levels/level_paths.h"
#include "sound/slot_plan.h"
#include "tools/pack_levels.h"
#include "tools/pack_sounds.h"

namespace {

// ExitUsage is kept for a command line that parseOptions turns down; a failure after that ends as
// ExitFailed, with its reason already on stderr.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// An empty folder name means the option was not given; both folders are required.
struct Options {
  std::string levelsDir;
  std::string outDir;
  bool shortIntro = false;
};

// Reads the arguments left to right. An option given twice keeps its last value, and the word
// after "--levels" or "--out" is taken as the folder whatever it looks like.
bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--short-intro") {
      options.shortIntro = true;
    } else if ((arg == "--levels" || arg == "--out") && i + 1 < argc) {
      (arg == "--levels" ? options.levelsDir : options.outDir) = argv[++i];
    } else {
      // Reached by an unknown argument, and also by "--levels" or "--out" as the last word: with
      // no value after it, the i + 1 < argc test fails.
      return false;
    }
  }
  // Also refuses a folder given as an empty string.
  return !options.levelsDir.empty() && !options.outDir.empty();
}

// Words for a readLevel result other than LevelOk; run adds the level number and the map's path.
const char* levelError(int result) {
  switch (result) {
    case pack::LevelMapMissing:
      return "map cannot be read";
    case pack::LevelMapInvalid:
      return "map lacks a \"1\", a \"2\" or an \"@\"";
    case pack::LevelNoPath:
      return "a player has no way to the goal";
  }
  return "unknown problem";
}

// `flac` has to agree with the extension in `path`, so callers take both from the same slot,
// through slotFileName and slotIsFlac. Samples are stored on 16 bits in either format, at the
// sound's own rate.
bool writeSound(const std::string& path, const pack::PackSound& sound, bool flac) {
  const auto format = flac ? audio::SoundFileFormat::Flac16 : audio::SoundFileFormat::Wav16;
  if (audio::writeSoundFile(path, sound.samples, sound.rate, format) != 0) {
    std::fprintf(stderr, "make_sound_pack: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Binary mode keeps each line end a single "\n" on any platform.
bool writeList(const std::string& path, const std::string& list) {
  std::ofstream listFile(path, std::ios::binary);
  listFile << list;
  // One test covers the whole write: a stream that failed to open or to take the text is still in
  // a failed state after the flush.
  if (!listFile.flush()) {
    std::fprintf(stderr, "make_sound_pack: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Every sound of level 0 with the French voice and its sound list, then the English speech
// and the English list, which names the same files for every other slot.
bool writeLevelZero(const std::string& level0, int timerSeconds, bool shortIntro) {
  // Both lists are filled in slot order, one line per slot, so a name's place in the list is its
  // slot number. A slot skipped in either list would shift all the sounds after it.
  std::string list, englishList;
  speech::Speaker speaker(speech::FrenchVoice);
  if (speaker.status() != speech::Ok) {
    std::fprintf(stderr, "make_sound_pack: espeak-ng with the \"%s\" voice is not available\n",
                 speech::FrenchVoice);
    return false;
  }
  for (int slot = 0; slot < pack::PackSlotCount; ++slot) {
    pack::PackSound sound;
    // timerSeconds matters to the timer's slot alone, and shortIntro to the intro's.
    if (pack::slotSound(speaker, slot, timerSeconds, shortIntro, sound) != speech::Ok) {
      std::fprintf(stderr, "make_sound_pack: speech failed for slot %d\n", slot);
      return false;
    }
    const std::string name = pack::slotFileName(slot);
    if (!writeSound(level0 + "/" + name, sound, pack::slotIsFlac(slot))) return false;
    list += name + "\n";
  }
  // The same speaker changes voice only once all the French is spoken. Speech carries state from
  // one text to the next, so another order could change the bytes of the files.
  if (speaker.useVoice(speech::EnglishVoice) != speech::Ok) {
    std::fprintf(stderr, "make_sound_pack: espeak-ng with the \"%s\" voice is not available\n",
                 speech::EnglishVoice);
    return false;
  }
  for (int slot = 0; slot < pack::PackSlotCount; ++slot) {
    const std::string name = pack::slotFileName(slot, pack::Voice::English);
    // The name is listed before the unspoken slots are skipped: "balise.wav" stands in both lists
    // and is written once, by the first loop, while "intro.flac" becomes "intro.en.flac" here.
    englishList += name + "\n";
    if (!pack::slotIsSpoken(slot)) continue;
    pack::PackSound sound;
    if (pack::speechSound(speaker, slot, shortIntro, sound, pack::Voice::English) != speech::Ok) {
      std::fprintf(stderr, "make_sound_pack: English speech failed for slot %d\n", slot);
      return false;
    }
    // slotIsFlac looks at the French name, which serves here too: ".en" goes in before the
    // extension and leaves it as it was.
    if (!writeSound(level0 + "/" + name, sound, pack::slotIsFlac(slot))) return false;
  }
  // The lists come last, once the sounds they name are written.
  return writeList(level0 + "/" + pack::SoundListName, list) &&
         writeList(level0 + "/" + levels::languageSoundListName("en"), englishList);
}

int run(const Options& options) {
  const std::vector<int> levels = pack::findLevels(options.levelsDir);
  if (levels.empty()) {
    std::fprintf(stderr, "make_sound_pack: no level0/carte.txt under %s\n",
                 options.levelsDir.c_str());
    return ExitFailed;
  }
  std::vector<pack::LevelInfo> infos(levels.size());
  // Every map is read and measured before anything in the output folder is touched, so a level
  // that cannot be used leaves the previous pack in place.
  for (size_t i = 0; i < levels.size(); ++i) {
    const int result = pack::readLevel(options.levelsDir, levels[i], infos[i]);
    if (result != pack::LevelOk) {
      std::fprintf(stderr, "make_sound_pack: level %d: %s (%s)\n", levels[i], levelError(result),
                   infos[i].mapPath.c_str());
      return ExitFailed;
    }
  }

  std::error_code error;
  // Deletes all that Niveau holds, so that no level or sound of an earlier, larger pack stays
  // behind. On a first run there is nothing to remove, which is no error.
  std::filesystem::remove_all(options.outDir + "/Niveau", error);
  const std::string level0 = pack::packLevelFolder(options.outDir, 0);
  std::filesystem::create_directories(level0, error);
  if (error) {
    std::fprintf(stderr, "make_sound_pack: cannot create %s\n", level0.c_str());
    return ExitFailed;
  }

  // infos follows the order of findLevels, which starts at level 0, so infos[0] is level 0 and its
  // timer is the one the sound list names.
  if (!writeLevelZero(level0, infos[0].timerSeconds, options.shortIntro)) return ExitFailed;

  for (const pack::LevelInfo& info : infos) {
    const std::string folder = pack::packLevelFolder(options.outDir, info.level);
    // Does nothing for level 0, whose folder is already there. A failure here shows at the copy
    // below, which sets `error` afresh and cannot write into a folder that does not exist.
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy_file(info.mapPath, folder + "/" + pack::MapFileName,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
      std::fprintf(stderr, "make_sound_pack: cannot copy %s\n", info.mapPath.c_str());
      return ExitFailed;
    }
    // Level 0's timer is the one in the sound list; later levels replace it with their own.
    if (info.level > 0) {
      // The same file name as in level 0's folder, "minuterie.flac", but in the level's own
      // folder.
      const std::string timer = folder + "/" + pack::slotFileName(slots::TimerSound);
      if (!writeSound(timer, pack::timerSound(info.timerSeconds),
                      pack::slotIsFlac(slots::TimerSound))) {
        return ExitFailed;
      }
    }
    // Printed once the level's files are written, so the last line shown tells how far a failed
    // run got.
    std::printf("level %d: steps %d and %d, timer %d s\n", info.level, info.player1Steps,
                info.player2Steps, info.timerSeconds);
  }
  return ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: make_sound_pack --levels <folder> --out <folder> [--short-intro]\n");
    return ExitUsage;
  }
  return run(options);
}
