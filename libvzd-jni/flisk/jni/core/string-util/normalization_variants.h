// Normalisation variants of a token: its text with accents removed and other
// scripts transliterated, by per-character replacement rules.
#ifndef FLISK_JNI_CORE_STRING_UTIL_NORMALIZATION_VARIANTS_H_
#define FLISK_JNI_CORE_STRING_UTIL_NORMALIZATION_VARIANTS_H_

#include <string>
#include <vector>

#include "ovra/strings/stringpiece.h"
#include "util/utf8/rune.h"

namespace flisk {

// The most rules one character has.
constexpr int kMaxNumRulesPerRune = 3;
// Expansion stops when the list holds this many variants.
constexpr size_t kMaxNormalizationVariants = 16;

struct NormalizationRule {
  Rune rune;
  const char* replacement;  // possibly empty
};

// Appends the variants of `text` to `variants`: first the text with every
// character that has rules replaced by its first (shortest) rule, then the
// other combinations, the first such character varying fastest, up to 16
// variants in the list. False, and nothing appended, when no character has a
// rule.
bool NormalizationVariants(StringPiece text, std::vector<std::string>* variants);

// The built-in rules, sorted by code point.
const NormalizationRule* NormalizationRules(size_t* size);

}  // namespace flisk

#endif  // FLISK_JNI_CORE_STRING_UTIL_NORMALIZATION_VARIANTS_H_
