/*
 * Checks the whole of a .mo file before a lookup can use it, then finds texts by binary search in
 * the file's own bytes. Catalogue::read goes from the header to the tables, then to the texts,
 * their order and charset, and last to the forms of each message, each stage relying on bounds
 * checked before it. The lookups return pointers into bytes_, which hold only until the catalogue
 * is read again or destroyed.
 */
#include "i18n/catalogue.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>

#include "i18n/format_arguments.h"

namespace i18n {

namespace {

constexpr uint32_t Magic = 0x950412de;
constexpr uint32_t SwappedMagic = 0xde120495;
constexpr size_t HeaderWords = 7;  // magic, revision, count, originals, translations, hash size,
                                   // hash offset
constexpr size_t WordBytes = 4;
constexpr size_t EntryBytes = 8;  // a text's length, then its offset

// The file's 32-bit words, in the byte order its magic number shows.
struct Words {
  // A reference, so the string must outlive this and keep its bytes while it is read. at() checks
  // no bounds; its callers do.
  const std::string& bytes;
  bool bigEndian;
  uint32_t at(size_t offset) const {
    const auto byte = [this, offset](size_t i) {
      return static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i]));
    };
    return bigEndian ? byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)
                     : byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
  }
};

// Subtracting, instead of adding offset and size, keeps huge values from wrapping round. With a
// total of 100, offset 90 takes a size of 10 but not 11.
bool fits(uint64_t offset, uint64_t size, uint64_t total) {
  return offset <= total && size <= total - offset;
}

// The charset a header names ("Content-Type: text/plain; charset=UTF-8"), "" when none.
std::string headerCharset(std::string_view header) {
  const size_t key = header.find("charset=");
  if (key == std::string_view::npos) return "";
  const size_t start = key + std::strlen("charset=");
  size_t end = start;
  while (end < header.size() && header[end] != '\n' && header[end] != ' ' && header[end] != ';')
    ++end;
  std::string name(header.substr(start, end - start));
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

// Gives one part more than there are NULs, so an empty text gives one empty part. The parts are
// views into `text`, which lets read() turn them back into offsets.
std::vector<std::string_view> splitAtNul(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\0', start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

CatalogueError Catalogue::read(std::string bytes) {
  messages_.clear();
  refused_.clear();
  bytes_.clear();
  if (bytes.size() > CatalogueMaxBytes) return CatalogueError::TooLarge;
  if (bytes.size() < HeaderWords * WordBytes) return CatalogueError::NotACatalogue;
  Words words{bytes, false};
  const uint32_t magic = words.at(0);
  if (magic != Magic && magic != SwappedMagic) return CatalogueError::NotACatalogue;
  words.bigEndian = magic == SwappedMagic;
  if (words.at(4) != 0) return CatalogueError::UnknownRevision;
  // Held in 64 bits so that the products below cannot wrap: a count of 0x20000000 times 8 would be
  // 0 in 32 bits.
  const uint64_t count = words.at(8), originals = words.at(12), translations = words.at(16);
  const uint64_t hashSize = words.at(20), hashOffset = words.at(24);
  const uint64_t total = bytes.size();
  if (!fits(originals, count * EntryBytes, total) ||
      !fits(translations, count * EntryBytes, total) ||
      (hashSize != 0 && !fits(hashOffset, hashSize * WordBytes, total))) {
    return CatalogueError::TableOutside;
  }
  for (uint64_t i = 0; i < hashSize; ++i) {
    // An entry is 0 for a free slot, or a message's number counted from 1, so count itself is
    // allowed. lookUp does not use this table.
    if (words.at(hashOffset + i * WordBytes) > count) return CatalogueError::HashTableDamaged;
  }

  // A text's offset and length, checked to lie inside the file with its NUL after it.
  const auto text = [&](uint64_t table, uint64_t i, uint32_t& offset, uint32_t& size) {
    size = words.at(table + i * EntryBytes);
    offset = words.at(table + i * EntryBytes + WordBytes);
    // The length is widened before 1 is added, since 0xffffffff would wrap to 0. The NUL is read
    // only once fits() has placed it inside the file.
    return fits(offset, uint64_t{size} + 1, total) && bytes[offset + size] == '\0';
  };
  std::vector<Message> messages(count);
  std::vector<std::pair<uint32_t, uint32_t>> translated(count);  // offset, size
  for (uint64_t i = 0; i < count; ++i) {
    if (!text(originals, i, messages[i].original, messages[i].originalSize) ||
        !text(translations, i, translated[i].first, translated[i].second)) {
      return CatalogueError::TextOutside;
    }
    // strcmp stops at the first NUL, so plural messages are compared by their singular alone, as
    // in lookUp; equal neighbours are refused too.
    if (i > 0 && std::strcmp(bytes.data() + messages[i - 1].original,
                             bytes.data() + messages[i].original) >= 0) {
      return CatalogueError::NotSorted;
    }
  }
  // The empty original sorts before all others, so the header can only be message 0. One that
  // names no charset is accepted.
  if (count > 0 && messages[0].originalSize == 0) {
    const std::string charset =
        headerCharset(std::string_view(bytes.data() + translated[0].first, translated[0].second));
    if (!charset.empty() && charset != "UTF-8" && charset != "UTF8") return CatalogueError::NotUtf8;
  }

  for (uint64_t i = 0; i < count; ++i) {
    Message& message = messages[i];
    const std::vector<std::string_view> originalForms =
        splitAtNul(std::string_view(bytes.data() + message.original, message.originalSize));
    const std::string_view translation(bytes.data() + translated[i].first, translated[i].second);
    const std::vector<std::string_view> forms = splitAtNul(translation);
    // A plain text has one form; a plural one has the singular's, then the plural's.
    bool usable =
        originalForms.size() <= 2 && forms.size() == (originalForms.size() == 1 ? 1u : 2u);
    for (size_t f = 0; usable && f < forms.size(); ++f) {
      usable = message.originalSize == 0 ||
               takesSameArguments(originalForms[std::min(f, originalForms.size() - 1)], forms[f]);
    }
    if (!usable) {
      // The message keeps its place but gets no forms: the order still holds for the binary
      // search, and lookUp answers nullptr for it.
      refused_.emplace_back(originalForms[0]);
      continue;
    }
    for (const std::string_view form : forms)
      message.forms.push_back(static_cast<uint32_t>(form.data() - bytes.data()));
  }
  // The views and `words` above must not be used after this move. The forms were kept as offsets,
  // which it does not disturb.
  bytes_ = std::move(bytes);
  messages_ = std::move(messages);
  return CatalogueError::None;
}

const Catalogue::Message* Catalogue::lookUp(const char* original) const {
  const auto before = [this](const Message& message, const char* key) {
    return std::strcmp(bytes_.data() + message.original, key) < 0;
  };
  const auto found = std::lower_bound(messages_.begin(), messages_.end(), original, before);
  if (found == messages_.end() || std::strcmp(bytes_.data() + found->original, original) != 0 ||
      found->forms.empty()) {
    return nullptr;
  }
  return &*found;
}

const char* Catalogue::find(const char* original) const {
  const Message* message = lookUp(original);
  return message != nullptr ? bytes_.data() + message->forms[0] : nullptr;
}

const char* Catalogue::findPlural(const char* singular, const char* plural,
                                  unsigned long long n) const {
  const Message* message = lookUp(singular);
  if (message == nullptr || message->forms.size() != 2) return nullptr;
  const size_t singularSize = std::strlen(singular);
  // For "jeu\0jeux", 8 bytes long, the plural starts at 3 + 1 = 4 and has 8 - 3 - 1 = 4 bytes. Two
  // forms mean that the original holds a NUL, so the subtraction cannot wrap.
  const std::string_view filePlural(bytes_.data() + message->original + singularSize + 1,
                                    message->originalSize - singularSize - 1);
  if (filePlural != plural) return nullptr;
  return bytes_.data() + message->forms[n == 1 ? 0 : 1];
}

CatalogueError readCatalogueFile(const std::string& path, Catalogue& catalogue) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return CatalogueError::Unreadable;
  // One byte over the limit, so that a longer file reaches read() as too large instead of being
  // cut short unnoticed.
  std::string bytes(CatalogueMaxBytes + 1, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the end and fail bits, so only the bad bit tells of a read
  // error.
  if (in.bad()) return CatalogueError::Unreadable;
  bytes.resize(static_cast<size_t>(in.gcount()));
  return catalogue.read(std::move(bytes));
}

}  // namespace i18n
