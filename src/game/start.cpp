// The game started from its command line: the options read, the level tree found by the
// command line, the working folder or the installed pack, the progress loaded; see dedale --help.
#include "game/start.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "cli/settings_file.h"
#include "game/endless_level.h"
#include "game/game.h"
#include "game/progress.h"
#include "game/user_settings.h"
#include "game/volume_levels.h"
#include "i18n/translation.h"
#include "levels/level_paths.h"
#include "levels/level_tree.h"
#include "levels/ordinary_file.h"
#include "text/printable.h"

namespace {

constexpr const char* Description = i18n::trLater(
    "Jeu de labyrinthe sonore pour la console, à un ou deux joueurs : trouvez\n"
    "l'arrivée à l'oreille avant la fin de la minuterie.");

constexpr const char* Epilogue = i18n::trLater(
    "Touches : flèches pour le joueur 1 ; h, b, v, n pour le joueur 2 ; Entrée ou\n"
    "Espace pour la pause ; Échap deux fois pour quitter.\n"
    "Où suis-je : i pour le joueur 1, r pour le joueur 2 ; murs autour : o pour le\n"
    "joueur 1, t pour le joueur 2. Volume du jeu : s moins fort, d plus fort (ou -\n"
    "et +) ; volume de la minuterie : x moins fort, c plus fort ; par pas de 3 dB,\n"
    "gardés pour la partie suivante dans $XDG_STATE_HOME/dedale.\n"
    "Toutes les touches, affichées et dites : ? ou F1 pendant le jeu.\n"
    "Niveaux : le dossier de --niveaux, sinon ./Niveau, sinon les niveaux installés.\n"
    "Réglages : une option longue par ligne, « nom = valeur » (oui ou non, yes ou\n"
    "no, 1 ou 0 pour une option sans valeur), dans\n"
    "$XDG_CONFIG_HOME/dedale/dedale.conf (par défaut ~/.config/dedale/dedale.conf) ;\n"
    "la ligne de commande l'emporte, et retire une option du fichier par --nom=non\n"
    "(--mono=non, --sans-intro=non).\n"
    "Progression : le plus haut niveau atteint, dans les niveaux, dans chaque dossier\n"
    "de --niveaux et dans chaque partie --aleatoire, est gardé dans\n"
    "$XDG_STATE_HOME/dedale (par défaut ~/.local/state/dedale).\n"
    "Statut de sortie : 0 fin normale, 2 options invalides, 255 erreur du système\n"
    "audio.");

// The folder's real path, or the path as given when it has none (it went away meanwhile).
std::string realFolder(const std::string& folder) {
  char* real = realpath(folder.c_str(), nullptr);
  if (real == nullptr) return folder;
  std::string path = real;
  std::free(real);
  return path;
}

std::string levelProblem(const std::string& text) {
  unsigned long long level = 0;
  if (cli::parseWholeNumber(text, levels::HighestLevel, level)) return "";
  return i18n::format(i18n::tr("--niveau attend un numéro de niveau de 0 à 9999, pas %s"),
                      cli::shownValue(text).c_str());
}

std::string levelsFolderProblem(const std::string& folder) {
  const std::string problem = cli::folderProblem(folder);
  // TRANSLATORS: the option, then why its folder is refused.
  return problem.empty() ? "" : i18n::format(i18n::tr("--niveaux : %s"), problem.c_str());
}

std::string seedProblem(const std::string& text) {
  unsigned long long seed = 0;
  if (cli::parseWholeNumber(text, std::numeric_limits<std::uint64_t>::max(), seed)) return "";
  return i18n::format(i18n::tr("--aleatoire attend une graine de 0 à 18446744073709551615, pas %s"),
                      cli::shownValue(text).c_str());
}

std::string volumeProblem(const std::string& text) {
  int db = 0;
  if (game::parseVolumeDb(text, db)) return "";
  return i18n::format(i18n::tr("--volume attend un nombre de dB de -30 à 6, pas %s"),
                      cli::shownValue(text).c_str());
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

// "--continuer" and "--niveau" do not go together. From the command line and the file, the
// command line's wins; both from the file, the later line wins, as it does for one option
// given twice, and the earlier is told and left out.
void settleContinueAndLevel(const cli::CommandLine& line, const game::UserSettings& file,
                            cli::ParseResult& args, int continueOption, int levelOption) {
  if (!cli::wasGiven(args, continueOption) || !cli::wasGiven(args, levelOption)) return;
  const int continueLine = settingsLineOf(args, continueOption);
  const int levelLine = settingsLineOf(args, levelOption);
  if (continueLine == 0 && levelLine == 0) return;  // the command line's own error
  if (continueLine == 0 || levelLine == 0) {
    leaveOut(args, continueLine == 0 ? levelOption : continueOption);
    return;
  }
  const bool continueFirst = continueLine < levelLine;
  const int dropped = continueFirst ? continueOption : levelOption;
  const int kept = continueFirst ? levelOption : continueOption;
  // TRANSLATORS: an option of the settings file, another one, then the other's line.
  game::tellSettingsLine(file, std::min(continueLine, levelLine),
                         i18n::format(i18n::tr("%s ne va pas avec %s (ligne %d)"),
                                      fileName(line, dropped, line.language(args)).c_str(),
                                      fileName(line, kept, line.language(args)).c_str(),
                                      std::max(continueLine, levelLine)));
  leaveOut(args, dropped);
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

std::string timerVolumeProblem(const std::string& text) {
  int db = 0;
  if (game::parseVolumeDb(text, db)) return "";
  return i18n::format(i18n::tr("--volume-chrono attend un nombre de dB de -30 à 6, pas %s"),
                      cli::shownValue(text).c_str());
}

}  // namespace

int game::playFromCommandLine(int argc, char** argv, const TestSettings& settings) {
  cli::CommandLine line("dedale", "[OPTION]...", Description, Epilogue);
  const int levelsOption = line.add({"niveaux", cli::ValueKind::Required, i18n::trLater("DOSSIER"),
                                     i18n::trLater("joue les niveaux de DOSSIER/Niveau"),
                                     levelsFolderProblem, "levels"});
  const int levelOption = line.add(
      {"niveau", cli::ValueKind::Required, "N",
       i18n::trLater("commence au niveau N (0 à 9999) ; un niveau perdu\nramène au niveau N"),
       levelProblem, "level"});
  const int noIntroOption = line.add(
      {"sans-intro", cli::ValueKind::None, "",
       i18n::trLater(
           "ne joue pas l'introduction parlée (une touche\npendant l'introduction l'arrête aussi)"),
       nullptr, "no-intro"});
  const int noClockOption =
      line.add({"sans-chrono", cli::ValueKind::None, "",
                i18n::trLater("pour apprendre : la minuterie ne sonne pas et ne\n"
                              "finit jamais le niveau ; les niveaux gagnés ne\n"
                              "comptent pas dans la progression"),
                nullptr, "no-timer"});
  const int noBoardOption =
      line.add({"sans-plateau", cli::ValueKind::None, "",
                i18n::trLater("n'affiche pas le plateau après chaque déplacement ;\n"
                              "les lignes d'état et les sons restent (pour suivre\n"
                              "avec un lecteur d'écran)"),
                nullptr, "no-board"});
  const int speechOption =
      line.add({"parole", cli::ValueKind::None, "",
                i18n::trLater("dit aussi les lignes d'état par speech-dispatcher\n"
                              "(niveau, gagné, perdu, pause, quitter, erreurs)"),
                nullptr, "speech"});
  line.addNegation(speechOption, "sans-parole", "no-speech",
                   i18n::trLater("ne dit pas les lignes d'état, même quand le fichier\n"
                                 "de réglages dit « parole = oui »"));
  const int verboseOption =
      line.add({"bavard", cli::ValueKind::None, "",
                i18n::trLater("affiche aussi chaque état que --parole dit (la pause,\n"
                              "la question avant de quitter et sa réponse...),\n"
                              "pour un lecteur d'écran"),
                nullptr, "verbose"});
  const int endlessOption =
      line.add({"aleatoire", cli::ValueKind::Optional, i18n::trLater("GRAINE"),
                i18n::trLater("joue des labyrinthes générés, sans fin, de plus en\n"
                              "plus grands ; la même GRAINE redonne les mêmes niveaux\n"
                              "(sans GRAINE, une graine est tirée et affichée)"),
                seedProblem, "random"});
  const int continueOption =
      line.add({"continuer", cli::ValueKind::None, "",
                i18n::trLater("reprend au plus haut niveau atteint ; avec --aleatoire\n"
                              "GRAINE, au plus haut niveau atteint avec cette graine ;\n"
                              "avec --aleatoire seul, la dernière graine jouée"),
                nullptr, "continue"});

  const int volumeOption =
      line.add({"volume", cli::ValueKind::Required, "DB",
                i18n::trLater("volume du jeu en dB, de -30 à 6 (0 : les sons tels\nqu'ils sont)"),
                volumeProblem});
  const int timerVolumeOption = line.add(
      {"volume-chrono", cli::ValueKind::Required, "DB",
       i18n::trLater("volume de la minuterie en dB par rapport aux autres\nsons, de -30 à 6"),
       timerVolumeProblem, "timer-volume"});
  const int monoOption =
      line.add({"mono", cli::ValueKind::None, "",
                i18n::trLater("les deux oreilles entendent le même son (jeu d'une\n"
                              "oreille) ; les côtés des murs restent distincts par\n"
                              "leur son")});
  line.addNegation(monoOption, "sans-mono", "no-mono",
                   i18n::trLater("chaque oreille entend son côté, même quand le\n"
                                 "fichier de réglages dit « mono = oui »"));
  const int galleryOption =
      line.add({"ecouter", cli::ValueKind::None, "",
                i18n::trLater("fait entendre chaque son du jeu, l'un après l'autre,\n"
                              "avec son nom : flèche droite le suivant, flèche\n"
                              "gauche le précédent, Entrée de nouveau, Échap pour\n"
                              "finir"),
                nullptr, "listen"});
  line.addLanguage();

  const cli::ParseResult commandLine = line.parse(argc, argv);
  // The file's "langue = en" counts for every text, the file's own errors among them, when the
  // command line chooses no language; the file's values have passed their checks, and a bad
  // one is told and left out.
  const game::UserSettings file = game::readUserSettings();
  cli::ParseResult args = game::withUserSettings(line, file, commandLine);
  int exitStatus = 0;
  if (line.handleStandard(commandLine, line.language(args), exitStatus)) return exitStatus;
  game::tellSettingsProblems(line, file);
  settleContinueAndLevel(line, file, args, continueOption, levelOption);

  game::GameOptions options;
  if (const std::string* text = cli::lastValue(args, levelOption)) {
    const std::string problem = levelProblem(*text);
    if (!problem.empty()) return line.fail(problem);
    unsigned long long level = 0;
    cli::parseWholeNumber(*text, levels::HighestLevel, level);
    options.firstLevel = static_cast<int>(level);
  }
  const std::string* folder = cli::lastValue(args, levelsOption);
  if (folder != nullptr) {
    const std::string problem = levelsFolderProblem(*folder);
    if (!problem.empty()) return line.fail(problem);
  }
  options.endless = cli::wasGiven(args, endlessOption);
  const std::string* seedText = cli::lastValue(args, endlessOption);
  unsigned long long seed = 0;
  if (seedText != nullptr) {
    const std::string problem = seedProblem(*seedText);
    if (!problem.empty()) return line.fail(problem);
    cli::parseWholeNumber(*seedText, std::numeric_limits<std::uint64_t>::max(), seed);
  }
  options.runSeed = seed;
  bool continuing = cli::wasGiven(args, continueOption);
  if (continuing && cli::wasGiven(args, levelOption)) {
    return line.fail(i18n::tr("--continuer et --niveau ne vont pas ensemble"));
  }
  game::VolumeLevels volumes;
  const bool volumeGiven = cli::wasGiven(args, volumeOption);
  const bool timerVolumeGiven = cli::wasGiven(args, timerVolumeOption);
  if (const std::string* text = cli::lastValue(args, volumeOption)) {
    const std::string problem = volumeProblem(*text);
    if (!problem.empty()) return line.fail(problem);
    game::parseVolumeDb(*text, volumes.gameDb);
  }
  if (const std::string* text = cli::lastValue(args, timerVolumeOption)) {
    const std::string problem = timerVolumeProblem(*text);
    if (!problem.empty()) return line.fail(problem);
    game::parseVolumeDb(*text, volumes.timerDb);
  }
  options.mono = cli::wasGiven(args, monoOption);
  options.gallery = cli::wasGiven(args, galleryOption);
  options.playIntro = !cli::wasGiven(args, noIntroOption);
  options.printBoard = !cli::wasGiven(args, noBoardOption);
  options.timed = !cli::wasGiven(args, noClockOption);
  options.speech = cli::wasGiven(args, speechOption);
  options.printSpoken = cli::wasGiven(args, verboseOption);

  const levels::LevelTreeSearch search =
      levels::findLevelTree(folder != nullptr ? *folder : "",
                            levels::installedPackFolder(levels::runningProgramFolder()));
  options.levelRoot = search.root;
  // Any tree speaks the player's language when its level 0 holds that language's sound list.
  options.soundListPath =
      levels::soundListFor(search.root, i18n::languageCode(line.language(args)));
  // The places looked at come from the command line: no byte of them may drive the terminal.
  if (!search.found) options.levelsNotFound = text::printable(levels::notFoundText(search));

  auto game = std::make_unique<game::Game>();
  const char* home = std::getenv("HOME");
  const std::string stateFolder = game::progressFolder(std::getenv("XDG_STATE_HOME"), home);
  game->progress = game::ProgressStore(stateFolder, home != nullptr ? home : "");
  // Each --niveaux folder keeps its own progress, under its real path, so that a tree reached
  // by one path or another is one tree, and one tree's levels never spoil another's.
  if (folder != nullptr) game->progress.playTree(realFolder(*folder));
  bool seedKnown = seedText != nullptr;
  if (continuing && options.endless && !seedKnown) {
    // Without a seed, the run played last goes on.
    std::map<std::uint64_t, int> saved;
    if (game->progress.continueLastSeed(options.runSeed, options.firstLevel, saved)) {
      seedKnown = true;
      std::fprintf(
          stderr, "%s\n",
          i18n::format(i18n::tr("Graine : %llu"), static_cast<unsigned long long>(options.runSeed))
              .c_str());
    } else if (settingsLineOf(args, continueOption) == 0 &&
               settingsLineOf(args, endlessOption) == 0) {
      const int status = line.fail(
          i18n::tr("--continuer avec --aleatoire demande la GRAINE de la partie à reprendre"));
      listSavedSeeds(saved);
      return status;
    } else {
      // The file's line of the two is left out: a new run, or the levels continued.
      const int dropped =
          settingsLineOf(args, continueOption) != 0 ? continueOption : endlessOption;
      game::tellSettingsLine(file, settingsLineOf(args, dropped),
                             i18n::tr("aucune partie --aleatoire jouée à reprendre"));
      leaveOut(args, dropped);
      continuing = dropped != continueOption;
      options.endless = dropped != endlessOption;
    }
  }
  if (continuing && options.endless && seedText != nullptr) {
    options.firstLevel = game->progress.continueSeedLevel(options.runSeed);
  } else if (continuing && !options.endless) {
    const int saved = std::min(game->progress.continuePackLevel(), levels::HighestLevel);
    const std::string root = options.levelRoot;
    const auto hasMap = [&root](int level) {
      return levels::OrdinaryFile(levels::mapPath(level, root)).state() ==
             levels::FileState::Readable;
    };
    options.firstLevel = game::continueLevel(saved, hasMap);
    if (options.firstLevel < saved && hasMap(options.firstLevel)) {
      std::fprintf(stderr, "%s\n",
                   i18n::format(i18n::tr("Le niveau %d atteint n'a pas de carte dans ces niveaux : "
                                         "la partie reprend au niveau %d."),
                                saved, options.firstLevel)
                       .c_str());
    }
  }
  if (options.endless && !seedKnown) {
    options.runSeed = game::drawRunSeed();
    std::fprintf(
        stderr, "%s\n",
        i18n::format(i18n::tr("Graine : %llu"), static_cast<unsigned long long>(options.runSeed))
            .c_str());
  }
  game->volumeStore = game::VolumeStore(game::stateFolderBase(stateFolder, home), stateFolder);
  // What the command line gives wins over what the last game kept.
  game::VolumeLevels kept;
  if (game->volumeStore.load(kept)) {
    if (!volumeGiven) volumes.gameDb = kept.gameDb;
    if (!timerVolumeGiven) volumes.timerDb = kept.timerDb;
    game->gameVolumeKept = !volumeGiven;
    game->timerVolumeKept = !timerVolumeGiven;
  }
  game->seedDrawn = options.endless && seedText == nullptr;
  game->volumes = volumes;
  game->mix = game::mixOf(volumes, options.mono);
  game->options = options;
  game->endless.timerSecondsOverride = settings.timerSeconds;
  game->trace = game::StepTrace(settings.traceFd);
  const int status = game::runGame(*game);
  // What a locked state folder kept back is saved now, or told lost.
  game->progress.finish();
  game->volumeStore.finish();
  return status;
}
