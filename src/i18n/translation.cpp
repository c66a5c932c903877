#include "i18n/translation.h"

#include <libintl.h>
#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace i18n {

namespace {

constexpr const char* BuildCatalogues = "locale";  // beside the programs in the build folder
constexpr const char* EnglishCatalogue = "en/LC_MESSAGES/dedale.mo";

// Locales that always exist on Debian and are no "C" to glibc's gettext, tried in order.
constexpr const char* MessageLocales[] = {"C.UTF-8", "C.utf8"};

bool holdsCatalogue(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / EnglishCatalogue, error);
}

}  // namespace

std::string runningProgramFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? "" : program.parent_path().string();
}

std::string catalogueFolder(const std::string& programFolder) {
  if (programFolder.empty()) return "";
  const fs::path installed = fs::path(programFolder) / DEDALE_LOCALE_FROM_PROGRAMS;
  if (holdsCatalogue(installed)) return installed.lexically_normal().string();
  const fs::path built = fs::path(programFolder) / BuildCatalogues;
  if (holdsCatalogue(built)) return built.string();
  return "";
}

int useLanguage(Language language, const std::string& programFolder) {
  if (language == Language::French) return SetupOk;
  const std::string folder = catalogueFolder(programFolder);
  if (folder.empty()) return SetupNoCatalogue;
  bool localeSet = false;
  for (const char* locale : MessageLocales) {
    if (setlocale(LC_MESSAGES, locale) != nullptr) {
      localeSet = true;
      break;
    }
  }
  if (!localeSet) return SetupNoLocale;
  setenv("LANGUAGE", "en", 1);
  bindtextdomain(Domain, folder.c_str());
  // The catalogue is UTF-8 and so is the terminal the French texts are written for; the C
  // character type would otherwise turn every accent and guillemet into '?'.
  bind_textdomain_codeset(Domain, "UTF-8");
  return SetupOk;
}

const char* tr(const char* message) {
  // gettext gives the catalogue's header for "": an empty text stays empty.
  if (message[0] == '\0') return message;
  return dgettext(Domain, message);
}

const char* trn(const char* singular, const char* plural, unsigned long long n) {
  const unsigned long count = static_cast<unsigned long>(n);
  const char* text = dngettext(Domain, singular, plural, count);
  // Without a catalogue gettext gives the English rule back: singular for 1 alone.
  if (text == singular || text == plural) return n <= 1 ? singular : plural;
  return text;
}

std::string format(const char* text, ...) {
  va_list args;
  va_start(args, text);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, text, args);
  va_end(args);
  std::string out;
  if (size > 0) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), text, again);
    out.assign(buffer.data(), static_cast<size_t>(size));
  }
  va_end(again);
  return out;
}

}  // namespace i18n
