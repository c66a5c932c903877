// The texts of the programs in the language chosen: the French written in the code is the
// message identifier, and English comes from the "dedale" catalogue found beside the program.
#pragma once

#include <string>

#include "i18n/language.h"

namespace i18n {

constexpr const char* Domain = "dedale";

enum SetupResult : int {
  SetupOk = 0,
  SetupNoCatalogue = 1,       // no English catalogue beside the program: the texts stay French
  SetupDamagedCatalogue = 2,  // a catalogue that does not read as one: the texts stay French
  SetupPartlyFrench = 3,      // English, but for texts whose translation takes other values
};

// Makes tr() answer in `language` from now on; it may be called again at any time to change
// the language (after a settings file has been read, say), from any thread. French touches
// nothing and reads nothing: tr() gives back the code's own texts, byte for byte. English is
// read from the catalogue under `programFolder` (an installed program's share/locale, else the
// build's locale/) by the programs themselves: no locale is set and no environment variable
// written, so that no C library's rules and no program started later are concerned. The file
// is read once per process; a damaged one, or translations that take other values than their
// French, are told in one line on stderr the first time, and their French is shown.
int useLanguage(Language language, const std::string& programFolder);
// The same for the running program's own folder.
int useLanguage(Language language);

// The folder of the running program, "" when it cannot be told.
std::string runningProgramFolder();

// The folder that holds en/LC_MESSAGES/dedale.mo for a program in `programFolder`, or "".
std::string catalogueFolder(const std::string& programFolder);

// `message` in the language in use: translate it where it is used. "" stays "". The text
// given back lives as long as the process.
const char* tr(const char* message) __attribute__((format_arg(1)));

// The form of a text that fits `n`: "%d ligne" or "%d lignes". The code's French puts 0 and 1
// in the singular; English puts 1 alone.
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
