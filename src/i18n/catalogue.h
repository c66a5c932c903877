// A message catalogue in GNU's .mo layout, read strictly: a file that does not read as one in
// every offset and length is refused whole, and a translation that would not take the values
// of its original is left out, so that its French is shown instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace i18n {

constexpr size_t CatalogueMaxBytes = 4 * 1024 * 1024;  // ours is some 40 KB

enum class CatalogueError {
  None,
  Unreadable,     // the file cannot be opened or read
  TooLarge,       // more than CatalogueMaxBytes
  NotACatalogue,  // too short for the header, or not the .mo magic number either way round
  UnknownRevision,
  TableOutside,      // a table of offsets, or the hash table, past the end of the file
  TextOutside,       // a text past the end of the file, or not ended by a NUL
  NotSorted,         // the originals out of order, so that they cannot be looked up
  HashTableDamaged,  // an entry naming no message
  NotUtf8,           // the header names another character set
};

class Catalogue {
 public:
  // Reads a catalogue from the bytes of its file; on an error the catalogue stays empty.
  CatalogueError read(std::string bytes);

  // The translation of `original`, or nullptr when it has none that can be used.
  const char* find(const char* original) const;
  // The form of the translation that fits `n` (English's rule: the first for 1 alone), or
  // nullptr when there is none that can be used. The file's original must have the very
  // `plural` too: its forms were checked against its own.
  const char* findPlural(const char* singular, const char* plural, unsigned long long n) const;

  // The originals whose translation does not take the same values, in the file's order.
  const std::vector<std::string>& refused() const { return refused_; }

 private:
  struct Message {
    uint32_t original = 0;  // offset of the original ("singular\0plural" for a plural)
    uint32_t originalSize = 0;
    std::vector<uint32_t> forms;  // offsets of the translation's forms; empty when refused
  };
  const Message* lookUp(const char* original) const;

  std::string bytes_;
  std::vector<Message> messages_;  // sorted as the file sorts the originals
  std::vector<std::string> refused_;
};

// Reads the file at `path`, at most CatalogueMaxBytes of it.
CatalogueError readCatalogueFile(const std::string& path, Catalogue& catalogue);

}  // namespace i18n
