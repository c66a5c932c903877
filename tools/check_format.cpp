// The checker's words: findings and the closing line as the console prints them.
#include "tools/check_format.h"

#include <cstdio>
#include <utility>

namespace check {

using levels::FileState;

std::string plural(long long n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n <= 1 ? singular : plural);
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  std::string out = text;
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) {
    out.resize(out.size() - 2);
  } else {
    for (char& c : out)
      if (c == '.') c = ',';
  }
  return out + " s";
}

std::string unreadText(const levels::OrdinaryFile& file) {
  switch (file.state()) {
    case FileState::NotOrdinary:
      return NotOrdinaryText;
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
  std::string out = finding.level == TreeWide ? "Arborescence : "
                                              : "Niveau " + std::to_string(finding.level) + " : ";
  out += finding.severity == Severity::Error ? "erreur : " : "attention : ";
  if (!finding.file.empty()) {
    out += printable(finding.file);
    if (finding.line > 0) out += " ligne " + std::to_string(finding.line);
    out += " : ";
  }
  return out + finding.message;
}

std::string formatSummary(const TreeReport& report) {
  int errors = 0;
  int warnings = 0;
  for (const Finding& f : report.findings) (f.severity == Severity::Error ? errors : warnings)++;
  std::string out = "Bilan : " + plural(report.levelCount, "niveau", "niveaux") + ", " +
                    plural(errors, "erreur", "erreurs") + ", " +
                    plural(warnings, "avertissement", "avertissements") + ". ";
  switch (report.status) {
    case Playable:
      return out + "Les niveaux sont jouables.";
    case HasErrors:
      return out + "Le jeu ne peut pas jouer ces niveaux tels quels.";
    case NotALevelTree:
      break;
  }
  return out + "Ce dossier n'est pas une arborescence de niveaux.";
}

}  // namespace check
