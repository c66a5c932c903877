// The game started from its command line: the options read, the level tree found by the
// command line, the working folder or the installed pack, the progress loaded; see dedale --help.
#include "game/start.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "game/endless_level.h"
#include "game/game.h"
#include "game/progress.h"
#include "game/start_options.h"
#include "game/state_folder.h"
#include "game/user_settings.h"
#include "game/volume_levels.h"
#include "i18n/translation.h"
#include "levels/level_paths.h"
#include "levels/level_tree.h"
#include "levels/ordinary_file.h"
#include "text/printable.h"

namespace {

// The folder's real path, or the path as given when it has none (it went away meanwhile).
std::string realFolder(const std::string& folder) {
  // With a null buffer realpath allocates its result with malloc, hence the copy into a string
  // before std::free. A null result means the path could not be resolved, and there is nothing to
  // free.
  char* real = realpath(folder.c_str(), nullptr);
  if (real == nullptr) return folder;
  std::string path = real;
  std::free(real);
  return path;
}

// The option's name as a settings file's line writes it, in the language of the texts.
std::string fileName(const cli::CommandLine& line, int id, i18n::Language language) {
  const cli::Option& option = line.declared(id);
  return language == i18n::Language::English && !option.alias.empty() ? option.alias : option.name;
}

// The settings file's line that gives `id` as it stands in `args`; 0 when it comes from the
// command line or nowhere.
int settingsLineOf(const cli::ParseResult& args, int id) {
  for (auto it = args.given.rbegin(); it != args.given.rend(); ++it) {
    if (it->id == id) return it->settingsLine;
  }
  return 0;
}

void leaveOut(cli::ParseResult& args, int id) {
  args.given.erase(std::remove_if(args.given.begin(), args.given.end(),
                                  [id](const cli::Given& g) { return g.id == id; }),
                   args.given.end());
}

// What the start reads: the options with the settings file under them, and the file itself for
// the lines it tells.
struct StartArguments {
  game::StartCommandLine start;
  game::UserSettings file;
  cli::ParseResult args;

  int id(game::StartOption option) const { return start.id(option); }
  i18n::Language language() const { return start.line.language(args); }
};

// "--continuer" and "--niveau" do not go together. From the command line and the file, the
// command line's wins; both from the file, the later line wins, as it does for one option
// given twice, and the earlier is told and left out.
void settleContinueAndLevel(StartArguments& in) {
  const int continueOption = in.id(game::StartOption::Continue);
  const int levelOption = in.id(game::StartOption::Level);
  if (!cli::wasGiven(in.args, continueOption) || !cli::wasGiven(in.args, levelOption)) return;
  const int continueLine = settingsLineOf(in.args, continueOption);
  const int levelLine = settingsLineOf(in.args, levelOption);
  if (continueLine == 0 && levelLine == 0) return;  // the command line's own error
  if (continueLine == 0 || levelLine == 0) {
    leaveOut(in.args, continueLine == 0 ? levelOption : continueOption);
    return;
  }
  const bool continueFirst = continueLine < levelLine;
  const int dropped = continueFirst ? continueOption : levelOption;
  const int kept = continueFirst ? levelOption : continueOption;
  // TRANSLATORS: an option of the settings file, another one, then the other's line.
  game::tellSettingsLine(in.file, std::min(continueLine, levelLine),
                         i18n::format(i18n::tr("%s ne va pas avec %s (ligne %d)"),
                                      fileName(in.start.line, dropped, in.language()).c_str(),
                                      fileName(in.start.line, kept, in.language()).c_str(),
                                      std::max(continueLine, levelLine)));
  leaveOut(in.args, dropped);
}

// The seeds a progress file keeps, on stderr, for a --continuer that cannot tell which to take.
void listSavedSeeds(const std::map<std::uint64_t, int>& saved) {
  if (saved.empty()) {
    std::fprintf(stderr, "%s\n", i18n::tr("Aucune graine enregistrée."));
    return;
  }
  std::fprintf(stderr, "%s\n",
               i18n::tr("Graines enregistrées, à donner à --aleatoire (niveau atteint) :"));
  for (const auto& [seed, level] : saved) {
    std::fprintf(
        stderr, "%s\n",
        i18n::format(i18n::tr("  %llu (niveau %d)"), static_cast<unsigned long long>(seed), level)
            .c_str());
  }
}

void tellSeed(std::uint64_t seed) {
  std::fprintf(
      stderr, "%s\n",
      i18n::format(i18n::tr("Graine : %llu"), static_cast<unsigned long long>(seed)).c_str());
}

// The level tree the options name, or the working folder's, or the installed pack.
void findLevels(game::StartChoices& choices, i18n::Language language) {
  game::GameOptions& options = choices.options;
  const levels::LevelTreeSearch search = levels::findLevelTree(
      choices.levelsFolder, levels::installedPackFolder(levels::runningProgramFolder()));
  options.levelRoot = search.root;
  // Any tree speaks the player's language when its level 0 holds that language's sound list.
  options.soundListPath = levels::soundListFor(search.root, i18n::languageCode(language));
  // The places looked at come from the command line: no byte of them may drive the terminal.
  if (!search.found) options.levelsNotFound = text::printable(levels::notFoundText(search));
}

// The progress and the kept volumes, both in the user's state folder.
void openStores(game::Game& game, const game::StartChoices& choices) {
  const game::StateFolder folder =
      game::userStateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  game.progress = game::ProgressStore(folder);
  // Each --niveaux folder keeps its own progress, under its real path, so that a tree reached
  // by one path or another is one tree, and one tree's levels never spoil another's.
  if (choices.levelsFolderGiven) game.progress.playTree(realFolder(choices.levelsFolder));
  game.volumeStore = game::VolumeStore(folder);
}

enum class LastRun {
  Continued,  // its seed and level are the options' now
  LeftOut,    // none kept: the settings file's line of the two is left out
  Refused,    // none kept, and the command line asks for it
};

// --continuer with --aleatoire and no seed: the run played last goes on. Without one, a
// command line's request fails (`status` set), with the seeds kept listed; a settings file's
// line of the two is told and left out, for a new run or the levels continued.
LastRun continueLastRun(game::Game& game, StartArguments& in, game::StartChoices& choices,
                        int& status) {
  const int continueOption = in.id(game::StartOption::Continue);
  const int endlessOption = in.id(game::StartOption::Endless);
  std::map<std::uint64_t, int> saved;
  if (game.progress.continueLastSeed(choices.options.runSeed, choices.options.firstLevel, saved)) {
    tellSeed(choices.options.runSeed);
    return LastRun::Continued;
  }
  if (settingsLineOf(in.args, continueOption) == 0 && settingsLineOf(in.args, endlessOption) == 0) {
    status = in.start.line.fail(
        i18n::tr("--continuer avec --aleatoire demande la GRAINE de la partie à reprendre"));
    listSavedSeeds(saved);
    return LastRun::Refused;
  }
  const int dropped = settingsLineOf(in.args, continueOption) != 0 ? continueOption : endlessOption;
  game::tellSettingsLine(in.file, settingsLineOf(in.args, dropped),
                         i18n::tr("aucune partie --aleatoire jouée à reprendre"));
  leaveOut(in.args, dropped);
  choices.continuing = dropped != continueOption;
  choices.options.endless = dropped != endlessOption;
  return LastRun::LeftOut;
}

// The level tree's highest level reached that has a map, told when it is not the one reached.
int continuedPackLevel(game::Game& game, const std::string& root) {
  const int saved = std::min(game.progress.continuePackLevel(), levels::HighestLevel);
  const auto hasMap = [&root](int level) {
    return levels::OrdinaryFile(levels::mapPath(level, root)).state() ==
           levels::FileState::Readable;
  };
  const int level = game::continueLevel(saved, hasMap);
  if (level < saved && hasMap(level)) {
    std::fprintf(stderr, "%s\n",
                 i18n::format(i18n::tr("Le niveau %d atteint n'a pas de carte dans ces niveaux : "
                                       "la partie reprend au niveau %d."),
                              saved, level)
                     .c_str());
  }
  return level;
}

// The first level and the run's seed, from the progress where --continuer asks for it; a run
// with no seed known gets one drawn. False when the game must end with `status`.
bool settleFirstLevel(game::Game& game, StartArguments& in, game::StartChoices& choices,
                      int& status) {
  game::GameOptions& options = choices.options;
  bool seedKnown = choices.seedGiven;
  if (choices.continuing && options.endless && !seedKnown) {
    const LastRun last = continueLastRun(game, in, choices, status);
    if (last == LastRun::Refused) return false;
    seedKnown = last == LastRun::Continued;
  }
  if (choices.continuing && options.endless && choices.seedGiven) {
    options.firstLevel = game.progress.continueSeedLevel(options.runSeed);
  } else if (choices.continuing && !options.endless) {
    options.firstLevel = continuedPackLevel(game, options.levelRoot);
  }
  if (options.endless && !seedKnown) {
    options.runSeed = game::drawRunSeed();
    tellSeed(options.runSeed);
  }
  // A seed continued from the progress was not given either: it is told again at the end.
  game.seedToTell = options.endless && !choices.seedGiven;
  return true;
}

// The volumes: what the command line gives wins over what the last game kept.
void settleVolumes(game::Game& game, const game::StartChoices& choices) {
  game::VolumeLevels volumes = choices.volumes;
  game::VolumeLevels kept;
  if (game.volumeStore.load(kept)) {
    if (!choices.volumeGiven) volumes.gameDb = kept.gameDb;
    if (!choices.timerVolumeGiven) volumes.timerDb = kept.timerDb;
    game.gameVolumeKept = !choices.volumeGiven;
    game.timerVolumeKept = !choices.timerVolumeGiven;
  }
  game.volumes = volumes;
  game.mix = game::mixOf(volumes, choices.options.mono);
}

int playAndSave(game::Game& game) {
  const int status = game::runGame(game);
  // What a locked state folder kept back is saved now, or told lost.
  game.progress.finish();
  game.volumeStore.finish();
  return status;
}

}  // namespace

int game::playFromCommandLine(int argc, char** argv, const TestSettings& settings) {
  StartArguments in{declareStartOptions(), {}, {}};
  const cli::ParseResult commandLine = in.start.line.parse(argc, argv);
  // The file's "langue = en" counts for every text, the file's own errors among them, when the
  // command line chooses no language; the file's values have passed their checks, and a bad
  // one is told and left out.
  in.file = readUserSettings();
  in.args = withUserSettings(in.start.line, in.file, commandLine);
  int status = 0;
  if (in.start.line.handleStandard(commandLine, in.language(), status)) return status;
  tellSettingsProblems(in.start.line, in.file);
  settleContinueAndLevel(in);

  StartChoices choices;
  const std::string problem = readStartOptions(in.start, in.args, choices);
  if (!problem.empty()) return in.start.line.fail(problem);
  findLevels(choices, in.language());

  auto game = std::make_unique<Game>();
  openStores(*game, choices);
  if (!settleFirstLevel(*game, in, choices, status)) return status;
  settleVolumes(*game, choices);
  game->options = choices.options;
  game->endless.timerSecondsOverride = settings.timerSeconds;
  game->trace = StepTrace(settings.traceFd);
  return playAndSave(*game);
}
