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

int hasArgFor(ValueKind kind) {
  switch (kind) {
    case ValueKind::Required:
      return required_argument;
    case ValueKind::Optional:
      return optional_argument;
    case ValueKind::None:
      break;
  }
  return no_argument;
}

// "--niveau N": a name of the option, then its value.
std::string optionLabel(const Option& option, const std::string& name) {
  std::string label = "--" + name;
  const std::string value = i18n::tr(option.valueName.c_str());
  if (option.value == ValueKind::Required) label += " " + value;
  if (option.value == ValueKind::Optional) label += " [" + value + "]";
  return label;
}

// The lines of an option's help: its translated text cut at the line breaks.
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
    table.push_back({options_[i].name.c_str(), hasArgFor(options_[i].value), nullptr, code});
    if (!options_[i].alias.empty()) {
      table.push_back({options_[i].alias.c_str(), hasArgFor(options_[i].value), nullptr, code});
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
    Given given;
    given.id = code - FirstLongCode;
    const Option& declared = options_[given.id];
    if (optarg != nullptr) {
      given.hasValue = true;
      given.value = optarg;
    } else if (declared.value == ValueKind::Optional && optind < argc && args[optind][0] != '-') {
      given.hasValue = true;
      given.value = args[optind++];
    }
    if (given.id == helpId_) result.help = true;
    if (given.id == versionId_) result.version = true;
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
  // The alias stands under the name, in the column of the names, beside the help's second
  // line: the help stays as narrow as without it.
  size_t width = 0;
  for (const Option& option : options_) {
    width = std::max(width, optionLabel(option, option.name).size());
    if (!option.alias.empty()) width = std::max(width, optionLabel(option, option.alias).size());
  }
  for (size_t id = 0; id < options_.size(); ++id) {
    const Option& option = options_[id];
    std::vector<std::string> labels = {optionLabel(option, option.name)};
    if (!option.alias.empty()) {
      labels.push_back(optionLabel(option, option.alias));
      // --langue is French-named in every program.
      const i18n::Language named =
          static_cast<int>(id) == languageId_ ? i18n::Language::French : namesLanguage_;
      if (shown != named) std::swap(labels[0], labels[1]);
    }
    std::vector<std::string> lines = helpLines(option);
    lines.resize(std::max(lines.size(), labels.size()));
    labels.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = std::string(HelpIndent, ' ') + labels[i];
      if (!lines[i].empty())
        line += std::string(width - labels[i].size() + HelpGap, ' ') + lines[i];
      text += line + "\n";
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
  const std::string* languageName = languageId_ >= 0 ? lastValue(result, languageId_) : nullptr;
  i18n::Language parsed = i18n::Language::French;
  const bool languageKnown =
      languageName == nullptr || i18n::parseLanguageName(*languageName, parsed);
  i18n::useLanguage(language(result), i18n::runningProgramFolder());
  if (!languageKnown) {
    exitStatus = fail(i18n::tr("--langue attend fr ou en"));
    return true;
  }
  if (!result.ok) {
    exitStatus = fail(errorText(result));
    return true;
  }
  if (result.help || result.version) {
    const std::string text = result.help ? helpText(language(result)) : versionText();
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
    if (it->id == id && it->hasValue) return &it->value;
  }
  return nullptr;
}

bool wasGiven(const ParseResult& result, int id) {
  return std::any_of(result.given.begin(), result.given.end(),
                     [id](const Given& given) { return given.id == id; });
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
