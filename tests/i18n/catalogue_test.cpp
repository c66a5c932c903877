/*
 * Checks the reading of gettext catalogues, the comparison of a translation's printf directives
 * with its original's, and the switch of language built on both. The catalogue tests take either
 * the built English file or a small one that moFile assembles in memory, then damage or reorder
 * its bytes through putWord and wordAt. Each buffer goes to Catalogue::read, whose result is
 * compared before find and findPlural are asked for texts. The last test works on the language in
 * use, which belongs to the whole process, so it ends by going back to French.
 */
#include "i18n/catalogue.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "i18n/format_arguments.h"
#include "i18n/translation.h"
#include "support/temp_dir.h"

namespace {

using i18n::Catalogue;
using i18n::CatalogueError;

const std::string BuiltCatalogue = DEDALE_BUILD_DIR "/locale/en/LC_MESSAGES/dedale.mo";

// Writes the low byte first whatever the machine's own order: 28 becomes 1c 00 00 00. The four
// bytes must already exist, since indexing does not grow the string.
void putWord(std::string& bytes, size_t at, uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(word >> (8 * i) & 0xff);
}
// The reverse of putWord, from the high byte down. The cast to unsigned char matters where char is
// signed: a byte of 0xff would otherwise extend its sign and overwrite the bits gathered so far.
uint32_t wordAt(const std::string& bytes, size_t at) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[at + i]);
  return word;
}

// A little-endian catalogue of `messages` (originals in order, "singular\0plural" for a plural)
// with no hash table.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& messages) {
  const size_t count = messages.size();
  // A header of 28 bytes, then two tables of 8 bytes a message. With 2 messages the originals'
  // table starts at 28, the translations' at 28 + 16 = 44, and the texts at 60. The words not set
  // below stay zero, among them the revision at 4 and the hash table's size at 20.
  std::string bytes(28 + 16 * count, '\0');
  putWord(bytes, 0, 0x950412de);
  putWord(bytes, 8, static_cast<uint32_t>(count));
  putWord(bytes, 12, 28);
  putWord(bytes, 16, static_cast<uint32_t>(28 + 8 * count));
  for (size_t i = 0; i < count; ++i) {
    const std::string* texts[] = {&messages[i].first, &messages[i].second};
    for (int t = 0; t < 2; ++t) {
      // Table t, row i: with 2 messages, the second translation's entry lies at 28 + 16 + 8 = 52.
      const size_t entry = 28 + 8 * count * t + 8 * i;
      putWord(bytes, entry, static_cast<uint32_t>(texts[t]->size()));
      // The offset is the size before the text is appended, which is where the text will begin.
      // Swapping this with the append below would point every entry past its text.
      putWord(bytes, entry + 4, static_cast<uint32_t>(bytes.size()));
      // The closing NUL is written but not counted in the length above; a NUL inside a plural is
      // counted, since size() covers the whole string.
      bytes += *texts[t] + '\0';
    }
  }
  return bytes;
}

// The same catalogue with every word of its header and tables the other way round.
std::string bigEndian(std::string bytes) {
  // Count and table places are read while the bytes are still little-endian; the swaps at the end
  // would make them unreadable to wordAt. All the positions are gathered first for the same
  // reason.
  const uint32_t count = wordAt(bytes, 8), hashSize = wordAt(bytes, 20);
  std::vector<size_t> words;
  for (size_t i = 0; i < 7; ++i) words.push_back(4 * i);
  for (const size_t table : {wordAt(bytes, 12), wordAt(bytes, 16)})
    for (size_t i = 0; i < 2 * count; ++i) words.push_back(table + 4 * i);
  // Hash slots are words too and are swapped with the rest; for a file with no hash table this
  // adds nothing. The texts are bytes with no order and stay as they are.
  for (size_t i = 0; i < hashSize; ++i) words.push_back(wordAt(bytes, 24) + 4 * i);
  for (const size_t at : words) {
    std::swap(bytes[at], bytes[at + 3]);
    std::swap(bytes[at + 1], bytes[at + 2]);
  }
  return bytes;
}

std::string builtBytes() { return testing_support::readWholeFile(BuiltCatalogue); }

// Both byte orders must give the same answers from the same texts. The plural counts include 0,
// which is plural in English though singular in French, and 10000000000, which does not fit in 32
// bits.
TEST(Catalogue, TheBuiltOneReadsWholeInBothByteOrders) {
  const std::string bytes = builtBytes();
  ASSERT_GT(bytes.size(), 1000u) << BuiltCatalogue;
  for (const std::string& file : {bytes, bigEndian(bytes)}) {
    Catalogue catalogue;
    ASSERT_EQ(catalogue.read(file), CatalogueError::None);
    // Every translation takes its French's values: none is left out.
    EXPECT_TRUE(catalogue.refused().empty()) << catalogue.refused().front();
    EXPECT_STREQ(catalogue.find("introuvable"), "not found");
    EXPECT_STREQ(catalogue.find("%s, le jeu s'arrête là"), "%s, the game stops there");
    EXPECT_EQ(catalogue.find("pas un texte du jeu"), nullptr);
    EXPECT_STREQ(catalogue.findPlural("%d niveau", "%d niveaux", 1), "%d level");
    for (const unsigned long long n : {0ull, 2ull, 10000000000ull})
      EXPECT_STREQ(catalogue.findPlural("%d niveau", "%d niveaux", n), "%d levels") << n;
  }
}

// Every case changes one thing and names the error it must give. Nothing of a refused file may be
// used, so a text that the whole catalogue does hold must not be found afterwards.
TEST(Catalogue, AFileThatDoesNotReadAsOneIsRefusedWhole) {
  const std::string built = builtBytes();
  ASSERT_GT(built.size(), 1000u);
  const uint32_t count = wordAt(built, 8), originals = wordAt(built, 12);
  const uint32_t hashSize = wordAt(built, 20), hashOffset = wordAt(built, 24);
  ASSERT_GT(hashSize, 0u);  // the damage below needs msgfmt's hash table
  // Works on a fresh copy, so damages never add up. In the cases, originals + 8 is the second
  // original's length and originals + 12 its offset, since an entry is a length word then an
  // offset word.
  const auto changed = [&built](size_t at, uint32_t word) {
    std::string bytes = built;
    putWord(bytes, at, word);
    return bytes;
  };
  // Every slot becomes 0xffffffff, a message number far too high, while the table itself stays
  // inside the file: the error is a damaged table, not one outside.
  std::string hashOverwritten = built;
  for (size_t i = 0; i < hashSize * 4; ++i) hashOverwritten[hashOffset + i] = '\xff';
  std::string unsorted = built;  // the second and third originals swapped
  // Whole entries are exchanged, length and offset together, so both still point at sound texts
  // and only their order is wrong.
  for (size_t i = 0; i < 8; ++i)
    std::swap(unsorted[originals + 8 + i], unsorted[originals + 16 + i]);
  std::string latin = moFile({{"", "Content-Type: text/plain; charset=ISO-8859-15\n"}});
  std::string lastText = built;
  // Offset plus length of the last original gives the byte just after its text. Overwriting it
  // leaves every offset and length within the file, so only a check of the closing NUL can notice.
  const size_t lastEntry = originals + 8 * (count - 1);
  lastText[wordAt(built, lastEntry + 4) + wordAt(built, lastEntry)] = 'x';  // its NUL

  const struct {
    const char* damage;
    std::string bytes;
    CatalogueError error;
  } cases[] = {
      {"empty", "", CatalogueError::NotACatalogue},
      {"cut in half", built.substr(0, built.size() / 2), CatalogueError::TextOutside},
      {"cut in the header", built.substr(0, 20), CatalogueError::NotACatalogue},
      {"another magic number", changed(0, 0x950412df), CatalogueError::NotACatalogue},
      {"revision 1", changed(4, 1), CatalogueError::UnknownRevision},
      {"a count past the end", changed(8, 0x10000000), CatalogueError::TableOutside},
      {"originals' table past the end", changed(12, 0xfffffff0), CatalogueError::TableOutside},
      {"an original past the end", changed(originals + 12, 0xffffff00),
       CatalogueError::TextOutside},
      {"a length past the end", changed(originals + 8, 0xffffffff), CatalogueError::TextOutside},
      {"a text's NUL overwritten", lastText, CatalogueError::TextOutside},
      {"hash table overwritten", hashOverwritten, CatalogueError::HashTableDamaged},
      {"hash table past the end", changed(24, static_cast<uint32_t>(built.size())),
       CatalogueError::TableOutside},
      {"originals out of order", unsorted, CatalogueError::NotSorted},
      {"another character set", latin, CatalogueError::NotUtf8},
      {"too large", built + std::string(i18n::CatalogueMaxBytes, '\0'), CatalogueError::TooLarge},
  };
  for (const auto& c : cases) {
    // A new catalogue for each case: nothing found can come from an earlier read.
    Catalogue catalogue;
    EXPECT_EQ(catalogue.read(c.bytes), c.error) << c.damage;
    EXPECT_EQ(catalogue.find("introuvable"), nullptr) << c.damage;
  }
}

// The file as a whole is accepted while single messages are dropped. Originals must be listed in
// byte order, because moFile writes them as given and an unsorted file is refused. Plurals pass
// their length explicitly, or the string would stop at the inner NUL: "%d mur", NUL, "%d murs" is
// 6 + 1 + 7 = 14.
TEST(Catalogue, ATranslationTakingOtherValuesIsLeftOut) {
  Catalogue catalogue;
  ASSERT_EQ(catalogue.read(moFile({
                {"", "Content-Type: text/plain; charset=UTF-8\n"},
                {std::string("%d ligne\0%d lignes", 17), std::string("%d line\0%s lines", 16)},
                {std::string("%d mur\0%d murs", 14), std::string("%d wall\0%d walls", 16)},
                {std::string("%d pas\0%d pas", 13), "%d steps"},  // one form for two
                {"case %d", std::string("cell %d\0", 8)},         // two forms for one
                {"colonne %d, ligne %d", "row %2$d, column %1$d"},
                {"niveau %d", "level %s"},
                {"temps %.1f s", "time %5.2f s"},
            })),
            CatalogueError::None);
  EXPECT_EQ(catalogue.findPlural("%d ligne", "%d lignes", 2), nullptr);
  EXPECT_STREQ(catalogue.findPlural("%d mur", "%d murs", 2), "%d walls");
  EXPECT_EQ(catalogue.findPlural("%d mur", "%s murs", 2), nullptr);  // not the file's plural
  EXPECT_EQ(catalogue.findPlural("%d pas", "%d pas", 1), nullptr);
  EXPECT_EQ(catalogue.find("case %d"), nullptr);
  EXPECT_STREQ(catalogue.find("colonne %d, ligne %d"), "row %2$d, column %1$d");
  EXPECT_EQ(catalogue.find("niveau %d"), nullptr);
  EXPECT_STREQ(catalogue.find("temps %.1f s"), "time %5.2f s");
  // A dropped plural is listed by its singular alone, and the list follows the order of the file.
  EXPECT_EQ(catalogue.refused(),
            (std::vector<std::string>{"%d ligne", "%d pas", "case %d", "niveau %d"}));
}

// Compares the type taken at each argument position, not the text of the directives. "%2$*1$d"
// matches "%*d" because both take an int width first and an int value second. "%2$d" alone fails
// for "%s %d": nothing tells printf the type of the first argument it must step over.
TEST(FormatArguments, ATranslationTakesTheSameValuesOrIsNotAFormatToTrust) {
  const struct {
    const char* original;
    const char* translation;
    bool same;
  } cases[] = {
      {"aucune valeur", "no value", true},
      {"100 %% sûr", "100%% sure", true},
      {"%s : %d", "%s: %d", true},
      {"%-5s|%08.3f|%lld|%zu", "%s|%f|%lld|%zu", true},  // flags, widths and precisions differ
      {"%s puis %d", "%2$d after %1$s", true},
      {"%1$s %2$d", "%2$d, %1$s, %2$d", true},  // a value used twice
      {"%*d", "%2$*1$d", true},
      {"%s (%m)", "%s (%m)", true},
      {"%d", "%s", false},  // the damage that ends printf
      {"%d", "%ld", false},
      {"%lld", "%ld", false},
      {"%zu", "%u", false},
      {"%s puis %d", "%d then %s", false},
      {"%s %d", "%s", false},
      {"%s", "%s %s", false},
      {"%s", "%s %", false},            // a directive cut short
      {"%d", "%d%n", false},            // writes to memory
      {"%d", "%y", false},              // no such conversion
      {"%s %d", "%1$s %d", false},      // numbered and plain mixed
      {"%s %d", "%2$d", false},         // the first value skipped
      {"%d %d", "%1$d %1$s", false},    // one value, two types
      {"%s", "%99999999999$s", false},  // no such position
      {"%*d", "%d", false},
      {"%lx", "%llx", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(i18n::takesSameArguments(c.original, c.translation), c.same)
        << "\"" << c.original << "\" -> \"" << c.translation << "\"";
  }
}

extern "C" char** environ;

// Copies the strings, so a later change to the environment cannot alter the list it is compared
// with.
std::vector<std::string> environment() {
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) variables.emplace_back(*v);
  return variables;
}

TEST(Translation, EnglishSetsNoLocaleAndWritesNoVariable) {
  const std::vector<std::string> before = environment();
  // A null locale only asks for the current one. The answer is copied because a later setlocale
  // call may overwrite the buffer it points to.
  const std::string locale = setlocale(LC_ALL, nullptr);
  ASSERT_EQ(i18n::useLanguage(i18n::Language::English, DEDALE_BUILD_DIR), i18n::SetupOk);
  EXPECT_STREQ(i18n::tr("introuvable"), "not found");
  EXPECT_STREQ(i18n::trn("%d niveau", "%d niveaux", 0), "%d levels");
  EXPECT_EQ(i18n::format(i18n::tr("Graine : %llu"), 7ull), "Seed: 7");
  EXPECT_STREQ(i18n::tr(""), "");
  EXPECT_EQ(environment(), before);
  EXPECT_EQ(setlocale(LC_ALL, nullptr), locale);

  // Back to French at once, and to English again without reading the file twice.
  ASSERT_EQ(i18n::useLanguage(i18n::Language::French, DEDALE_BUILD_DIR), i18n::SetupOk);
  EXPECT_STREQ(i18n::tr("introuvable"), "introuvable");
  // The same count, 0, takes the singular in French and the plural in English, so this also shows
  // that the plural rule changes with the language.
  EXPECT_STREQ(i18n::trn("%d niveau", "%d niveaux", 0), "%d niveau");
  ASSERT_EQ(i18n::useLanguage(i18n::Language::English, DEDALE_BUILD_DIR), i18n::SetupOk);
  EXPECT_STREQ(i18n::tr("introuvable"), "not found");
  // Leaves the process in French for whatever test runs after this one in the same program.
  i18n::useLanguage(i18n::Language::French, DEDALE_BUILD_DIR);
}

}  // namespace
