// The texts of the programs in the language chosen: the French written in the code is the
// message identifier, and English comes from the "dedale" catalogue found beside the program.
#pragma once

#include <string>

#include "i18n/language.h"

namespace i18n {

constexpr const char* Domain = "dedale";

enum SetupResult : int { SetupOk = 0, SetupNoCatalogue = 1, SetupNoLocale = 2 };

// Makes tr() answer in `language` for the rest of the process; call it before other threads
// start. French touches nothing: the process stays in the C locale, where gettext gives back
// the code's own texts, byte for byte. English needs no English locale on the machine: the
// messages category is set to C.UTF-8 and LANGUAGE to "en", which is how glibc is told to read
// a catalogue whatever locales are installed. The catalogue is looked for under
// `programFolder` (an installed program's share/locale, else the build's locale/). On a
// failure the texts stay French.
int useLanguage(Language language, const std::string& programFolder);

// The folder of the running program, "" when it cannot be told.
std::string runningProgramFolder();

// The folder that holds en/LC_MESSAGES/dedale.mo for a program in `programFolder`, or "".
std::string catalogueFolder(const std::string& programFolder);

// `message` in the language in use: translate it where it is used. "" stays "".
const char* tr(const char* message) __attribute__((format_arg(1)));

// The form of a text that fits `n`: "%d ligne" or "%d lignes". The code's French puts 0 and 1
// in the singular; the catalogue says how its language does.
const char* trn(const char* singular, const char* plural, unsigned long long n)
    __attribute__((format_arg(1))) __attribute__((format_arg(2)));

// Marks `message` for the catalogue where it cannot be translated yet (a table, an option's
// help): it is handed to tr() when it is shown.
constexpr const char* trLater(const char* message) __attribute__((format_arg(1)));
constexpr const char* trLater(const char* message) { return message; }

// printf with the text in the language in use: tr("niveau %d"), then the values. The
// translation may take the values in another order ("%2$s ... %1$s").
std::string format(const char* text, ...) __attribute__((format(printf, 1, 2)));

}  // namespace i18n
