// The process-wide converter of language tags. It parses BCP 47 tags and the
// ICU locale form (en_US@calendar=gregorian), canonicalises them and publishes
// one LanguageCode per canonical tag. A text it cannot convert gives the
// undetermined code "und"; the status operations say why.
//
//   const LanguageCodeConverter& c = LanguageCodeConverter::GetInstance();
//   const LanguageCode& code = c.FromOther("EN_us");   // en-US
//   if (&code == &AmericanEnglishLanguageCode()) ...
#ifndef VZD_I18N_IDENTIFIERS_LANGUAGECODECONVERTER_H_
#define VZD_I18N_IDENTIFIERS_LANGUAGECODECONVERTER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/port/mutex.h"
#include "i18n/identifiers/codeconverter.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/regioncode.h"
#include "i18n/identifiers/scriptcode.h"

namespace i18n_identifiers {

// The result of a parse.
enum ParsingStatus {
  NO_ERROR = 0,
  ILLFORMED_LANGUAGE_CODE = 1,
  INVALID_LANGUAGE_CODE = 2,
  ILLEGAL_SUBTAG_LENGTH = 3,
  ILLEGAL_SUBTAG = 4,
  ILLEGAL_CHARACTERS = 5,
  PARSING_STATUS_COUNT = 6,
};

enum SynonymMode {
  FOLD_SYNONYMS = 0,        // language aliases are replaced by their targets
  DISTINGUISH_SYNONYMS = 1,  // aliases stay as written
};

// The number of keys each conversion cache holds at most. Once a cache is
// full, tags it does not hold convert to "und".
extern int32_t FLAGS_language_code_cache_capacity;

// Texts longer than this are not tags: they convert to "und".
constexpr size_t kMaxLanguageTagLength = 255;

// Writes the normalised text (lower case, "_" as "-", "," as ";") to `out` and
// returns true when the text holds a byte that no tag may contain.
bool NormalizeAndTestLanguageTag(const std::string& text, std::string* out);

// Appends the extensions of `code` in canonical form: "-t" with the source tag
// and the fields, "-u" with the keywords, "-x-" with the private-use part.
void AppendExtensions(const LanguageCode& code, std::string* tag);

class LanguageCodeConverter : public CodeConverter<const LanguageCode&, const std::string&> {
 public:
  // The process-wide converter, created on first use and never destroyed.
  static const LanguageCodeConverter& GetInstance();

  const std::string& ToOther(const LanguageCode& code) const override { return code.ToString(); }
  // Strict, synonyms folded.
  const LanguageCode& FromOther(const std::string& text) const override {
    return FromOtherFolded(text, true);
  }
  CodeStatus GetStatus(const std::string& text) const override {
    return GetStatusInMode(text, FOLD_SYNONYMS);
  }
  CodeStatus GetCodeStatus(const LanguageCode& code) const override;
  const LanguageCode& GetUnknown() const override { return *undetermined_code_; }
  ~LanguageCodeConverter() override;

  virtual const LanguageCode& FromOtherInMode(const std::string& text, SynonymMode mode) const;
  // Keeps what a failed parse recognised, as long as it found the language
  // (en-US-abc gives en-US).
  virtual const LanguageCode& FromOtherLenient(const std::string& text) const {
    return FromOtherFolded(text, false);
  }
  virtual CodeStatus GetStatusInMode(const std::string& text, SynonymMode mode) const;

  const LanguageCode& FromOtherFolded(const std::string& text, bool strict) const;
  const LanguageCode& FromOtherNonFolded(const std::string& text, bool strict) const;

  // Why a text converts or not: the status of parsing its normalised form (a
  // text with a byte no tag may contain is ILLEGAL_CHARACTERS).
  ParsingStatus GetParsingStatus(const std::string& text, SynonymMode mode) const;

  // Parses a normalised text into `code`, which is under construction.
  ParsingStatus InternalParse(const std::string& text, LanguageCode* code, SynonymMode mode) const;

  size_t keyword_alias_count() const { return keyword_aliases_.size(); }

 private:
  using Cache = std::unordered_map<std::string, const LanguageCode*>;

  LanguageCodeConverter();
  static void Create();

  ParsingStatus ParseBaseLocale(const std::string& base_text, LanguageCode* code,
                                SynonymMode mode, bool has_extensions) const;
  ParsingStatus ParseKeywords(const std::string& text, LanguageCode* code) const;
  ParsingStatus ParseUnicodeExtension(const std::string& text, size_t* pos,
                                      LanguageCode* code) const;
  ParsingStatus ParseTransformExtension(const std::string& text, size_t* pos, LanguageCode* code,
                                        SynonymMode mode) const;
  ParsingStatus ParsePrivateUse(const std::string& text, size_t* pos, LanguageCode* code) const;
  void CalculateCanonicalized(const std::string& normalized, LanguageCode* code) const;

  // The code stored for `key` in the precache of the mode or in `cache`.
  const LanguageCode* Lookup(const std::string& key, const Cache* precache,
                             const Cache& cache) const;
  // Publishes `code` under `keys` unless one of them already has a code, which
  // is then returned instead. A full cache drops `code` and gives "und".
  const LanguageCode& Publish(std::unique_ptr<LanguageCode> code,
                              const std::vector<std::string>& keys, Cache* cache) const;
  bool IsFull(const Cache& cache) const;
  // A parse result that is kept or discarded as a failed parse demands.
  bool KeepAfterFailure(ParsingStatus status, const LanguageCode& code, bool strict) const;

  bool IsPrivateUseTag(const std::string& tag) const { return private_use_tags_.count(tag) != 0; }

  std::set<std::string> private_use_tags_;
  std::map<std::string, std::string> grandfathered_tags_;
  std::map<std::string, std::string> language_aliases_;
  std::set<std::string> known_variants_;
  std::map<std::string, std::set<std::string>> macrolanguages_;
  std::unordered_map<std::string, std::string> keyword_aliases_;
  const CanonicalRegionConverter* region_converter_;
  const ScriptCodeConverter* script_converter_;
  mutable Cache folded_cache_;
  mutable Cache non_folded_cache_;
  // Filled during construction, read without locking afterwards.
  Cache strict_precache_;
  Cache lenient_precache_;
  const LanguageCode* empty_code_;
  const LanguageCode* undetermined_code_;
  // Guards both caches and `owned_`.
  mutable base::Mutex mutex_;
  // Every published code; each is cached.
  mutable std::vector<std::unique_ptr<LanguageCode>> owned_;
};

// Well-known codes, each converted once on first use.
const LanguageCode& EmptyLanguageCode();
const LanguageCode& ArabicLanguageCode();
const LanguageCode& ChineseLanguageCode();
const LanguageCode& EnglishLanguageCode();
const LanguageCode& CanadianEnglishLanguageCode();
const LanguageCode& AmericanEnglishLanguageCode();
const LanguageCode& HebrewLanguageCode();
const LanguageCode& JapaneseLanguageCode();
const LanguageCode& KoreanLanguageCode();
const LanguageCode& PolishLanguageCode();
const LanguageCode& UndeterminedLanguageCode();

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_LANGUAGECODECONVERTER_H_
