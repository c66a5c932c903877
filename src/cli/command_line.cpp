// Parsing the command line with getopt_long, and the help, version and error texts.
#include "cli/command_line.h"

#include <getopt.h>
#include <limits.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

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

std::string optionLabel(const Option& option) {
  std::string label = "--" + option.name;
  if (option.value == ValueKind::Required) label += " " + option.valueName;
  if (option.value == ValueKind::Optional) label += " [" + option.valueName + "]";
  return label;
}

std::string optionName(const Option& option) { return "--" + option.name; }

}  // namespace

std::string CommandLine::unknownOptionText(const std::string& argument) const {
  // getopt_long takes any unique start of a name; a start shared by several is refused too.
  const std::string given = argument.substr(0, argument.find('='));
  std::string matches;
  for (const Option& option : options_) {
    if (given.size() > 2 && optionName(option).compare(0, given.size(), given) == 0) {
      matches += (matches.empty() ? "" : ", ") + optionName(option);
    }
  }
  if (matches.find(',') != std::string::npos) {
    return "option ambiguë " + shownValue(given) + " (" + matches + ")";
  }
  return "option inconnue " + shownValue(given);
}

CommandLine::CommandLine(std::string program, std::string usage, std::string description,
                         std::string epilogue)
    : program_(std::move(program)),
      usage_(std::move(usage)),
      description_(std::move(description)),
      epilogue_(std::move(epilogue)) {
  helpId_ = add({"help", ValueKind::None, "", "affiche cette aide et s'arrête"});
  versionId_ = add({"version", ValueKind::None, "", "affiche la version et s'arrête"});
}

int CommandLine::add(Option option) {
  options_.push_back(std::move(option));
  return static_cast<int>(options_.size()) - 1;
}

int CommandLine::find(const std::string& name) const {
  for (size_t i = 0; i < options_.size(); ++i) {
    const int id = static_cast<int>(i);
    if (options_[i].name == name && id != helpId_ && id != versionId_) return id;
  }
  return -1;
}

ParseResult CommandLine::parse(int argc, char* const* argv) const {
  ParseResult result;
  std::vector<option> table;
  for (size_t i = 0; i < options_.size(); ++i) {
    table.push_back({options_[i].name.c_str(), hasArgFor(options_[i].value), nullptr,
                     FirstLongCode + static_cast<int>(i)});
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
      const std::string name = id >= 0 && id < static_cast<int>(options_.size())
                                   ? optionName(options_[id])
                                   : std::string(args[optind - 1]);
      result.ok = false;
      result.error = "l'option " + name + " attend une valeur";
      return result;
    }
    if (code == '?') {
      // An unknown or ambiguous long option, or an unknown short one, or a value given to an
      // option that takes none ("--sans-intro=1").
      const int id = optopt - FirstLongCode;
      result.ok = false;
      if (id >= 0 && id < static_cast<int>(options_.size())) {
        result.error = "l'option " + optionName(options_[id]) + " ne prend pas de valeur";
      } else if (optopt != 0) {
        result.error =
            "option inconnue " + text::quoted(std::string("-") + static_cast<char>(optopt));
      } else {
        result.error = unknownOptionText(args[optind - 1]);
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

std::string CommandLine::helpText() const {
  std::string text = "Utilisation : " + program_ + " " + usage_ + "\n";
  if (!description_.empty()) text += description_ + "\n";
  text += "\nOptions :\n";
  size_t width = 0;
  for (const Option& option : options_) width = std::max(width, optionLabel(option).size());
  const std::string continuation(HelpIndent + width + HelpGap, ' ');
  for (const Option& option : options_) {
    const std::string label = optionLabel(option);
    text += std::string(HelpIndent, ' ') + label + std::string(width - label.size() + HelpGap, ' ');
    for (char c : option.help) {
      text += c;
      if (c == '\n') text += continuation;
    }
    text += "\n";
  }
  if (!epilogue_.empty()) text += "\n" + epilogue_ + "\n";
  return text;
}

std::string CommandLine::versionText() const { return program_ + " " + projectVersion() + "\n"; }

int CommandLine::fail(const std::string& message) const {
  std::fprintf(stderr, "%s : %s ; voir %s --help\n", program_.c_str(), message.c_str(),
               program_.c_str());
  return BadUsage;
}

bool CommandLine::handleStandard(const ParseResult& result, int& exitStatus,
                                 size_t maxOperands) const {
  if (!result.ok) {
    exitStatus = fail(result.error);
    return true;
  }
  if (result.help || result.version) {
    const std::string text = result.help ? helpText() : versionText();
    std::fputs(text.c_str(), stdout);
    exitStatus = std::fflush(stdout) == 0 ? 0 : 1;
    return true;
  }
  if (result.operands.size() > maxOperands) {
    exitStatus = fail("argument en trop " + shownValue(result.operands[maxOperands]));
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
  return text::quoted(value.substr(0, cut) + "…") + " (" + std::to_string(value.size()) +
         " octets)";
}

std::string folderProblem(const std::string& folder) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (!std::filesystem::exists(status)) {
    // Only a folder that is not there "n'existe pas"; anything else in the way is said.
    if (error == std::errc::filename_too_long) {
      return "le chemin du dossier est trop long (" + std::to_string(folder.size()) + " octets, " +
             std::to_string(PATH_MAX) + " au plus)";
    }
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory) {
      return "le dossier " + shownValue(folder) + " est illisible (" + error.message() + ")";
    }
    return "le dossier " + shownValue(folder) + " n'existe pas";
  }
  if (!std::filesystem::is_directory(status)) {
    return shownValue(folder) + " n'est pas un dossier";
  }
  return "";
}

}  // namespace cli
