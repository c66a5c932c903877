/*
 * Chooses the language of the texts and hands them out. useLanguage finds the English catalogue
 * from the program's folder, reads it once per path and publishes it in one atomic pointer, which
 * tr() and trn() load without a lock; a null pointer, or a text with no usable translation, gives
 * back the French passed in. Catalogues stay in memory for the whole run, so their texts outlast a
 * change of language.
 */
#include "i18n/translation.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "i18n/catalogue.h"

namespace fs = std::filesystem;

namespace i18n {

namespace {

constexpr const char* BuildCatalogues = "locale";  // beside the programs in the build folder
constexpr const char* EnglishCatalogue = "en/LC_MESSAGES/dedale.mo";

// Why a catalogue is not used, as the line on stderr says it.
const char* errorText(CatalogueError error) {
  switch (error) {
    case CatalogueError::None:
      break;
    case CatalogueError::Unreadable:
      return trLater("illisible");
    case CatalogueError::TooLarge:
      return trLater("trop grand");
    case CatalogueError::NotACatalogue:
      return trLater("pas un catalogue de messages");
    case CatalogueError::UnknownRevision:
      return trLater("version de format inconnue");
    case CatalogueError::TableOutside:
      return trLater("table hors du fichier");
    case CatalogueError::TextOutside:
      return trLater("texte hors du fichier");
    case CatalogueError::NotSorted:
      return trLater("textes dans le désordre");
    case CatalogueError::HashTableDamaged:
      return trLater("table de hachage abîmée");
    case CatalogueError::NotUtf8:
      return trLater("pas en UTF-8");
  }
  return "";
}

// A path as a line may show it: a control byte would drive the terminal.
std::string shown(const std::string& path) {
  std::string out = path;
  for (char& c : out) {
    // Bytes from 0x80 up are kept, so accented UTF-8 letters survive, while an escape sequence
    // such as "\x1b[2J" shows as "?[2J".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

// The catalogues read so far, by path; a null one could not be used. Never destroyed: the
// texts tr() gave back point into them.
struct Catalogues {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<Catalogue>> byPath;  // guarded by lock
};

Catalogues& catalogues() {
  static Catalogues* all = new Catalogues;
  return *all;
}

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// catalogue filled in.
std::atomic<const Catalogue*> inUse{nullptr};  // null: the code's French

bool holdsCatalogue(const fs::path& folder) {
  // With an error code passed, a folder that is missing or cannot be looked into counts as holding
  // no catalogue, and nothing is thrown.
  std::error_code error;
  return fs::is_regular_file(folder / EnglishCatalogue, error);
}

// Reads the catalogue at `path` and tells on stderr what keeps any of it from being used.
std::unique_ptr<Catalogue> readTelling(const std::string& path) {
  // Runs while useLanguage holds the lock, which is not recursive; tr() and trn() can be called
  // here because they take none.
  auto catalogue = std::make_unique<Catalogue>();
  const CatalogueError error = readCatalogueFile(path, *catalogue);
  if (error != CatalogueError::None) {
    std::fprintf(stderr, "%s\n",
                 format(tr("Catalogue %s inutilisable (%s) : les textes restent en français."),
                        shown(path).c_str(), tr(errorText(error)))
                     .c_str());
    return nullptr;
  }
  const std::vector<std::string>& refused = catalogue->refused();
  if (!refused.empty()) {
    // Told in English, the language of the texts that are not French.
    inUse.store(catalogue.get(), std::memory_order_release);
    std::fprintf(stderr, "%s\n",
                 format(trn("Catalogue %s : %zu texte reste en français, sa traduction ne prend "
                            "pas les mêmes valeurs (le premier : « %s »).",
                            "Catalogue %s : %zu textes restent en français, leur traduction ne "
                            "prend pas les mêmes valeurs (le premier : « %s »).",
                            refused.size()),
                        shown(path).c_str(), refused.size(), shown(refused.front()).c_str())
                     .c_str());
  }
  // inUse may already hold this pointer. It stays good, since moving the unique_ptr into the map
  // does not move the catalogue.
  return catalogue;
}

}  // namespace

std::string runningProgramFolder() {
  std::error_code error;
  // On Linux this link names the running executable. If it cannot be read, the empty result leads
  // useLanguage to SetupNoCatalogue.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? "" : program.parent_path().string();
}

std::string catalogueFolder(const std::string& programFolder) {
  if (programFolder.empty()) return "";
  const fs::path installed = fs::path(programFolder) / DEDALE_LOCALE_FROM_PROGRAMS;
  // Normalising works on the text alone: /usr/bin/../share/locale would become /usr/share/locale.
  if (holdsCatalogue(installed)) return installed.lexically_normal().string();
  const fs::path built = fs::path(programFolder) / BuildCatalogues;
  if (holdsCatalogue(built)) return built.string();
  return "";
}

int useLanguage(Language language, const std::string& programFolder) {
  if (language == Language::French) {
    inUse.store(nullptr, std::memory_order_release);
    return SetupOk;
  }
  const std::string folder = catalogueFolder(programFolder);
  if (folder.empty()) {
    inUse.store(nullptr, std::memory_order_release);
    return SetupNoCatalogue;
  }
  const std::string path = (fs::path(folder) / EnglishCatalogue).string();
  Catalogues& all = catalogues();
  std::lock_guard<std::mutex> hold(all.lock);
  auto found = all.byPath.find(path);
  // A null result is kept as well, so a damaged file is told of once and not read again. A file
  // replaced on disk under the same path is not noticed during the run.
  if (found == all.byPath.end()) found = all.byPath.emplace(path, readTelling(path)).first;
  const Catalogue* catalogue = found->second.get();
  inUse.store(catalogue, std::memory_order_release);
  if (catalogue == nullptr) return SetupDamagedCatalogue;
  return catalogue->refused().empty() ? SetupOk : SetupPartlyFrench;
}

int useLanguage(Language language) { return useLanguage(language, runningProgramFolder()); }

const char* tr(const char* message) {
  // Loaded once, so that a change of language in another thread cannot fall between the test and
  // the lookup.
  const Catalogue* catalogue = inUse.load(std::memory_order_acquire);
  // The catalogue's header stands under "": an empty text stays empty.
  if (catalogue == nullptr || message[0] == '\0') return message;
  const char* text = catalogue->find(message);
  return text != nullptr ? text : message;
}

const char* trn(const char* singular, const char* plural, unsigned long long n) {
  const Catalogue* catalogue = inUse.load(std::memory_order_acquire);
  const char* text = catalogue != nullptr ? catalogue->findPlural(singular, plural, n) : nullptr;
  if (text != nullptr) return text;
  // French takes the singular for 0 as well as for 1, while the English forms of findPlural take
  // the plural for 0.
  return n <= 1 ? singular : plural;
}

std::string format(const char* text, ...) {
  va_list args;
  va_start(args, text);
  va_list again;
  // The first vsnprintf uses up args, so the second one, which writes the text, needs its own
  // copy.
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, text, args);
  va_end(args);
  std::string out;
  // The size leaves out the ending NUL: "%d" with 42 gives 2 and needs a buffer of 3. A negative
  // size, meaning an error, leaves the result empty.
  if (size > 0) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), text, again);
    out.assign(buffer.data(), static_cast<size_t>(size));
  }
  va_end(again);
  return out;
}

}  // namespace i18n
