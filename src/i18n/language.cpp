#include "i18n/language.h"

#include <cstdlib>

namespace i18n {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// "en", "en_US", "en_US.UTF-8", "en@quot" are English; "eng" or "english" are not locale names.
bool namesLanguage(const std::string& name, const std::string& code) {
  if (name.compare(0, code.size(), code) != 0) return false;
  if (name.size() == code.size()) return true;
  const char next = name[code.size()];
  return next == '_' || next == '.' || next == '@';
}

// The plain C locale, in which LANGUAGE is passed over; "C.UTF-8" is a locale of its own.
bool isPlainC(const std::string& locale) { return locale == "C" || locale == "POSIX"; }

}  // namespace

LocaleVariables environmentVariables() {
  return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
}

Language chooseLanguage(const LocaleVariables& variables) {
  const std::string& locale = !variables.lcAll.empty()        ? variables.lcAll
                              : !variables.lcMessages.empty() ? variables.lcMessages
                                                              : variables.lang;
  if (locale.empty() || isPlainC(locale)) return Language::French;
  if (!variables.language.empty()) {
    // Entries with no catalogue are passed over, as glibc does; French has none to need.
    size_t start = 0;
    while (start <= variables.language.size()) {
      size_t end = variables.language.find(':', start);
      if (end == std::string::npos) end = variables.language.size();
      const std::string entry = variables.language.substr(start, end - start);
      if (namesLanguage(entry, "en")) return Language::English;
      if (namesLanguage(entry, "fr")) return Language::French;
      start = end + 1;
    }
    return Language::French;  // as glibc, which then reads no catalogue but shows the code's
  }
  return namesLanguage(locale, "en") ? Language::English : Language::French;
}

const char* languageCode(Language language) { return language == Language::English ? "en" : "fr"; }

bool parseLanguageName(const std::string& name, Language& language) {
  if (name == "fr") {
    language = Language::French;
    return true;
  }
  if (name == "en") {
    language = Language::English;
    return true;
  }
  return false;
}

}  // namespace i18n
