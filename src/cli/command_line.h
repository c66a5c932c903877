// The command line of the game and the authors' tools: options declared once, read with
// getopt_long, the French help text, the version line and the one-line error of a bad option.
#pragma once

#include <string>
#include <vector>

namespace cli {

constexpr int BadUsage = 2;  // exit status of an unknown option, a missing or a bad value

enum class ValueKind {
  None,      // --sans-intro
  Required,  // --niveau N or --niveau=N
  // --aleatoire or --aleatoire GRAINE or --aleatoire=GRAINE: the next argument is the value
  // when it does not start with '-'.
  Optional,
};

struct Option {
  std::string name;  // long name without the dashes: "niveaux"
  ValueKind value = ValueKind::None;
  std::string valueName;  // in the help: "DOSSIER"
  std::string help;       // French; a line break starts an indented line of the help
  // For an option with a value: why `value` is not one ("--niveau attend ..."), or "" when it
  // is. A settings file's line with a bad value is then told and ignored; the program runs the
  // same check on the command line's value. Null: any value is taken.
  std::string (*check)(const std::string& value) = nullptr;
};

// One option as the command line gave it.
struct Given {
  int id = -1;  // as returned by CommandLine::add
  bool hasValue = false;
  std::string value;
  int settingsLine = 0;  // the settings file's line it came from; 0 for the command line
};

struct ParseResult {
  bool ok = true;
  std::string error;  // French, without the program's name: "option inconnue « --x »"
  bool help = false;  // --help or -h was given
  bool version = false;
  std::vector<Given> given;           // in command-line order
  std::vector<std::string> operands;  // the arguments that are no options, in order
};

class CommandLine {
 public:
  // `usage` follows the program's name in the first help line: "[OPTION]... [DOSSIER]".
  // `description` comes before the options, `epilogue` after them (exit statuses ...).
  CommandLine(std::string program, std::string usage, std::string description,
              std::string epilogue);

  // Declares an option; returns its id. --help (-h) and --version are declared already.
  int add(Option option);

  // Reads argv[1..argc-1]. No output: the caller prints the help, the version or the error.
  ParseResult parse(int argc, char* const* argv) const;

  // The id of the option named `name` (without dashes, whole), or -1. --help and --version
  // are not found: they have no place in a settings file.
  int find(const std::string& name) const;
  const Option& declared(int id) const { return options_[static_cast<size_t>(id)]; }

  std::string helpText() const;
  // "dedale 1.2.3\n".
  std::string versionText() const;
  // Prints "PROGRAM : message ; voir PROGRAM --help" on stderr and returns BadUsage.
  int fail(const std::string& message) const;

  // The usual start of a program: prints the help or the version on stdout, or on stderr the
  // error or the first argument past `maxOperands`. Returns true with `exitStatus` set when
  // the program should end there.
  bool handleStandard(const ParseResult& result, int& exitStatus, size_t maxOperands = 0) const;

 private:
  std::string program_, usage_, description_, epilogue_;
  std::string unknownOptionText(const std::string& argument) const;

  std::vector<Option> options_;
  int helpId_ = -1;
  int versionId_ = -1;
};

// The last value given for `id`, or nullptr when the option was not given with a value.
const std::string* lastValue(const ParseResult& result, int id);
// Whether `id` was given at all.
bool wasGiven(const ParseResult& result, int id);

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
