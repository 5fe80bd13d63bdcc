// The texts the language converter builds its tables from, and the
// generated tables it reads directly.
#ifndef VZD_I18N_IDENTIFIERS_LANGUAGECODECONVERTER_TEXTS_H_
#define VZD_I18N_IDENTIFIERS_LANGUAGECODECONVERTER_TEXTS_H_

#include <stddef.h>
#include <stdint.h>

namespace i18n_identifiers {

// Word lists: words of letters, digits, "_" and "-" separated by commas and
// blanks.
extern const char kPrivateUseTagsText[];
extern const char kKnownVariantsText[];
// Tables: rows "key:value" separated by ", ".
extern const char kGrandfatheredTagsText[];
extern const char kLanguageAliasesText[];
extern const char kKeywordAliasesText[];
// Groups separated by ";": the macrolanguage, then its members.
extern const char kMacrolanguagesText[];
// Comma-separated tags.
extern const char kPrecachedTagsText[];

struct KeywordAlias {
  const char* key;
  const char* value;
};
extern const KeywordAlias kTimeZoneKeywordAliases[];
extern const size_t kTimeZoneKeywordAliasCount;

// Bit (c0 - 'a') * 26 + (c1 - 'a') for a 2-letter language subtag,
// 676 + (c0 - 'a') * 676 + (c1 - 'a') * 26 + (c2 - 'a') for a 3-letter one.
constexpr size_t kKnownLanguageWords = 285;
extern const uint64_t kKnownLanguages[kKnownLanguageWords];

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_LANGUAGECODECONVERTER_TEXTS_H_
