// Fuzz target: any bytes as a message catalogue. Aborts when a catalogue read as usable gives a
// translation that takes other values than its original; the sanitizers catch a read past the
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "i18n/catalogue.h"
#include "i18n/format_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  i18n::Catalogue catalogue;
  if (catalogue.read(std::string(reinterpret_cast<const char*>(data), size)) !=
      i18n::CatalogueError::None) {
    if (catalogue.find("introuvable") != nullptr) std::abort();
    return 0;
  }
  for (const char* original : {"introuvable", "colonne %d, ligne %s", "%d niveau", "%s"}) {
    const char* text = catalogue.find(original);
    if (text != nullptr && !i18n::takesSameArguments(original, text)) std::abort();
  }
  for (const unsigned long long n : {0ull, 1ull, 2ull}) {
    const char* text = catalogue.findPlural("%d niveau", "%d niveaux", n);
    if (text != nullptr && !i18n::takesSameArguments(n == 1 ? "%d niveau" : "%d niveaux", text))
      std::abort();
  }
  return 0;
}
