// The option table: each row's declaration beside the one function that checks and reads its
// value, used both for the command line and for the settings file's check.
#include "game/start_options.h"

#include <cstdint>
#include <limits>

#include "i18n/translation.h"
#include "levels/level_paths.h"

namespace game {

namespace {

// trLater gives a compile-time constant, so this stays the French source text whatever language is
// chosen at run time; the translation has to be looked up when the help is shown.
constexpr const char* Description = i18n::trLater(
    "Jeu de labyrinthe sonore pour la console, à un ou deux joueurs : trouvez\n"
    "l'arrivée à l'oreille avant la fin de la minuterie.");

// The text repeats by hand what code elsewhere decides, such as the 3 dB step, the state folder
// and the order in which level folders are tried. A change to one of these has to be carried here
// too.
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

// Reads a given option into `choices`; `value` is null for a flag, and for --aleatoire without
// its GRAINE. Returns why the value is refused, or "".
using ReadOption = std::string (*)(const std::string* value, StartChoices& choices);

// Dereferences the value without a null test, which holds because the row declares
// ValueKind::Required; the other readers of a required value rely on the same.
std::string readLevelsFolder(const std::string* folder, StartChoices& choices) {
  const std::string problem = cli::folderProblem(*folder);
  // TRANSLATORS: the option, then why its folder is refused.
  if (!problem.empty()) return i18n::format(i18n::tr("--niveaux : %s"), problem.c_str());
  // Both fields are set only after the check, so a refused folder leaves the choices as they were.
  choices.levelsFolderGiven = true;
  choices.levelsFolder = *folder;
  return "";
}

std::string readLevel(const std::string* text, StartChoices& choices) {
  unsigned long long level = 0;
  // The limit passed to the parser bounds the result, so the later cast to int loses nothing. The
  // message spells the range out as 0 to 9999 and has to follow HighestLevel if that changes.
  if (!cli::parseWholeNumber(*text, levels::HighestLevel, level)) {
    return i18n::format(i18n::tr("--niveau attend un numéro de niveau de 0 à 9999, pas %s"),
                        cli::shownValue(*text).c_str());
  }
  choices.options.firstLevel = static_cast<int>(level);
  choices.levelGiven = true;
  return "";
}

// Endless play is switched on before the seed is looked at, because the option is complete without
// one. A null value returns without touching seedGiven, which is what tells a missing seed from a
// given seed of 0.
std::string readEndless(const std::string* seedText, StartChoices& choices) {
  choices.options.endless = true;
  if (seedText == nullptr) return "";
  unsigned long long seed = 0;
  if (!cli::parseWholeNumber(*seedText, std::numeric_limits<std::uint64_t>::max(), seed)) {
    return i18n::format(
        i18n::tr("--aleatoire attend une graine de 0 à 18446744073709551615, pas %s"),
        cli::shownValue(*seedText).c_str());
  }
  choices.options.runSeed = seed;
  choices.seedGiven = true;
  return "";
}

// Read after --niveau, which it does not go with.
std::string readContinue(const std::string*, StartChoices& choices) {
  // This sees only what has been read so far, so the conflict is found only while ReadingOrder
  // keeps Level before Continue.
  if (choices.levelGiven) return i18n::tr("--continuer et --niveau ne vont pas ensemble");
  choices.continuing = true;
  return "";
}

// A level of decibels into `db`, with `given` set; `refusal` holds one %s, the value.
std::string readDecibels(const std::string& text, const char* refusal, int& db, bool& given) {
  // parseVolumeDb writes db only on success, so a refused value such as 7 or -31 leaves both db
  // and given unchanged. The refusal arrives already translated from the caller.
  if (!parseVolumeDb(text, db)) return i18n::format(refusal, cli::shownValue(text).c_str());
  given = true;
  return "";
}

std::string readVolume(const std::string* text, StartChoices& choices) {
  return readDecibels(*text, i18n::tr("--volume attend un nombre de dB de -30 à 6, pas %s"),
                      choices.volumes.gameDb, choices.volumeGiven);
}

std::string readTimerVolume(const std::string* text, StartChoices& choices) {
  return readDecibels(*text, i18n::tr("--volume-chrono attend un nombre de dB de -30 à 6, pas %s"),
                      choices.volumes.timerDb, choices.timerVolumeGiven);
}

// The check a settings file's line gets: the row's own reading, into choices thrown away.
template <ReadOption read>
std::string checkOnly(const std::string& value) {
  // A fresh StartChoices for each call means a line is judged alone: a clash between two options
  // cannot show here. The address passed on is never null, so readEndless goes on to parse the
  // seed when called this way.
  StartChoices scratch;
  return read(&value, scratch);
}

// A second name that takes the option back, such as --sans-parole against --parole, so that the
// command line can undo a settings file's line.
struct Negation {
  const char* name;
  const char* alias;
  const char* help;
};

// Either read or flag must be set. readStartOptions tests read first and, when it is null, writes
// through flag, so a row with neither would write through a null member pointer.
struct OptionRow {
  cli::Option option;
  ReadOption read;  // null for a flag of the game's options
  // The flag's option and the value it takes when the flag is given.
  bool GameOptions::*flag = nullptr;
  // False for options that turn something off: --sans-intro stores false in playIntro, while
  // --mono stores true in mono.
  bool flagGiven = true;
  Negation negation = {};  // a null name for none
};

// A flag (`alias` "" for none) that sets `flag` to `given`.
OptionRow flagRow(const char* name, const char* alias, const char* help, bool GameOptions::*flag,
                  bool given, Negation negation = {}) {
  // The first nullptr is the value check, absent because a flag takes no value; the second is
  // read, and sends readStartOptions to its flag branch.
  return {{name, cli::ValueKind::None, "", help, nullptr, alias}, nullptr, flag, given, negation};
}

// Rows must stand in the order of StartOption, since the table is indexed by the enum's value:
// Endless is 7 and --aleatoire is the eighth row. A new option needs its enumerator, its row at
// the same place and an entry in ReadingOrder.
const OptionRow Rows[StartOptionCount] = {
    {{"niveaux", cli::ValueKind::Required, i18n::trLater("DOSSIER"),
      i18n::trLater("joue les niveaux de DOSSIER/Niveau"), checkOnly<readLevelsFolder>, "levels"},
     readLevelsFolder},
    {{"niveau", cli::ValueKind::Required, "N",
      i18n::trLater("commence au niveau N (0 à 9999) ; un niveau perdu\nramène au niveau N"),
      checkOnly<readLevel>, "level"},
     readLevel},
    flagRow("sans-intro", "no-intro",
            i18n::trLater("ne joue pas l'introduction parlée (une touche\n"
                          "pendant l'introduction l'arrête aussi)"),
            &GameOptions::playIntro, false),
    flagRow("sans-chrono", "no-timer",
            i18n::trLater("pour apprendre : la minuterie ne sonne pas et ne\n"
                          "finit jamais le niveau ; les niveaux gagnés ne\n"
                          "comptent pas dans la progression"),
            &GameOptions::timed, false),
    flagRow("sans-plateau", "no-board",
            i18n::trLater("n'affiche pas le plateau après chaque déplacement ;\n"
                          "les lignes d'état et les sons restent (pour suivre\n"
                          "avec un lecteur d'écran)"),
            &GameOptions::printBoard, false),
    flagRow("parole", "speech",
            i18n::trLater("dit aussi les lignes d'état par speech-dispatcher\n"
                          "(niveau, gagné, perdu, pause, quitter, erreurs)"),
            &GameOptions::speech, true,
            {"sans-parole", "no-speech",
             i18n::trLater("ne dit pas les lignes d'état, même quand le fichier\n"
                           "de réglages dit « parole = oui »")}),
    flagRow("bavard", "verbose",
            i18n::trLater("affiche aussi chaque état que --parole dit (la pause,\n"
                          "la question avant de quitter et sa réponse...),\n"
                          "pour un lecteur d'écran"),
            &GameOptions::printSpoken, true),
    {{"aleatoire", cli::ValueKind::Optional, i18n::trLater("GRAINE"),
      i18n::trLater("joue des labyrinthes générés, sans fin, de plus en\n"
                    "plus grands ; la même GRAINE redonne les mêmes niveaux\n"
                    "(sans GRAINE, une graine est tirée et affichée)"),
      checkOnly<readEndless>, "random"},
     readEndless},
    {{"continuer", cli::ValueKind::None, "",
      i18n::trLater("reprend au plus haut niveau atteint ; avec --aleatoire\n"
                    "GRAINE, au plus haut niveau atteint avec cette graine ;\n"
                    "avec --aleatoire seul, la dernière graine jouée"),
      nullptr, "continue"},
     readContinue},
    {{"volume", cli::ValueKind::Required, "DB",
      i18n::trLater("volume du jeu en dB, de -30 à 6 (0 : les sons tels\nqu'ils sont)"),
      checkOnly<readVolume>},
     readVolume},
    {{"volume-chrono", cli::ValueKind::Required, "DB",
      i18n::trLater("volume de la minuterie en dB par rapport aux autres\nsons, de -30 à 6"),
      checkOnly<readTimerVolume>, "timer-volume"},
     readTimerVolume},
    flagRow("mono", "",
            i18n::trLater("les deux oreilles entendent le même son (jeu d'une\n"
                          "oreille) ; les côtés des murs restent distincts par\n"
                          "leur son"),
            &GameOptions::mono, true,
            {"sans-mono", "no-mono",
             i18n::trLater("chaque oreille entend son côté, même quand le\n"
                           "fichier de réglages dit « mono = oui »")}),
    flagRow("ecouter", "listen",
            i18n::trLater("fait entendre chaque son du jeu, l'un après l'autre,\n"
                          "avec son nom : flèche droite le suivant, flèche\n"
                          "gauche le précédent, Entrée de nouveau, Échap pour\n"
                          "finir"),
            &GameOptions::gallery, true),
};

// The order the options are read in, and so the order their problems are found in: the
// level's number before its folder, --continuer after --niveau.
constexpr StartOption ReadingOrder[StartOptionCount] = {
    StartOption::Level,   StartOption::LevelsFolder, StartOption::Endless, StartOption::Continue,
    StartOption::Volume,  StartOption::TimerVolume,  StartOption::NoIntro, StartOption::NoClock,
    StartOption::NoBoard, StartOption::Speech,       StartOption::Verbose, StartOption::Mono,
    StartOption::Gallery};

}  // namespace

// Goes through the table in help order and keeps the id each option gets, so that results can
// later be looked up by StartOption rather than by name.
StartCommandLine declareStartOptions() {
  StartCommandLine start{cli::CommandLine("dedale", "[OPTION]...", Description, Epilogue), {}};
  for (int row = 0; row < StartOptionCount; ++row) {
    const OptionRow& declared = Rows[row];
    start.ids[static_cast<size_t>(row)] = start.line.add(declared.option);
    if (declared.negation.name != nullptr) {
      start.line.addNegation(start.ids[static_cast<size_t>(row)], declared.negation.name,
                             declared.negation.alias, declared.negation.help);
    }
  }
  // Its id is not kept: the language option is no row of the table, and readStartOptions does not
  // handle it.
  start.line.addLanguage();
  return start;
}

// On a problem, choices already holds what the earlier options wrote, so it is complete only when
// the result is empty. Options not given leave whatever the caller put there.
std::string readStartOptions(const StartCommandLine& start, const cli::ParseResult& args,
                             StartChoices& choices) {
  for (StartOption option : ReadingOrder) {
    const int id = start.id(option);
    if (!cli::wasGiven(args, id)) continue;
    const OptionRow& row = Rows[static_cast<int>(option)];
    if (row.read == nullptr) {
      choices.options.*row.flag = row.flagGiven;
      continue;
    }
    // The reader runs once per option, however often the option was given. For --continuer the
    // value is unused, and for --aleatoire a null means no seed.
    const std::string problem = row.read(cli::lastValue(args, id), choices);
    if (!problem.empty()) return problem;
  }
  return "";
}

}  // namespace game
