// The command line of the game and the authors' tools: options declared once, each with an
// alias in the other language, read with getopt_long, the help text, the version line, the
// one-line error of a bad option and the choice of the language the texts are shown in.
// A flag takes a yes or no word ("--mono=non"), so that it can undo what a settings file set.
#pragma once

#include <string>
#include <vector>

#include "i18n/language.h"

namespace cli {

constexpr int BadUsage = 2;  // exit status of an unknown option, a missing or a bad value

enum class ValueKind {
  None,      // --sans-intro, or --sans-intro=non to turn it off
  Required,  // --niveau N or --niveau=N
  // --aleatoire or --aleatoire GRAINE or --aleatoire=GRAINE: the next argument is the value
  // when it does not start with '-'.
  Optional,
};

struct Option {
  std::string name;  // long name without the dashes: "niveaux"
  ValueKind value = ValueKind::None;
  // In the help: "DOSSIER", marked with i18n::trLater when it has a translation.
  std::string valueName;
  // Marked with i18n::trLater and shown through i18n::tr; a line break starts an indented
  // line of the help.
  std::string help;
  // For an option with a value: why `value` is not one ("--niveau attend ..."), or "" when it
  // is. A settings file's line with a bad value is then told and ignored; the program runs the
  // same check on the command line's value. Null: any value is taken.
  std::string (*check)(const std::string& value) = nullptr;
  // The same option named in the other language ("levels" for "niveaux"); "" for none.
  std::string alias = "";
  // For a flag that turns another off ("sans-parole" for "parole"): that flag's id; -1 for
  // any other option.
  int negates = -1;
};

// One option as the command line gave it.
struct Given {
  int id = -1;  // as returned by CommandLine::add
  bool hasValue = false;
  std::string value;
  int settingsLine = 0;  // the settings file's line it came from; 0 for the command line
  // Turned off ("--mono=non", "--sans-parole", "mono = non"): undoes what came before it.
  bool off = false;
};

enum class ParseError { None, Unknown, Ambiguous, MissingValue, NoValueTaken, NotASwitch };

struct ParseResult {
  bool ok = true;
  ParseError error = ParseError::None;
  // What errorText() names: the argument, the option, and for an ambiguous start the options
  // it could be; for a flag's bad word, that word.
  std::string errorSubject, errorCandidates, errorValue;
  bool help = false;  // --help or -h was given
  bool version = false;
  std::vector<Given> given;           // in command-line order
  std::vector<std::string> operands;  // the arguments that are no options, in order
};

// The error of a failed parse in the language in use, without the program's name:
// "option inconnue « --x »".
std::string errorText(const ParseResult& result);

class CommandLine {
 public:
  // `usage` follows the program's name in the first help line: "[OPTION]... [DOSSIER]".
  // `description` comes before the options, `epilogue` after them (exit statuses ...). All
  // three are marked with i18n::trLater and shown translated.
  CommandLine(std::string program, std::string usage, std::string description,
              std::string epilogue);

  // Declares an option; returns its id. --help (-h) and --version are declared already.
  int add(Option option);
  // Declares --langue fr|en (--language), which handleStandard reads; returns its id.
  int addLanguage();
  // Declares a flag that turns the flag `id` off ("sans-parole", alias "no-speech"); returns
  // its id. The command line and the settings file give it as `id` turned off.
  int addNegation(int id, std::string name, std::string alias, std::string help);

  // Reads argv[1..argc-1]. No output: the caller prints the help, the version or the error.
  ParseResult parse(int argc, char* const* argv) const;

  // The id of the option named `name` or aliased so (without dashes, whole), or -1. --help and
  // --version are not found: they have no place in a settings file.
  int find(const std::string& name) const;
  const Option& declared(int id) const { return options_[static_cast<size_t>(id)]; }
  // The flag `id` given on or off, as the flag it stands for when `id` negates another.
  Given flagGiven(int id, bool on) const;

  // The help, one line per option with its name in `shown` first, then its alias; its
  // description beside the names, or under them when the names are too wide.
  std::string helpText(i18n::Language shown = i18n::Language::French) const;
  // The options' own names are in `language` (French unless said), their aliases in the other.
  void setNamesLanguage(i18n::Language language) { namesLanguage_ = language; }
  // "dedale 1.2.3\n".
  std::string versionText() const;
  // Prints "PROGRAM : message ; voir PROGRAM --help" on stderr and returns BadUsage.
  int fail(const std::string& message) const;

  // The language the texts are shown in: --langue when it was given and is right, else the
  // locale's.
  i18n::Language language(const ParseResult& result) const;

  // The usual start of a program: sets the language of the texts from the locale and
  // --langue, then prints the help or the version on stdout, or on stderr the error, a bad
  // language or the first argument past `maxOperands`. Returns true with `exitStatus` set
  // when the program should end there.
  bool handleStandard(const ParseResult& result, int& exitStatus, size_t maxOperands = 0) const;
  // The same with the language chosen by the caller (the command line's, else a settings
  // file's, else the locale's).
  bool handleStandard(const ParseResult& result, i18n::Language language, int& exitStatus,
                      size_t maxOperands = 0) const;

 private:
  std::string program_, usage_, description_, epilogue_;
  void describeUnknown(const std::string& argument, ParseResult& result) const;
  std::string typedName(int id, const std::string& argument) const;

  std::vector<Option> options_;
  int helpId_ = -1;
  int versionId_ = -1;
  int languageId_ = -1;
  i18n::Language namesLanguage_ = i18n::Language::French;
};

// The last value given for `id`, or nullptr when the option was not given with a value or was
// turned off after it.
const std::string* lastValue(const ParseResult& result, int id);
// Whether `id` was given and not turned off after.
bool wasGiven(const ParseResult& result, int id);
// Whether `id` was given at all, on or off.
bool mentioned(const ParseResult& result, int id);

// A yes or no word, in either language and any case: oui/non, yes/no, vrai/faux, true/false,
// and 1/0 unless `digits` is false (where a number means something else: a seed). False,
// leaving `on` alone, for any other text.
bool parseSwitch(const std::string& text, bool& on, bool digits = true);

// A whole decimal number from 0 to `max` and nothing else: no sign, no space, no suffix.
bool parseWholeNumber(const std::string& text, unsigned long long max, unsigned long long& value);

// Longest value a message shows whole; a longer one is shown by its start and its size, so
// that no argument, however long, floods the terminal or the screen reader.
constexpr size_t MaxShownBytes = 4096;
constexpr size_t ShownStartBytes = 64;

// « value », made printable; past MaxShownBytes, « its first ShownStartBytes… » (N octets).
std::string shownValue(const std::string& value);

// Why `folder` names no folder ("le dossier « x » n'existe pas"), or "" when it is one.
std::string folderProblem(const std::string& folder);

// The version of the project, as its build declares it: "1.2.3".
const char* projectVersion();

}  // namespace cli
