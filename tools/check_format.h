// How the level checker words its findings: the names of the files it reads, counts and
// lengths of time, why a file is not read, and the record of one finding.
#pragma once

#include <string>
#include <vector>

#include "i18n/translation.h"
#include "levels/ordinary_file.h"
#include "tools/level_check.h"

namespace check {

constexpr const char* MapName = "carte.txt";
constexpr const char* SoundListName = "liste_son.txt";
constexpr const char* NotOrdinaryText =
    i18n::trLater("n'est pas un fichier ordinaire, il n'est pas lu");

using text::quoted;

// "12 s", "2,5 s": tenths only when there are some, with a decimal comma.
std::string seconds(double s);
// Why `file` gives the game nothing, as a finding says it; a file that opened gives the
// reason its read failed.
std::string unreadText(const levels::OrdinaryFile& file);

void add(std::vector<Finding>& findings, Severity severity, int level, std::string file, int line,
         std::string message);

}  // namespace check
