/*
 * Parses language tags into LanguageCode objects, builds their canonical spelling and reports a
 * status for them. A conversion looks the text up in the caches, normalises its bytes, parses it
 * into a fresh code, works out the canonical tag and the related codes, and only then publishes
 * the result under mutex_. One cache holds codes with language aliases folded, the other codes
 * that keep the alias. Parsing and canonicalising call back into conversion for the language, a
 * transform source and the parent, so mutex_ is held for lookups and inserts, not across a parse.
 */
#include "i18n/identifiers/languagecodeconverter.h"

#include <ctype.h>
#include <string.h>

#include <utility>

#include "base/logging.h"
#include "base/run_once.h"
#include "i18n/identifiers/languagecodeconverter_texts.h"

namespace i18n_identifiers {

// The limit counts map entries, not codes, and is applied to each cache separately. A code takes
// two entries when its canonical tag has upper-case letters (sr-latn-rs and sr-Latn-RS) and one
// otherwise (de).
int32_t FLAGS_language_code_cache_capacity = 20000;

namespace {

// Byte translation of the normaliser: 0 marks a byte no tag may contain.
struct NormalizationTable {
  // The map() initialiser zeroes the array, so a byte that the constructor does not set stays 0
  // and is rejected, including those from 0x80 up.
  char map[256];
  constexpr NormalizationTable() : map() {
    for (int c = 'a'; c <= 'z'; ++c) map[c] = static_cast<char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) map[c] = static_cast<char>(c - 'A' + 'a');
    for (int c = '0'; c <= '9'; ++c) map[c] = static_cast<char>(c);
    map[static_cast<int>('-')] = '-';
    // Underscore and hyphen become the same separator, so sr_latn_rs and sr-Latn-RS both normalise
    // to sr-latn-rs.
    map[static_cast<int>('_')] = '-';
    // Comma and semicolon become one sign, so ParseKeywords has to split on ';' alone.
    map[static_cast<int>(',')] = ';';
    map[static_cast<int>(';')] = ';';
    map[static_cast<int>('=')] = '=';
    map[static_cast<int>('@')] = '@';
  }
};
constexpr NormalizationTable kNormalization;

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return IsLower(c) || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(char c) { return IsLetter(c) || IsDigit(c); }
bool IsWordChar(char c) { return IsAlnum(c) || c == '_'; }

// True for an empty string, so a caller that needs at least one character must check the size as
// well.
bool AllOf(const std::string& s, bool (*pred)(char)) {
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

std::string ToLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string ToUpper(std::string s) {
  for (char& c : s) {
    if (IsLower(c)) c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The words of a list text: successive prefix matches of "([\w-]+),*\s*" from
// the start, stopping where it does not match.
std::vector<std::string> ListWords(const std::string& text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && (IsWordChar(text[end]) || text[end] == '-')) ++end;
    if (end == pos) break;
    words.push_back(text.substr(pos, end - pos));
    while (end < text.size() && text[end] == ',') ++end;
    while (end < text.size() && isspace(static_cast<unsigned char>(text[end]))) ++end;
    pos = end;
  }
  return words;
}

// An empty text gives one empty piece, and a separator at the end gives an empty last piece. The
// parser relies on this: en--us yields an empty subtag, which is then refused for its length.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (true) {
    size_t next = text.find(separator, pos);
    if (next == std::string::npos) {
      pieces.push_back(text.substr(pos));
      return pieces;
    }
    pieces.push_back(text.substr(pos, next - pos));
    pos = next + separator.size();
  }
}

// Rows "key:value" separated by ", "; a later key replaces an earlier one.
template <typename Map>
void AddTableRows(const std::string& text, Map* table) {
  for (const std::string& row : Split(text, ", ")) {
    // Only the first colon divides key from value; later ones stay in the value.
    size_t colon = row.find(':');
    if (colon == std::string::npos) continue;
    (*table)[row.substr(0, colon)] = row.substr(colon + 1);
  }
}

// Looks the language up in a bitmap. Two-letter codes take bits 0 to 675 and three-letter codes
// follow from 676: en is 4 * 26 + 13 = 117, which is bit 53 of word 1, and aaa is 676. Upper case
// or another length counts as unknown.
bool IsKnownLanguage(const std::string& s) {
  if ((s.size() != 2 && s.size() != 3) || !AllOf(s, IsLower)) return false;
  size_t index = s.size() == 2 ? (s[0] - 'a') * 26 + (s[1] - 'a')
                               : 676 + (s[0] - 'a') * 676 + (s[1] - 'a') * 26 + (s[2] - 'a');
  // The largest index is 18251, for zzz. An index past the last word of the array counts as
  // unknown and is not read.
  if (index >= kKnownLanguageWords * 64) return false;
  return (kKnownLanguages[index / 64] >> (index % 64)) & 1;
}

// The leftmost match of "(-[a-z0-9]-|@)": the position of the hyphen before a
// singleton or of the "@", npos when there is none.
size_t FindExtensionStart(const std::string& t) {
  // A singleton needs a hyphen on both sides. For de-u-co-phonebk the result is 2. In en-u no
  // hyphen follows the u, so it stays in the base part and fails there.
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '@') return i;
    if (t[i] == '-' && i + 2 < t.size() && (IsLower(t[i + 1]) || IsDigit(t[i + 1])) &&
        t[i + 2] == '-') {
      return i;
    }
  }
  return std::string::npos;
}

// The subtags of a text between hyphens, with their positions.
struct Piece {
  size_t begin;
  size_t end;
  size_t size() const { return end - begin; }
};

// The piece starting at `pos` (up to the next hyphen or the end).
Piece PieceAt(const std::string& t, size_t pos) {
  size_t end = t.find('-', pos);
  return Piece{pos, end == std::string::npos ? t.size() : end};
}

// Whether a piece starts at `pos`: inside the text, or just behind a trailing
// hyphen (an empty last piece).
bool PieceStartsAt(const std::string& t, size_t pos) {
  // For en-u-ca- the position after the last hyphen equals the size, and the true result lets the
  // extension parsers see the empty piece and refuse it. For en-u-ca they end one past the size,
  // which stops their loops.
  return pos < t.size() || (pos == t.size() && !t.empty() && t.back() == '-');
}

// Extension pieces hold letters and digits only.
bool PieceIsAlnum(const std::string& t, Piece p) {
  for (size_t i = p.begin; i < p.end; ++i) {
    if (!IsAlnum(t[i])) return false;
  }
  return true;
}

base::OnceWord g_once;
const LanguageCodeConverter* g_instance;

}  // namespace

// Returns true when the text holds a byte that no tag may contain, so true means failure. The
// output then has zero bytes in those places and must not be used as a tag. Its length equals that
// of the input.
bool NormalizeAndTestLanguageTag(const std::string& text, std::string* out) {
  out->resize(text.size());
  bool invalid = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Without the cast, a byte from 0x80 up would be a negative index where char is signed.
    char c = kNormalization.map[static_cast<unsigned char>(text[i])];
    invalid |= c == 0;
    (*out)[i] = c;
  }
  return invalid;
}

// ---------------------------------------------------------------------------
// Construction.

LanguageCodeConverter::LanguageCodeConverter()
    : region_converter_(&CanonicalRegionConverter::GetInstance()),
      script_converter_(&ScriptCodeConverter::GetInstance()),
      mutex_() {
  // The tables must be filled before the precached tags are converted below, because that
  // conversion runs through the ordinary parser. Lookups use normalised text, so words are
  // lower-cased here; the "key:value" rows are stored as written and need lower-case keys to be
  // found.
  for (const std::string& w : ListWords(ToLower(kPrivateUseTagsText))) private_use_tags_.insert(w);
  for (const std::string& w : ListWords(ToLower(kKnownVariantsText))) known_variants_.insert(w);
  AddTableRows(kGrandfatheredTagsText, &grandfathered_tags_);
  AddTableRows(kLanguageAliasesText, &language_aliases_);
  for (const std::string& group : Split(ToLower(kMacrolanguagesText), ";")) {
    std::vector<std::string> words = ListWords(group.substr(group.find_first_not_of(' ')));
    if (words.empty()) continue;
    // The first word of a group is the macrolanguage, the rest are the languages accepted behind
    // it. Groups with the same first word add up.
    std::set<std::string>& members = macrolanguages_[words[0]];
    members.insert(words.begin() + 1, words.end());
  }
  for (size_t i = 0; i < kTimeZoneKeywordAliasCount; ++i) {
    keyword_aliases_[kTimeZoneKeywordAliases[i].key] = kTimeZoneKeywordAliases[i].value;
  }
  // Added after the time zone names, so a row here replaces an entry of the same name.
  AddTableRows(kKeywordAliasesText, &keyword_aliases_);

  // The empty code refers to itself everywhere; "und" is its own language and
  // base, and its parent is the empty code.
  auto empty = std::unique_ptr<LanguageCode>(new LanguageCode());
  empty->language_ = empty->base_ = empty->parent_ = empty.get();
  auto und = std::unique_ptr<LanguageCode>(new LanguageCode());
  und->tag_ = "und";
  und->language_ = und->base_ = und.get();
  und->parent_ = empty.get();
  // Moving a unique_ptr leaves the object at its address, so these raw pointers stay valid for as
  // long as owned_ holds the two codes.
  empty_code_ = empty.get();
  undetermined_code_ = und.get();
  owned_.push_back(std::move(empty));
  owned_.push_back(std::move(und));
  for (Cache* cache : {&folded_cache_, &non_folded_cache_}) {
    (*cache)["root"] = empty_code_;
    (*cache)["und"] = undetermined_code_;
  }

  for (Cache* cache : {&strict_precache_, &lenient_precache_}) {
    (*cache)[""] = empty_code_;
    (*cache)["und"] = undetermined_code_;
  }
  // Stores each result under the listed and the canonical spelling, so that later lookups of
  // either need no lock. The calls go through this object and not through GetInstance, because
  // g_instance is not set until the constructor has returned. The codes also enter folded_cache_
  // and count towards its capacity.
  for (const std::string& tag : Split(kPrecachedTagsText, ",")) {
    const LanguageCode& strict = FromOther(tag);
    strict_precache_[tag] = &strict;
    strict_precache_[strict.ToString()] = &strict;
    const LanguageCode& lenient = FromOtherLenient(tag);
    lenient_precache_[tag] = &lenient;
    lenient_precache_[lenient.ToString()] = &lenient;
  }
}

LanguageCodeConverter::~LanguageCodeConverter() = default;

void LanguageCodeConverter::Create() { g_instance = new LanguageCodeConverter(); }

const LanguageCodeConverter& LanguageCodeConverter::GetInstance() {
  base::RunOnce(&g_once, &LanguageCodeConverter::Create);
  return *g_instance;
}

// ---------------------------------------------------------------------------
// Conversion.

const LanguageCode* LanguageCodeConverter::Lookup(const std::string& key, const Cache* precache,
                                                  const Cache& cache) const {
  // A miss here goes on to the cache, which other threads may be changing and which therefore
  // needs the lock.
  if (precache != nullptr) {
    auto it = precache->find(key);
    if (it != precache->end() && it->second != nullptr) return it->second;
  }
  base::MutexLock lock(&mutex_);
  auto it = cache.find(key);
  return it == cache.end() ? nullptr : it->second;
}

// Takes over a finished code and stores it under its keys, or returns the one already there. The
// lookup is repeated under the lock because two threads may have missed and parsed the same tag at
// once; without it the second would store another object, and comparing codes by address would
// fail.
const LanguageCode& LanguageCodeConverter::Publish(std::unique_ptr<LanguageCode> code,
                                                   const std::vector<std::string>& keys,
                                                   Cache* cache) const {
  base::MutexLock lock(&mutex_);
  for (const std::string& key : keys) {
    auto it = cache->find(key);
    if (it != cache->end()) return *it->second;  // another thread won; `code` is dropped
  }
  // A full cache publishes nothing more: every published code stays cached,
  // so a tag always gives its one object and memory stays bounded.
  if (static_cast<int64_t>(cache->size()) >= FLAGS_language_code_cache_capacity) {
    return *undetermined_code_;
  }
  const LanguageCode* published = code.get();
  // Up to two keys are added after one size check, so a cache one short of its limit can end one
  // above it: 19999 entries become 20001.
  for (const std::string& key : keys) (*cache)[key] = published;
  owned_.push_back(std::move(code));
  return *published;
}

// An early check that saves a useless parse. Publish checks again, since another thread may fill
// the cache in between.
bool LanguageCodeConverter::IsFull(const Cache& cache) const {
  base::MutexLock lock(&mutex_);
  return static_cast<int64_t>(cache.size()) >= FLAGS_language_code_cache_capacity;
}

// In strict mode an error discards the code. In lenient mode a code whose language passed
// survives: en-foo fails at foo but still gives en, because ParseBaseLocale sets the language
// before it reports the error.
bool LanguageCodeConverter::KeepAfterFailure(ParsingStatus status, const LanguageCode& code,
                                             bool strict) const {
  if (status == NO_ERROR) return true;
  return !strict && code.language_ != nullptr;
}

const LanguageCode& LanguageCodeConverter::FromOtherFolded(const std::string& text,
                                                           bool strict) const {
  if (text.empty()) return *empty_code_;
  // The precaches are complete only once construction is over; until then
  // they are read by the constructing thread alone.
  const Cache* precache = strict ? &strict_precache_ : &lenient_precache_;
  if (const LanguageCode* hit = Lookup(text, precache, folded_cache_)) return *hit;
  if (text.size() > kMaxLanguageTagLength) return *undetermined_code_;

  std::string normalized;
  if (NormalizeAndTestLanguageTag(text, &normalized)) return *undetermined_code_;
  if (normalized != text) {
    if (const LanguageCode* hit = Lookup(normalized, precache, folded_cache_)) return *hit;
  }

  // Caches only grow, so a tag missed by a full cache can only give "und".
  if (IsFull(folded_cache_)) return *undetermined_code_;
  std::unique_ptr<LanguageCode> code(new LanguageCode());
  ParsingStatus status = InternalParse(normalized, code.get(), FOLD_SYNONYMS);
  if (!KeepAfterFailure(status, *code, strict)) return *undetermined_code_;
  // Must run before publishing and without mutex_ held: it converts the parent and base codes, and
  // those conversions take the lock themselves.
  CalculateCanonicalized(normalized, code.get());

  const LanguageCode& language_code = *code;
  std::string s;
  CHECK_AT("i18n/identifiers/languagecodeconverter.cc", __LINE__,
           !NormalizeAndTestLanguageTag(language_code.ToString(), &s));
  // Folding or reordering may lead to a tag that is already cached: he becomes iw. The input
  // spelling is not stored as a key, so unless it is precached such a text is parsed again on the
  // next call and finds the shared object here.
  if (s != normalized) {
    if (const LanguageCode* hit = Lookup(s, precache, folded_cache_)) return *hit;
  }
  // Copied beforehand, because the call below moves the code and builds the key list in an
  // unspecified order.
  std::string tag = code->tag_;
  return Publish(std::move(code), {s, tag}, &folded_cache_);
}

const LanguageCode& LanguageCodeConverter::FromOtherNonFolded(const std::string& text,
                                                              bool strict) const {
  if (text.empty()) return *empty_code_;
  // No precache is passed, since the precaches hold folded codes and could answer he with iw.
  if (const LanguageCode* hit = Lookup(text, nullptr, non_folded_cache_)) return *hit;
  if (text.size() > kMaxLanguageTagLength) return *undetermined_code_;

  std::string normalized;
  if (NormalizeAndTestLanguageTag(text, &normalized)) return *undetermined_code_;
  if (normalized != text) {
    if (const LanguageCode* hit = Lookup(normalized, nullptr, non_folded_cache_)) return *hit;
  }

  // The folded code serves whenever folding changed nothing.
  const LanguageCode& folded = FromOtherFolded(normalized, true);
  // For en-us the folded code is en-US, the keys agree and both modes share one object. For he the
  // folded key is iw, so a separate code is parsed below. Grandfathered tags are replaced in
  // either mode, so they take the folded code too.
  std::string folded_key;
  NormalizeAndTestLanguageTag(folded.ToString(), &folded_key);
  if (folded_key == normalized || grandfathered_tags_.count(normalized)) return folded;

  if (IsFull(non_folded_cache_)) return *undetermined_code_;
  std::unique_ptr<LanguageCode> code(new LanguageCode());
  ParsingStatus status = InternalParse(normalized, code.get(), DISTINGUISH_SYNONYMS);
  if (!KeepAfterFailure(status, *code, strict)) return *undetermined_code_;
  CalculateCanonicalized(normalized, code.get());
  std::string tag = code->tag_;
  // Unlike in the folded path, the normalised input is a key here. If another spelling has already
  // stored the canonical tag, Publish returns that object and adds no key.
  return Publish(std::move(code), {normalized, tag}, &non_folded_cache_);
}

const LanguageCode& LanguageCodeConverter::FromOtherInMode(const std::string& text,
                                                           SynonymMode mode) const {
  return mode == DISTINGUISH_SYNONYMS ? FromOtherNonFolded(text, true) : FromOtherFolded(text, true);
}

// ---------------------------------------------------------------------------
// Parsing.

ParsingStatus LanguageCodeConverter::InternalParse(const std::string& text, LanguageCode* code,
                                                   SynonymMode mode) const {
  // Divides the text into a base part and either an @ keyword list or a run of singleton
  // extensions; the two forms cannot be mixed. For de-u-co-phonebk the base is de and the
  // singleton stands at position 3. A start of 0 would leave no language.
  const size_t start = FindExtensionStart(text);
  if (start == 0) return INVALID_LANGUAGE_CODE;
  const bool has_extensions = start != std::string::npos;
  const bool keywords = has_extensions && text[start] == '@';
  if (has_extensions && !keywords && text.find('@', start) != std::string::npos) {
    return INVALID_LANGUAGE_CODE;
  }

  ParsingStatus status = ParseBaseLocale(has_extensions ? text.substr(0, start) : text, code, mode,
                                         has_extensions);
  if (status != NO_ERROR || !has_extensions) return status;
  if (keywords) return ParseKeywords(text.substr(start + 1), code);

  size_t pos = start + 1;  // the singleton
  // On success each extension parser leaves pos on the next singleton or at the end of the text,
  // and this loop depends on that to go on or stop.
  while (status == NO_ERROR && pos < text.size()) {
    if (pos + 1 == text.size()) return INVALID_LANGUAGE_CODE;
    const char singleton = text[pos];
    pos += 2;
    if (singleton == 'u') {
      status = ParseUnicodeExtension(text, &pos, code);
    } else if (singleton == 't') {
      status = ParseTransformExtension(text, &pos, code, mode);
    } else if (singleton == 'x') {
      status = ParsePrivateUse(text, &pos, code);
    } else {
      status = INVALID_LANGUAGE_CODE;
    }
  }
  return status;
}

ParsingStatus LanguageCodeConverter::ParseKeywords(const std::string& text,
                                                   LanguageCode* code) const {
  for (const std::string& piece : Split(text, ";")) {
    std::vector<std::string> parts = Split(piece, "=");
    // Exactly one '=' is required, so a trailing ';' or nothing after the @ fails here, while a
    // key with an empty value passes.
    if (parts.size() != 2 || parts[0] == "attribute") return ILLFORMED_LANGUAGE_CODE;
    // For calendar=gregorian the key becomes ca and the value gregory, giving -u-ca-gregory. A
    // name missing from the table is an error; a value missing from it is kept as written.
    auto key = keyword_aliases_.find(parts[0]);
    if (key == keyword_aliases_.end()) return ILLFORMED_LANGUAGE_CODE;
    // Names and values share one map, so a name may map to something that is
    // no u-extension key; such a keyword would make a broken tag.
    if (key->second.size() != 2 || !AllOf(key->second, IsAlnum)) return ILLFORMED_LANGUAGE_CODE;
    std::string value = parts[1];
    // The word traditional has one translation for co and another for nu, which a single shared
    // map cannot hold, so the key decides before the lookup.
    if (value == "traditional" && key->second == "co") {
      value = "trad";
    } else if (value == "traditional" && key->second == "nu") {
      value = "traditio";
    } else {
      auto alias = keyword_aliases_.find(value);
      if (alias != keyword_aliases_.end()) value = alias->second;
    }
    // The value goes into the tag's u extension, so it must be made of
    // u-extension value pieces: 3 to 8 letters or digits.
    if (!value.empty()) {
      for (const std::string& value_piece : Split(value, "-")) {
        if (value_piece.size() < 3 || value_piece.size() > 8 || !AllOf(value_piece, IsAlnum)) {
          return ILLFORMED_LANGUAGE_CODE;
        }
      }
    }
    // A repeated key keeps its last value.
    code->unicode_keywords_[key->second] = value;
  }
  return NO_ERROR;
}

ParsingStatus LanguageCodeConverter::ParseUnicodeExtension(const std::string& text, size_t* pos,
                                                           LanguageCode* code) const {
  if (!code->unicode_keywords_.empty()) return ILLFORMED_LANGUAGE_CODE;
  bool consumed = false;
  bool have_key = false;
  std::string key;
  size_t value_begin = 0, value_end = 0;
  // Stores the key collected so far with its value. It has to run wherever a key can end: before
  // the next key, at a singleton and after the loop. Leaving one out would lose a keyword.
  auto close_key = [&]() {
    if (!have_key) return;
    std::string value = value_end > value_begin ? text.substr(value_begin, value_end - value_begin)
                                                : std::string();
    // The value true is dropped, so u-kn-true and u-kn give the same canonical tag.
    if (value == "true") value.clear();
    code->unicode_keywords_[key] = value;
  };
  // For de-u-co-phonebk pos is 5 on entry: co becomes the key, phonebk spans 8 to 15, and pos ends
  // at 16, past the size of 15.
  while (PieceStartsAt(text, *pos)) {
    Piece p = PieceAt(text, *pos);
    if (p.size() == 0) return ILLFORMED_LANGUAGE_CODE;
    if (!PieceIsAlnum(text, p)) return ILLEGAL_CHARACTERS;
    if (p.size() == 1) {
      // Refuses an extension without content, as in en-u-x-a.
      if (!consumed) return ILLFORMED_LANGUAGE_CODE;
      close_key();
      return NO_ERROR;  // *pos is the next singleton
    }
    if (p.size() == 2) {
      close_key();
      key = text.substr(p.begin, 2);
      have_key = true;
      value_begin = value_end = 0;
    } else {
      if (!have_key) return ILLFORMED_LANGUAGE_CODE;
      // A value_end of 0 means that the key has no value yet. For ca-islamic-civil the begin stays
      // on islamic while the end moves on to civil, so the value keeps its inner hyphen.
      if (value_end == 0) value_begin = p.begin;
      value_end = p.end;
    }
    consumed = true;
    *pos = p.end + 1;
  }
  if (!consumed) return ILLFORMED_LANGUAGE_CODE;
  close_key();
  *pos = text.size();
  return NO_ERROR;
}

ParsingStatus LanguageCodeConverter::ParseTransformExtension(const std::string& text, size_t* pos,
                                                             LanguageCode* code,
                                                             SynonymMode mode) const {
  // A second t extension is refused; the first has left a source or a field behind.
  if (code->transform_source_ != nullptr || !code->transform_fields_.empty()) {
    return ILLFORMED_LANGUAGE_CODE;
  }
  size_t source_begin = *pos, source_end = *pos;
  bool in_source = true;
  bool field_consumed = false;
  std::string key;
  bool have_key = false;
  size_t value_begin = 0, value_end = 0;
  // A key needs a value; false when the last key has none.
  auto close_key = [&]() {
    if (!have_key) return true;
    if (value_end == 0) return false;
    code->transform_fields_[key] = text.substr(value_begin, value_end - value_begin);
    field_consumed = true;
    return true;
  };
  bool at_singleton = false;
  while (PieceStartsAt(text, *pos)) {
    Piece p = PieceAt(text, *pos);
    if (p.size() == 0) return ILLFORMED_LANGUAGE_CODE;
    if (!PieceIsAlnum(text, p)) return ILLEGAL_CHARACTERS;
    if (p.size() == 1) {
      at_singleton = true;
      break;
    }
    // A letter followed by a digit starts a field, while two-letter languages and regions remain
    // part of the source. In en-t-ja-m0-und the source is ja and the field m0 has the value und.
    const bool is_key = p.size() == 2 && IsLetter(text[p.begin]) && IsDigit(text[p.begin + 1]);
    if (is_key) {
      if (!close_key()) return ILLFORMED_LANGUAGE_CODE;
      in_source = false;
      key = text.substr(p.begin, 2);
      have_key = true;
      value_begin = value_end = 0;
    } else if (in_source) {
      source_end = p.end;
    } else {
      if (value_end == 0) value_begin = p.begin;
      value_end = p.end;
    }
    *pos = p.end + 1;
  }
  // At a singleton pos already stands where InternalParse goes on; otherwise it is brought back
  // from one past the end.
  if (!at_singleton) *pos = text.size();
  if (!close_key()) return ILLFORMED_LANGUAGE_CODE;
  const bool has_source = source_end > source_begin;
  if (!has_source && !field_consumed) return ILLFORMED_LANGUAGE_CODE;
  if (has_source) {
    const std::string source = text.substr(source_begin, source_end - source_begin);
    // The source is converted in the same mode, so the code points to a shared object. Its pieces
    // have at least two characters, so it holds no singleton and cannot nest another extension.
    const LanguageCode& converted = FromOtherInMode(source, mode);
    // The result "und" is both a proper source and the sign of a failure; the status tells the two
    // apart.
    if (&converted == undetermined_code_) {
      CodeStatus status = GetStatusInMode(source, mode);
      if (status == ILL_FORMED) return ILLFORMED_LANGUAGE_CODE;
      if (status == UNKNOWN) return INVALID_LANGUAGE_CODE;
    }
    code->transform_source_ = &converted;
  }
  return NO_ERROR;
}

ParsingStatus LanguageCodeConverter::ParsePrivateUse(const std::string& text, size_t* pos,
                                                     LanguageCode* code) const {
  // Takes the whole rest of the text. After x a single character is an ordinary piece, so in
  // en-x-a-u-ca no u extension begins. For en-x- nothing is left and the first check fails.
  const size_t begin = *pos;
  if (begin >= text.size()) return ILLFORMED_LANGUAGE_CODE;
  while (*pos <= text.size()) {
    Piece p = PieceAt(text, *pos);
    if (p.size() < 1 || p.size() > 8) return ILLFORMED_LANGUAGE_CODE;
    if (!PieceIsAlnum(text, p)) return ILLEGAL_CHARACTERS;
    *pos = p.end + 1;
    if (p.end == text.size()) break;
  }
  code->private_use_ = text.substr(begin);
  *pos = text.size();
  return NO_ERROR;
}

ParsingStatus LanguageCodeConverter::ParseBaseLocale(const std::string& base_text,
                                                     LanguageCode* code, SynonymMode mode,
                                                     bool has_extensions) const {
  std::string text = base_text;
  bool replaced = false;
  // Replaces a grandfathered base as a whole, before it is divided, so its parts are not checked
  // as subtags. base_text keeps the input for the comparison further down.
  auto grandfathered = grandfathered_tags_.find(text);
  if (grandfathered != grandfathered_tags_.end()) {
    text = grandfathered->second;
    replaced = true;
  }

  // Split returns at least one piece, so the first take has something to read.
  const std::vector<std::string> subtags = Split(text, "-");
  size_t next = 0;
  // Takes the next subtag, checking its length and characters.
  auto take = [&](std::string* subtag) {
    *subtag = subtags[next++];
    if (subtag->empty() || subtag->size() > 8) return ILLEGAL_SUBTAG_LENGTH;
    if (!AllOf(*subtag, IsAlnum)) return ILLEGAL_CHARACTERS;
    return NO_ERROR;
  };

  std::string language;
  std::string subtag;
  ParsingStatus status = NO_ERROR;
  // Whether the language subtag passed its own checks (an unknown extended
  // language below does not undo that).
  bool language_valid = false;
  // A private-use tag is taken whole, and next moves past the last subtag so that nothing more is
  // parsed.
  if (IsPrivateUseTag(text)) {
    language = text;
    next = subtags.size();
    language_valid = true;
  } else if ((status = take(&language)) == NO_ERROR) {
    if (language.size() < 2 || !AllOf(language, IsLetter)) {
      status = ILLFORMED_LANGUAGE_CODE;
    } else if (!IsKnownLanguage(language)) {
      status = INVALID_LANGUAGE_CODE;
    } else {
      language_valid = true;
    }
  }
  bool subtag_pending = false;
  if (status == NO_ERROR && next < subtags.size()) {
    status = take(&subtag);
    subtag_pending = status == NO_ERROR;
    // Three letters after the language can only be an extended language, as regions have two
    // letters or three digits. If the table lists yue under zh, zh-yue becomes plain yue; a subtag
    // not listed under its language is an error.
    if (status == NO_ERROR && subtag.size() == 3 && AllOf(subtag, IsLetter)) {
      auto group = macrolanguages_.find(language);
      if (IsKnownLanguage(subtag) && group != macrolanguages_.end() && group->second.count(subtag)) {
        language = subtag;
        subtag_pending = false;
      } else {
        status = INVALID_LANGUAGE_CODE;
      }
    }
  }
  // Comes after the extended language, so that a language put in its place is folded too.
  if (mode == FOLD_SYNONYMS) {
    auto alias = language_aliases_.find(language);
    if (alias != language_aliases_.end()) language = alias->second;
  }

  // A language that failed its checks leaves the code without one, so that
  // even a lenient parse gives "und".
  if (language_valid) {
    // A text that is nothing but its unchanged language is its own language code; looking it up
    // here would parse the same text again without end. Otherwise the shared code is fetched: de
    // for de-u-co-phonebk, or iw for he when folding.
    if (replaced || has_extensions || language != base_text) {
      const LanguageCode& whole = FromOtherInMode(language, mode);
      // An alias may stand for more than a language, so script, region and variants are copied as
      // well. Explicit subtags below overwrite the script and region and add to the variants.
      code->language_ = whole.language_;
      code->script_ = whole.script_;
      code->region_ = whole.region_;
      code->has_script_ = whole.has_script_;
      code->has_region_ = whole.has_region_;
      code->variants_ = whole.variants_;
    } else {
      code->language_ = code;
    }
  }
  if (status != NO_ERROR) return status;
  // A subtag that was read ahead and is no extended language still waits to be examined; otherwise
  // the next one is taken here.
  if (!subtag_pending) {
    if (next == subtags.size()) return NO_ERROR;
    if ((status = take(&subtag)) != NO_ERROR) return status;
  }

  auto advance = [&](bool* done) {
    *done = next == subtags.size();
    return *done ? NO_ERROR : take(&subtag);
  };
  bool done = false;
  // Script, region and variants are told apart by shape and accepted in this order, so no step has
  // to look back: sr-latn-rs passes through the first two blocks, de-de skips the first.
  if (subtag.size() == 4 && AllOf(subtag, IsLetter)) {
    CodeStatus script_status = script_converter_->GetStatus(subtag);
    if (script_status == ILL_FORMED) return ILLFORMED_LANGUAGE_CODE;
    if (script_status == UNKNOWN) return INVALID_LANGUAGE_CODE;
    code->script_ = script_converter_->FromOther(subtag);
    code->has_script_ = true;
    if ((status = advance(&done)) != NO_ERROR || done) return status;
  }
  if ((subtag.size() == 2 && AllOf(subtag, IsLetter)) ||
      (subtag.size() == 3 && AllOf(subtag, IsDigit))) {
    CodeStatus region_status = region_converter_->GetStatus(subtag);
    if (region_status == ILL_FORMED) return ILLFORMED_LANGUAGE_CODE;
    if (region_status == UNKNOWN) return INVALID_LANGUAGE_CODE;
    code->region_ = region_converter_->FromOther(subtag);
    code->has_region_ = true;
    if ((status = advance(&done)) != NO_ERROR || done) return status;
  }
  // Variants have five to eight characters, or four with a leading digit, which keeps them apart
  // from a four-letter script.
  while (subtag.size() >= 5 || (subtag.size() == 4 && IsDigit(subtag[0]))) {
    if (!known_variants_.count(subtag)) return INVALID_LANGUAGE_CODE;
    std::string variant = ToUpper(subtag);
    for (const std::string& earlier : code->variants_) {
      if (earlier == variant) return INVALID_LANGUAGE_CODE;  // a variant may appear once
    }
    code->variants_.push_back(variant);
    if ((status = advance(&done)) != NO_ERROR || done) return status;
  }
  // Reached when a subtag fits no remaining place: en-us-foo stops at foo, and en-us-latn at latn,
  // because a script cannot follow a region.
  return ILLEGAL_SUBTAG;
}

// ---------------------------------------------------------------------------
// Canonical form.

void AppendExtensions(const LanguageCode& code, std::string* tag) {
  // Private use has to be written last, because ParsePrivateUse takes everything after x. The maps
  // are ordered by key, so u-nu-latn-ca-buddhist and u-ca-buddhist-nu-latn end in the same tag.
  if (code.transform_source() != nullptr || !code.transform_fields().empty()) {
    *tag += "-t";
    if (code.transform_source() != nullptr) *tag += "-" + code.transform_source()->ToString();
    for (const auto& field : code.transform_fields()) {
      *tag += "-" + field.first;
      if (!field.second.empty()) *tag += "-" + field.second;
    }
  }
  if (!code.unicode_keywords().empty()) {
    *tag += "-u";
    for (const auto& keyword : code.unicode_keywords()) {
      *tag += "-" + keyword.first;
      if (!keyword.second.empty()) *tag += "-" + keyword.second;
    }
  }
  if (!code.private_use().empty()) *tag += "-x-" + code.private_use();
}

// Fills in tag_, base_ and parent_ of a parsed code, whose language_ must be set. For sr-latn-rs
// the tag is sr-Latn-RS, and parent and base are both sr-Latn.
void LanguageCodeConverter::CalculateCanonicalized(const std::string& normalized,
                                                   LanguageCode* code) const {
  // A code that is its own language has no tag_ yet, so the normalised text stands in for it.
  std::string tag = code->language_ == code ? normalized : code->language_->tag_;
  std::string script_text, region_text;
  if (code->has_script_) {
    script_text = script_converter_->ToOther(code->script_);
    tag += "-" + script_text;
  }
  const std::string prefix = tag;
  if (code->has_region_) {
    region_text = region_converter_->ToOther(code->region_);
    tag += "-" + region_text;
  }
  for (const std::string& variant : code->variants_) tag += "-" + variant;
  std::string extensions;
  AppendExtensions(*code, &extensions);
  code->tag_ = tag + extensions;

  code->base_ = code;
  // A bare language, with or without extensions, has no subtag to drop and is its own base.
  // Stopping here also ends the chain of parent conversions.
  if (!code->has_script_ && !code->has_region_ && code->variants_.empty()) {
    code->parent_ = empty_code_;
    return;
  }
  // The parent drops the last script, region or variant subtag.
  std::string parent = code->language_ == code ? normalized : code->language_->tag_;
  // One part is dropped: the last variant, else the region, else the script. Extensions stay, so
  // de-DE-u-co-phonebk has the parent de-u-co-phonebk.
  const size_t keep_variants = code->variants_.empty() ? 0 : code->variants_.size() - 1;
  const bool keep_region = code->has_region_ && !code->variants_.empty();
  const bool keep_script = code->has_script_ && (code->has_region_ || !code->variants_.empty());
  if (keep_script) parent += "-" + script_text;
  if (keep_region) parent += "-" + region_text;
  for (size_t i = 0; i < keep_variants; ++i) parent += "-" + code->variants_[i];
  parent += extensions;
  // Converted without folding, so a he-IL that was kept apart has the parent he and not iw. Each
  // parent is one subtag shorter, so the recursion ends.
  code->parent_ = &FromOtherNonFolded(parent, true);
  // The parent of en-US equals the prefix en and serves as base. The parent of sr-Latn is sr,
  // which sorts before the prefix, so the code stays its own base. For de-DE-u-co-phonebk the
  // parent sorts after de, and the base de is converted separately.
  if (parent == prefix) {
    code->base_ = code->parent_;
  } else if (parent.compare(prefix) > 0) {
    code->base_ = &FromOtherNonFolded(prefix, true);
  }
}

// ---------------------------------------------------------------------------
// Status.

CodeStatus LanguageCodeConverter::GetCodeStatus(const LanguageCode& code) const {
  if (code.has_region_ && region_converter_->GetCodeStatus(code.region_) == PRIVATE_USE) {
    return PRIVATE_USE;
  }
  const std::string& language = code.language_->tag_;
  if (IsPrivateUseTag(language)) return PRIVATE_USE;
  // A he kept by DISTINGUISH_SYNONYMS is found here; folding would already have replaced it with
  // iw.
  if (language_aliases_.count(language)) return DEPRECATED;
  return VALID;
}

ParsingStatus LanguageCodeConverter::GetParsingStatus(const std::string& text,
                                                     SynonymMode mode) const {
  std::string normalized;
  if (NormalizeAndTestLanguageTag(text, &normalized)) return ILLEGAL_CHARACTERS;
  if (text.size() > kMaxLanguageTagLength) return ILLEGAL_SUBTAG_LENGTH;
  // The code may come to point to itself, so it must not outlive this call or be published; only
  // the error of the parse is wanted.
  LanguageCode scratch;
  return InternalParse(normalized, &scratch, mode);
}

CodeStatus LanguageCodeConverter::GetStatusInMode(const std::string& text, SynonymMode mode) const {
  std::string normalized;
  if (NormalizeAndTestLanguageTag(text, &normalized)) return ILL_FORMED;
  if (text.size() > kMaxLanguageTagLength) return ILL_FORMED;
  const LanguageCode& code = FromOtherInMode(text, mode);
  if (&code == undetermined_code_ && text != "und") {
    switch (GetParsingStatus(normalized, mode)) {
      case ILLFORMED_LANGUAGE_CODE:
      case ILLEGAL_SUBTAG_LENGTH:
      case ILLEGAL_CHARACTERS:
        return ILL_FORMED;
      // Takes in INVALID_LANGUAGE_CODE and ILLEGAL_SUBTAG, as for en-us-foo, and also NO_ERROR,
      // which occurs when a tag parses but a full cache left it without an object.
      default:
        return UNKNOWN;
    }
  }
  return GetCodeStatus(code);
}

// ---------------------------------------------------------------------------
// Well-known codes.

#define VZD_WELL_KNOWN_LANGUAGE_CODE(name, tag)                                 \
  const LanguageCode& name() {                                                  \
    static const LanguageCode& code = LanguageCodeConverter::GetInstance().FromOther(tag); \
    return code;                                                                \
  }

// Each function looks its tag up on the first call and keeps the reference in a local static,
// which C++ initialises once even when several threads arrive together. Hebrew uses iw, the
// spelling that he folds into.
VZD_WELL_KNOWN_LANGUAGE_CODE(EmptyLanguageCode, "")
VZD_WELL_KNOWN_LANGUAGE_CODE(ArabicLanguageCode, "ar")
VZD_WELL_KNOWN_LANGUAGE_CODE(ChineseLanguageCode, "zh")
VZD_WELL_KNOWN_LANGUAGE_CODE(EnglishLanguageCode, "en")
VZD_WELL_KNOWN_LANGUAGE_CODE(CanadianEnglishLanguageCode, "en-CA")
VZD_WELL_KNOWN_LANGUAGE_CODE(AmericanEnglishLanguageCode, "en-US")
VZD_WELL_KNOWN_LANGUAGE_CODE(HebrewLanguageCode, "iw")
VZD_WELL_KNOWN_LANGUAGE_CODE(JapaneseLanguageCode, "ja")
VZD_WELL_KNOWN_LANGUAGE_CODE(KoreanLanguageCode, "ko")
VZD_WELL_KNOWN_LANGUAGE_CODE(PolishLanguageCode, "pl")
VZD_WELL_KNOWN_LANGUAGE_CODE(UndeterminedLanguageCode, "und")

#undef VZD_WELL_KNOWN_LANGUAGE_CODE

}  // namespace i18n_identifiers
