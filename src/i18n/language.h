// Which language the programs speak: French (the texts as written in the code) or English
// (from the catalogue), chosen from the locale variables.
#pragma once

#include <string>

namespace i18n {

enum class Language { French, English };
constexpr Language AllLanguages[] = {Language::French, Language::English};

// The values of the locale variables; "" for one that is unset or empty.
struct LocaleVariables {
  std::string language;  // LANGUAGE: "en_GB:fr", a list of languages by preference
  std::string lcAll;
  std::string lcMessages;
  std::string lang;
};

// The variables of this process's environment.
LocaleVariables environmentVariables();

// LC_ALL, else LC_MESSAGES, else LANG names the message locale. Unless that is unset or plain
// C or POSIX ("C.UTF-8" is neither), a LANGUAGE that is set decides alone: its first entry that
// is English or French, else French. Without it, the locale does. English is "en",
// "en_US.UTF-8" and the like; anything else gives French. No C library is asked, so that the
// rule is the same on every release of it.
Language chooseLanguage(const LocaleVariables& variables);

// "fr" or "en", as --langue takes them and as the sound lists of a language are named.
const char* languageCode(Language language);

// "fr" or "en", as --langue takes them; false for anything else.
bool parseLanguageName(const std::string& name, Language& language);

}  // namespace i18n
