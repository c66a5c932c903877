/*
 * Turns the text of a settings file into the same Given entries that parsing a command line
 * yields, so later code can treat both alike. readSettings bounds the text, splits it into lines
 * and has readLine turn each into an entry, nothing or a problem; a bad line never stops the ones
 * after it. withSettings then joins the entries to a parsed command line, and givenBySettings
 * tells the two sources apart by settingsLine, which is 0 only for the command line.
 */
#include "cli/settings_file.h"

#include <cstring>

#include "cli/base_folder.h"
#include "i18n/translation.h"
#include "text/printable.h"

namespace cli {

namespace {

constexpr const char* DefaultConfigFolder = "/.config";
constexpr const char* Blanks = " \t";
// What an editor may put before the first line of a UTF-8 file.
constexpr const char* ByteOrderMark = "\xEF\xBB\xBF";

// Inner blanks stay: "  a b " has first 2 and last 4, so the 3 characters "a b" are kept.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(Blanks);
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(Blanks);
  return text.substr(first, last - first + 1);
}

// The option a line gives, or the problem with it ("" for a line that gives nothing).
std::string readLine(const CommandLine& commandLine, const std::string& line, Given& given) {
  // Measured before trimming, so blanks count and even an overlong '#' line is reported.
  if (line.size() > MaxSettingsLineBytes) {
    return i18n::format(i18n::tr("ligne trop longue (plus de %zu octets)"),
                        static_cast<size_t>(MaxSettingsLineBytes));
  }
  const std::string text = trimmed(line);
  if (text.empty() || text[0] == '#') return "";
  // Only the first '=' splits the line, so a value may itself hold one: "x = a=b" gives "a=b".
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    return i18n::format(i18n::tr("%s n'est pas de la forme nom = valeur"),
                        text::quoted(text).c_str());
  }
  const std::string name = trimmed(text.substr(0, equals));
  const std::string value = trimmed(text.substr(equals + 1));
  given.id = commandLine.find(name);
  if (given.id < 0) return i18n::format(i18n::tr("option inconnue %s"), text::quoted(name).c_str());
  const Option& option = commandLine.declared(given.id);
  bool on = true;
  switch (option.value) {
    case ValueKind::None:
      if (parseSwitch(value, on)) {
        // Replaces the whole entry, since a negating flag comes back under another id.
        given = commandLine.flagGiven(given.id, on);
        return "";
      }
      // TRANSLATORS: "oui" and "non" stand for every yes and no word the file takes (yes, no,
      // true, false, 1, 0...): translate them as the language's own.
      return i18n::format(i18n::tr("%s attend oui ou non, pas %s"), name.c_str(),
                          text::quoted(value).c_str());
    case ValueKind::Optional:
      // A number is the value: "aleatoire = 1" is seed 1.
      if (value.empty() || parseSwitch(value, on, false)) {
        // With an empty value `on` is still true, so "nom =" gives the option without a value.
        given = commandLine.flagGiven(given.id, on);
        return "";
      }
      break;
    case ValueKind::Required:
      if (value.empty()) return i18n::format(i18n::tr("%s attend une valeur"), name.c_str());
      break;
  }
  if (option.check != nullptr) {
    const std::string problem = option.check(value);
    if (!problem.empty()) return problem;
  }
  given.hasValue = true;
  given.value = value;
  return "";
}

}  // namespace

std::string settingsFolder(const char* xdgConfigHome, const char* home) {
  return gameFolder(xdgConfigHome, home, DefaultConfigFolder);
}

Settings readSettings(const CommandLine& commandLine, const std::string& whole) {
  Settings settings;
  std::string text = whole;
  if (text.size() > MaxSettingsBytes) {
    // Searches back from the last byte allowed, so a line whose break is exactly that byte is
    // kept. With no break in range, nothing is kept.
    const size_t lastLineEnd = text.rfind('\n', MaxSettingsBytes - 1);
    text.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
  }
  // Taken before the byte-order mark goes, or its 3 bytes would make a complete file look cut.
  const bool cut = text.size() < whole.size();
  if (text.compare(0, std::strlen(ByteOrderMark), ByteOrderMark) == 0) {
    text.erase(0, std::strlen(ByteOrderMark));
  }
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // A carriage return is not in Blanks, so trimming would leave it at the end of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Given given;
    const std::string problem = readLine(commandLine, line, given);
    if (!problem.empty()) {
      // TRANSLATORS: the line's number, then what is wrong with it.
      settings.problems.push_back(i18n::format(i18n::tr("ligne %d : %s ; ligne ignorée"),
                                               static_cast<int>(number), problem.c_str()));
    } else if (given.id >= 0) {
      given.settingsLine = number;
      settings.given.push_back(given);
    }
  }
  if (cut) {
    settings.problems.push_back(
        i18n::format(i18n::tr("plus de %zu octets ; la suite du fichier est ignorée"),
                     static_cast<size_t>(MaxSettingsBytes)));
  }
  return settings;
}

ParseResult withSettings(const ParseResult& commandLine, const std::vector<Given>& settings) {
  ParseResult merged = commandLine;
  merged.given.clear();
  for (const Given& given : settings) {
    // An option turned off on the command line counts too: "--mono=non" drops the file's "mono =
    // oui".
    if (!mentioned(commandLine, given.id)) merged.given.push_back(given);
  }
  merged.given.insert(merged.given.end(), commandLine.given.begin(), commandLine.given.end());
  return merged;
}

bool givenBySettings(const ParseResult& result, int id) {
  bool found = false;
  for (const Given& given : result.given) {
    if (given.id != id) continue;
    // One command-line entry settles it, wherever it stands in the list.
    if (given.settingsLine == 0) return false;
    found = true;
  }
  return found;
}

}  // namespace cli
