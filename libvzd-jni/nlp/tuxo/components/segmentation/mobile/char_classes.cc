/*
 * Answers three questions about one character given as UTF-8 bytes: whether it is whitespace,
 * which break it stands for, and whether it belongs to the Thai marks that carry their own class.
 * Two lazily built tables back the answers, and a namespace-scope constant touches both during
 * static initialization. The mark table is filled by cutting a space-separated literal into
 * characters; the whitespace test drops the separators, so filling it depends on the whitespace
 * table.
 */
#include "nlp/tuxo/components/segmentation/mobile/char_classes.h"

#include <iterator>
#include <unordered_set>

#include "base/logging.h"

namespace nlp_tuxo {
namespace mobile {

namespace {

// The location that a duplicate table entry reports.
constexpr char kMapUtilSource[] = "util/qmb/map_util";

// U+2028 and U+2029 first, then the other whitespace characters.
constexpr const char* kWhitespaceChars[] = {
    "\u2028", "\u2029", " ",      "\u00A0", "\u1680", "\u180E", "\u202F",
    "\u205F", "\u3000", "\uE5E5", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
};

// Thai vowel and tone marks that attach to the preceding consonant.
constexpr char kDependentMarks[] =
    "\u0E30 \u0E34 \u0E35 \u0E37 \u0E36 \u0E38 \u0E39 \u0E31 \u0E32 \u0E33 \u0E45 "
    "\u0E48 \u0E49 \u0E4A \u0E4B \u0E47 \u0E4C";

constexpr char kLineSeparator[] = "\u2028";
constexpr char kParagraphSeparator[] = "\u2029";

const std::unordered_set<std::string>& WhitespaceChars() {
  // Allocated once and not destroyed, so a lookup made during static destruction still finds the
  // set.
  static const auto* const chars =
      new std::unordered_set<std::string>(std::begin(kWhitespaceChars), std::end(kWhitespaceChars));
  return *chars;
}

const std::unordered_map<std::string, int>& DependentMarkClasses() {
  static const auto* const classes = [] {
    auto* map = new std::unordered_map<std::string, int>();
    char_classes_internal::InsertCharClasses(kDependentMarks, kDependentMarkClass, map);
    return map;
  }();
  return *classes;
}

// Built while the library loads rather than on the first segmentation.
const bool tables_built_at_load = (WhitespaceChars(), DependentMarkClasses(), true);

int Utf8LengthOfLead(unsigned char lead) {
  // A stray continuation byte (0x80 to 0xBF) also counts as one byte, so a cut always advances.
  // The Thai marks start with 0xE0 and give 3.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

bool InsertIfNotPresent(std::unordered_map<std::string, int>* collection, const std::string& key,
                        int data) {
  // An existing key keeps its old value, and the false returned then is what makes the caller's
  // check fail.
  return collection->emplace(key, data).second;
}

}  // namespace

namespace char_classes_internal {

void InsertCharClasses(StringPiece text, int char_class,
                       std::unordered_map<std::string, int>* classes) {
  size_t i = 0;
  while (i < text.size()) {
    size_t length = Utf8LengthOfLead(static_cast<unsigned char>(text[i]));
    // Without this clip a truncated last character would be read past the end of the text.
    if (length > text.size() - i) length = text.size() - i;
    const std::string key(text.data() + i, length);
    i += length;
    if (IsWhitespaceToken(key)) continue;
    std::unordered_map<std::string, int>* const collection = classes;
    const int data = char_class;
    CHECK_AT(kMapUtilSource, 374, InsertIfNotPresent(collection, key, data))
        << "duplicate key: " << key;
  }
}

}  // namespace char_classes_internal

bool IsWhitespaceToken(StringPiece word) {
  if (word.empty()) return false;
  if (word[0] == '\t' || word[0] == '\n') return true;
  return WhitespaceChars().count(std::string(word.data(), word.size())) != 0;
}

int BreakKindOf(StringPiece word) {
  if (word.empty()) return 0;
  if (word[0] == '\n') return 2;
  // U+2028 and U+2029 are also in the whitespace table, so they must be compared before the
  // general test, which would return 1.
  if (word == kLineSeparator) return 2;
  if (word == kParagraphSeparator) return 3;
  if (word[0] == '\t') return 1;
  if (IsWhitespaceToken(word)) return 1;
  return 0;
}

int CharClassOf(StringPiece word) {
  const auto& classes = DependentMarkClasses();
  const auto it = classes.find(std::string(word.data(), word.size()));
  return it != classes.end() ? it->second : kOrdinaryCharClass;
}

}  // namespace mobile
}  // namespace nlp_tuxo
