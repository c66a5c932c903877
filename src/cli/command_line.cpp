// Parsing the command line with getopt_long, and the help, version and error texts.
#include "cli/command_line.h"

#include <getopt.h>
#include <limits.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "i18n/language.h"
#include "i18n/translation.h"
#include "text/printable.h"

namespace cli {

namespace {

constexpr int FirstLongCode = 256;  // getopt_long's codes of the long options start above any char
constexpr size_t HelpIndent = 2;
constexpr size_t HelpGap = 2;  // between the widest option and its help

// A flag takes its yes or no word only after '=': "--mono non" is the flag and an operand.
int hasArgFor(ValueKind kind) {
  return kind == ValueKind::Required ? required_argument : optional_argument;
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "--niveau N": a name of the option, then its value.
std::string optionLabel(const Option& option, const std::string& name) {
  std::string label = "--" + name;
  const std::string value = i18n::tr(option.valueName.c_str());
  if (option.value == ValueKind::Required) label += " " + value;
  if (option.value == ValueKind::Optional) label += " [" + value + "]";
  return label;
}

// "--niveau N, --level N": the names in the order shown, each with the value.
std::string namesLabel(const Option& option, bool aliasFirst) {
  if (option.alias.empty()) return optionLabel(option, option.name);
  const std::string name = optionLabel(option, option.name);
  const std::string alias = optionLabel(option, option.alias);
  return aliasFirst ? alias + ", " + name : name + ", " + alias;
}

// The lines of an option's help: its translated text cut at the line breaks; one line at
// least.
std::vector<std::string> helpLines(const Option& option) {
  std::vector<std::string> lines(1);
  for (const char* c = i18n::tr(option.help.c_str()); *c != '\0'; ++c) {
    if (*c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += *c;
    }
  }
  return lines;
}

std::string optionName(const Option& option) { return "--" + option.name; }

// Whether `given` ("--niv") is a start of "--" + `name` that getopt_long would take.
bool startsName(const std::string& given, const std::string& name) {
  return !name.empty() && given.size() > 2 && ("--" + name).compare(0, given.size(), given) == 0;
}

}  // namespace

std::string errorText(const ParseResult& result) {
  const std::string subject = shownValue(result.errorSubject);
  switch (result.error) {
    case ParseError::None:
      break;
    case ParseError::Unknown:
      return i18n::format(i18n::tr("option inconnue %s"), subject.c_str());
    case ParseError::Ambiguous:
      // TRANSLATORS: the second %s lists the options the start could be: "--niveau, --niveaux".
      return i18n::format(i18n::tr("option ambiguë %s (%s)"), subject.c_str(),
                          result.errorCandidates.c_str());
    case ParseError::MissingValue:
      return i18n::format(i18n::tr("l'option %s attend une valeur"), result.errorSubject.c_str());
    case ParseError::NoValueTaken:
      return i18n::format(i18n::tr("l'option %s ne prend pas de valeur"),
                          result.errorSubject.c_str());
    case ParseError::NotASwitch:
      // TRANSLATORS: "oui" and "non" stand for every yes and no word the program takes (yes,
      // no, true, false, 1, 0...): translate them as the language's own.
      return i18n::format(i18n::tr("l'option %s attend oui ou non, pas %s"),
                          result.errorSubject.c_str(), shownValue(result.errorValue).c_str());
  }
  return "";
}

void CommandLine::describeUnknown(const std::string& argument, ParseResult& result) const {
  // getopt_long takes any unique start of a name or an alias, and refuses a start shared by
  // several options.
  const std::string given = argument.substr(0, argument.find('='));
  std::string matches;
  int count = 0;
  for (const Option& option : options_) {
    const bool byName = startsName(given, option.name);
    if (!byName && !startsName(given, option.alias)) continue;
    matches +=
        (matches.empty() ? "" : ", ") + std::string("--") + (byName ? option.name : option.alias);
    ++count;
  }
  result.error = count > 1 ? ParseError::Ambiguous : ParseError::Unknown;
  result.errorSubject = given;
  if (count > 1) result.errorCandidates = matches;
}

std::string CommandLine::typedName(int id, const std::string& argument) const {
  const Option& option = options_[id];
  const std::string given = argument.substr(0, argument.find('='));
  if (!startsName(given, option.name) && startsName(given, option.alias)) {
    return "--" + option.alias;
  }
  return optionName(option);
}

CommandLine::CommandLine(std::string program, std::string usage, std::string description,
                         std::string epilogue)
    : program_(std::move(program)),
      usage_(std::move(usage)),
      description_(std::move(description)),
      epilogue_(std::move(epilogue)) {
  helpId_ = add({"help", ValueKind::None, "", i18n::trLater("affiche cette aide et s'arrête")});
  versionId_ =
      add({"version", ValueKind::None, "", i18n::trLater("affiche la version et s'arrête")});
}

int CommandLine::addLanguage() {
  // A settings file's "langue = de" is told and left out, as a bad value of any option.
  const auto check = [](const std::string& value) -> std::string {
    i18n::Language language = i18n::Language::French;
    return i18n::parseLanguageName(value, language) ? "" : i18n::tr("--langue attend fr ou en");
  };
  languageId_ = add({"langue", ValueKind::Required, "fr|en",
                     i18n::trLater("langue des textes : fr (français) ou en (anglais) ;\n"
                                   "sans elle, celle de la locale (LANG ...)"),
                     check, "language"});
  return languageId_;
}

int CommandLine::addNegation(int id, std::string name, std::string alias, std::string help) {
  Option negation{std::move(name), ValueKind::None, "", std::move(help), nullptr, std::move(alias)};
  negation.negates = id;
  return add(std::move(negation));
}

Given CommandLine::flagGiven(int id, bool on) const {
  Given given;
  const int negated = options_[static_cast<size_t>(id)].negates;
  given.id = negated >= 0 ? negated : id;
  given.off = negated >= 0 ? on : !on;
  return given;
}

int CommandLine::add(Option option) {
  options_.push_back(std::move(option));
  return static_cast<int>(options_.size()) - 1;
}

int CommandLine::find(const std::string& name) const {
  for (size_t i = 0; i < options_.size(); ++i) {
    const int id = static_cast<int>(i);
    const bool named =
        options_[i].name == name || (!options_[i].alias.empty() && options_[i].alias == name);
    if (named && id != helpId_ && id != versionId_) return id;
  }
  return -1;
}

ParseResult CommandLine::parse(int argc, char* const* argv) const {
  ParseResult result;
  std::vector<option> table;
  for (size_t i = 0; i < options_.size(); ++i) {
    // An alias gives the same code: getopt_long takes a start shared by both as one option.
    const int code = FirstLongCode + static_cast<int>(i);
    const bool standard = static_cast<int>(i) == helpId_ || static_cast<int>(i) == versionId_;
    const int hasArg = standard ? no_argument : hasArgFor(options_[i].value);
    table.push_back({options_[i].name.c_str(), hasArg, nullptr, code});
    if (!options_[i].alias.empty()) {
      table.push_back({options_[i].alias.c_str(), hasArg, nullptr, code});
    }
  }
  table.push_back({nullptr, 0, nullptr, 0});

  // ':' first: a missing value comes back as ':' and nothing is printed by getopt itself.
  // getopt_long permutes argv, so a copy is handed to it.
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  opterr = 0;
  optind = 0;  // 0 rather than 1 starts getopt afresh, for a second parse in one process
  for (;;) {
    const int code = getopt_long(argc, args.data(), ":h", table.data(), nullptr);
    if (code == -1) break;
    if (code == 'h') {
      result.help = true;
      continue;
    }
    if (code == ':') {
      const int id = optopt - FirstLongCode;
      const std::string typed = args[optind - 1];
      result.ok = false;
      result.error = ParseError::MissingValue;
      result.errorSubject =
          id >= 0 && id < static_cast<int>(options_.size()) ? typedName(id, typed) : typed;
      return result;
    }
    if (code == '?') {
      // An unknown or ambiguous long option, or an unknown short one, or a value given to an
      // option that takes none ("--sans-intro=1").
      const int id = optopt - FirstLongCode;
      result.ok = false;
      if (id >= 0 && id < static_cast<int>(options_.size())) {
        result.error = ParseError::NoValueTaken;
        result.errorSubject = typedName(id, args[optind - 1]);
      } else if (optopt != 0) {
        result.error = ParseError::Unknown;
        result.errorSubject = std::string("-") + static_cast<char>(optopt);
      } else {
        describeUnknown(args[optind - 1], result);
      }
      return result;
    }
    const int id = code - FirstLongCode;
    const Option& declared = options_[id];
    Given given;
    given.id = id;
    bool on = true;
    if (declared.value == ValueKind::None) {
      if (optarg != nullptr && !parseSwitch(optarg, on)) {
        result.ok = false;
        result.error = ParseError::NotASwitch;
        result.errorSubject = typedName(id, args[optind - 1]);
        result.errorValue = optarg;
        return result;
      }
      given = flagGiven(id, on);
    } else if (optarg != nullptr) {
      given.hasValue = true;
      given.value = optarg;
    } else if (declared.value == ValueKind::Optional && optind < argc && args[optind][0] != '-') {
      given.hasValue = true;
      given.value = args[optind++];
    }
    // "--aleatoire=non" turns it off; a number stays its value.
    if (declared.value == ValueKind::Optional && given.hasValue &&
        parseSwitch(given.value, on, false)) {
      given = flagGiven(id, on);
    }
    if (id == helpId_) result.help = true;
    if (id == versionId_) result.version = true;
    result.given.push_back(std::move(given));
  }
  for (int i = optind; i < argc; ++i) result.operands.emplace_back(args[i]);
  return result;
}

std::string CommandLine::helpText(i18n::Language shown) const {
  // TRANSLATORS: the program's name, then what follows it: "[OPTION]... [DOSSIER]".
  std::string text =
      i18n::format(i18n::tr("Utilisation : %s %s"), program_.c_str(), i18n::tr(usage_.c_str()));
  text += "\n";
  if (!description_.empty()) text += i18n::tr(description_.c_str()) + std::string("\n");
  text += "\n" + std::string(i18n::tr("Options :")) + "\n";
  // Both names on one line, so that none reads as an option of its own; the description in a
  // column beside them, or under them, in the same column, when they are wider than it. The
  // column is that of the widest single name, which the descriptions are written to fit
  // beside within 80 columns.
  std::vector<std::string> labels;
  size_t width = 0;
  for (size_t id = 0; id < options_.size(); ++id) {
    const Option& option = options_[id];
    // --langue is French-named in every program.
    const i18n::Language named =
        static_cast<int>(id) == languageId_ ? i18n::Language::French : namesLanguage_;
    labels.push_back(namesLabel(option, shown != named));
    width = std::max(width, optionLabel(option, option.name).size());
    if (!option.alias.empty()) width = std::max(width, optionLabel(option, option.alias).size());
  }
  const std::string column(HelpIndent + width + HelpGap, ' ');
  for (size_t id = 0; id < options_.size(); ++id) {
    const std::string& label = labels[id];
    std::string line = std::string(HelpIndent, ' ') + label;
    const std::vector<std::string> lines = helpLines(options_[id]);
    size_t first = 0;
    if (label.size() <= width) {
      if (!lines[0].empty()) line += std::string(width - label.size() + HelpGap, ' ') + lines[0];
      first = 1;
    }
    text += line + "\n";
    for (size_t i = first; i < lines.size(); ++i) {
      if (!lines[i].empty()) text += column + lines[i] + "\n";
    }
  }
  if (!epilogue_.empty()) text += "\n" + std::string(i18n::tr(epilogue_.c_str())) + "\n";
  return text;
}

std::string CommandLine::versionText() const { return program_ + " " + projectVersion() + "\n"; }

int CommandLine::fail(const std::string& message) const {
  // TRANSLATORS: the program's name, the error, the program's name again.
  const std::string line = i18n::format(i18n::tr("%s : %s ; voir %s --help"), program_.c_str(),
                                        message.c_str(), program_.c_str());
  std::fprintf(stderr, "%s\n", line.c_str());
  return BadUsage;
}

i18n::Language CommandLine::language(const ParseResult& result) const {
  const std::string* name = languageId_ >= 0 ? lastValue(result, languageId_) : nullptr;
  i18n::Language language = i18n::Language::French;
  if (name != nullptr && i18n::parseLanguageName(*name, language)) return language;
  return i18n::chooseLanguage(i18n::environmentVariables());
}

bool CommandLine::handleStandard(const ParseResult& result, int& exitStatus,
                                 size_t maxOperands) const {
  return handleStandard(result, language(result), exitStatus, maxOperands);
}

bool CommandLine::handleStandard(const ParseResult& result, i18n::Language language,
                                 int& exitStatus, size_t maxOperands) const {
  const std::string* languageName = languageId_ >= 0 ? lastValue(result, languageId_) : nullptr;
  i18n::Language parsed = i18n::Language::French;
  const bool languageKnown =
      languageName == nullptr || i18n::parseLanguageName(*languageName, parsed);
  i18n::useLanguage(language, i18n::runningProgramFolder());
  if (!languageKnown) {
    exitStatus = fail(i18n::tr("--langue attend fr ou en"));
    return true;
  }
  if (!result.ok) {
    exitStatus = fail(errorText(result));
    return true;
  }
  if (result.help || result.version) {
    const std::string text = result.help ? helpText(language) : versionText();
    std::fputs(text.c_str(), stdout);
    exitStatus = std::fflush(stdout) == 0 ? 0 : 1;
    return true;
  }
  if (result.operands.size() > maxOperands) {
    exitStatus = fail(i18n::format(i18n::tr("argument en trop %s"),
                                   shownValue(result.operands[maxOperands]).c_str()));
    return true;
  }
  return false;
}

const std::string* lastValue(const ParseResult& result, int id) {
  for (auto it = result.given.rbegin(); it != result.given.rend(); ++it) {
    if (it->id != id) continue;
    if (it->off) return nullptr;
    if (it->hasValue) return &it->value;
  }
  return nullptr;
}

bool wasGiven(const ParseResult& result, int id) {
  for (auto it = result.given.rbegin(); it != result.given.rend(); ++it) {
    if (it->id == id) return !it->off;
  }
  return false;
}

bool mentioned(const ParseResult& result, int id) {
  return std::any_of(result.given.begin(), result.given.end(),
                     [id](const Given& given) { return given.id == id; });
}

bool parseSwitch(const std::string& text, bool& on, bool digits) {
  static const struct {
    const char* word;
    bool on;
  } words[] = {{"oui", true},   {"non", false}, {"yes", true},    {"no", false}, {"vrai", true},
               {"faux", false}, {"true", true}, {"false", false}, {"1", true},   {"0", false}};
  std::string lower;
  for (char c : text) lower += lowered(c);
  for (const auto& w : words) {
    if (lower != w.word) continue;
    if (!digits && (lower == "1" || lower == "0")) return false;
    on = w.on;
    return true;
  }
  return false;
}

bool parseWholeNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
  if (text.empty()) return false;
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

std::string shownValue(const std::string& value) {
  if (value.size() <= MaxShownBytes) return text::quoted(value);
  size_t cut = ShownStartBytes;
  // Not inside a UTF-8 character: its continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  // TRANSLATORS: the start of a long value, then its size.
  return i18n::format(i18n::tr("%s (%zu octets)"), text::quoted(value.substr(0, cut) + "…").c_str(),
                      value.size());
}

std::string folderProblem(const std::string& folder) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (!std::filesystem::exists(status)) {
    // Only a folder that is not there "n'existe pas"; anything else in the way is said.
    if (error == std::errc::filename_too_long) {
      return i18n::format(i18n::tr("le chemin du dossier est trop long (%zu octets, %d au plus)"),
                          folder.size(), PATH_MAX);
    }
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory) {
      // TRANSLATORS: the folder, then the system's reason.
      return i18n::format(i18n::tr("le dossier %s est illisible (%s)"), shownValue(folder).c_str(),
                          error.message().c_str());
    }
    return i18n::format(i18n::tr("le dossier %s n'existe pas"), shownValue(folder).c_str());
  }
  if (!std::filesystem::is_directory(status)) {
    return i18n::format(i18n::tr("%s n'est pas un dossier"), shownValue(folder).c_str());
  }
  return "";
}

}  // namespace cli
