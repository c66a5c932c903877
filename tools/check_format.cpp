// The checker's words: findings and the closing line as the console prints them.
#include "tools/check_format.h"

#include <cstdio>
#include <utility>

namespace check {

using levels::FileState;

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  std::string out = text;
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) {
    out.resize(out.size() - 2);
  } else {
    // TRANSLATORS: the decimal separator of a length of time: "2,5 s".
    const char* separator = i18n::tr(",");
    const size_t point = out.find('.');
    if (point != std::string::npos) out.replace(point, 1, separator);
  }
  // TRANSLATORS: seconds: "12 s".
  return i18n::format(i18n::tr("%s s"), out.c_str());
}

std::string unreadText(const levels::OrdinaryFile& file) {
  switch (file.state()) {
    case FileState::NotOrdinary:
      return i18n::tr(NotOrdinaryText);
    case FileState::Readable:
      return levels::fileProblem(FileState::Unreadable, file.error());
    case FileState::Missing:
    case FileState::Unreadable:
      break;
  }
  return levels::fileProblem(file.state(), file.error());
}

void add(std::vector<Finding>& findings, Severity severity, int level, std::string file, int line,
         std::string message) {
  findings.push_back({severity, level, std::move(file), line, std::move(message)});
}

std::string formatFinding(const Finding& finding) {
  const bool error = finding.severity == Severity::Error;
  std::string out = finding.level == TreeWide
                        ? std::string(error ? i18n::tr("Arborescence : erreur : ")
                                            : i18n::tr("Arborescence : attention : "))
                        : i18n::format(error ? i18n::tr("Niveau %d : erreur : ")
                                             : i18n::tr("Niveau %d : attention : "),
                                       finding.level);
  if (!finding.file.empty()) {
    // TRANSLATORS: a file and a line number, before the finding: "carte.txt ligne 12 : ".
    out += finding.line > 0 ? i18n::format(i18n::tr("%s ligne %d : "),
                                           printable(finding.file).c_str(), finding.line)
                            : i18n::format(i18n::tr("%s : "), printable(finding.file).c_str());
  }
  return out + finding.message;
}

std::string formatSummary(const TreeReport& report) {
  int errors = 0;
  int warnings = 0;
  for (const Finding& f : report.findings) (f.severity == Severity::Error ? errors : warnings)++;
  // Each count a whole phrase of its own, so that each language makes its own plural.
  const std::string levels = i18n::format(
      i18n::trn("%d niveau", "%d niveaux", static_cast<unsigned long long>(report.levelCount)),
      report.levelCount);
  const std::string errorCount = i18n::format(
      i18n::trn("%d erreur", "%d erreurs", static_cast<unsigned long long>(errors)), errors);
  const std::string warningCount = i18n::format(
      i18n::trn("%d avertissement", "%d avertissements", static_cast<unsigned long long>(warnings)),
      warnings);
  const char* verdict = i18n::tr("Ce dossier n'est pas une arborescence de niveaux.");
  if (report.status == Playable) verdict = i18n::tr("Les niveaux sont jouables.");
  if (report.status == HasErrors)
    verdict = i18n::tr("Le jeu ne peut pas jouer ces niveaux tels quels.");
  // TRANSLATORS: the levels, errors and warnings counted, then the verdict.
  return i18n::format(i18n::tr("Bilan : %s, %s, %s. %s"), levels.c_str(), errorCount.c_str(),
                      warningCount.c_str(), verdict);
}

}  // namespace check
