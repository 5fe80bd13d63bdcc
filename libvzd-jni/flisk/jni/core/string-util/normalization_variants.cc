/*
 * Produces alternative spellings of a text by replacing the runes that have rules. The rule table
 * is indexed by rune once; a scan then records each replaceable position with its sorted
 * replacements, and a counter over these positions walks through their combinations, building one
 * string for each until all are done or the limit is reached.
 */
#include "flisk/jni/core/string-util/normalization_variants.h"

#include <string.h>

#include <algorithm>
#include <map>

#include "flisk/jni/core/log-util/check.h"

namespace flisk {
namespace {

#include "flisk/jni/core/string-util/normalization_rules.inc"

using RuleMap = std::multimap<Rune, const char*>;

// Built on first use, never destroyed.
const RuleMap& Rules() {
  static const RuleMap* rules = [] {
    auto* map = new RuleMap;
    for (const NormalizationRule& rule : kNormalizationRules) {
      map->emplace(rule.rune, rule.replacement);
    }
    return map;
  }();
  return *rules;
}

// The byte range of one replaceable rune, its first count entries of rules filled, and in index
// the replacement chosen for the current variant.
struct VariantPosition {
  size_t offset;
  size_t length;
  int count;
  const char* rules[kMaxNumRulesPerRune];
  int index;
};

bool ShorterThenByBytes(const char* a, const char* b) {
  size_t la = strlen(a), lb = strlen(b);
  if (la != lb) return la < lb;
  return strcmp(a, b) < 0;
}

std::string BuildVariant(StringPiece text, const std::vector<VariantPosition>& positions) {
  std::string out;
  out.reserve(text.size());
  // End of the text handled so far. Positions must be in ascending order, or the distance to the
  // next offset would wrap.
  size_t copied = 0;
  for (const VariantPosition& position : positions) {
    out.append(text.data() + copied, position.offset - copied);
    out.append(position.rules[position.index]);
    copied = position.offset + position.length;
  }
  out.append(text.data() + copied, text.size() - copied);
  return out;
}

}  // namespace

const NormalizationRule* NormalizationRules(size_t* size) {
  *size = sizeof(kNormalizationRules) / sizeof(kNormalizationRules[0]);
  return kNormalizationRules;
}

bool NormalizationVariants(StringPiece text, std::vector<std::string>* variants) {
  std::vector<VariantPosition> positions;
  size_t i = 0;
  while (i < text.size()) {
    Rune c;
    size_t remaining = text.size() - i;
    int length = DecodeRuneBounded(&c, text.data() + i,
                                   remaining > kUtfMax ? kUtfMax : static_cast<int>(remaining));
    if (length == 0) {  // cut off by the end: no rule applies
      c = kRuneError;
      // A length of 0 would keep the scan at this byte forever.
      length = 1;
    }
    if (c >= 0x80) {
      VariantPosition position{i, static_cast<size_t>(length), 0, {}, 0};
      auto range = Rules().equal_range(c);
      int idx = 0;
      for (auto it = range.first; it != range.second; ++it, ++idx) {
        // Tested before the write, as rules is a fixed array.
        FLISK_CHECK_LT(idx, kMaxNumRulesPerRune);
        position.rules[idx] = it->second;
      }
      position.count = idx;
      if (idx > 0) {
        std::stable_sort(position.rules, position.rules + idx, ShorterThenByBytes);
        positions.push_back(position);
      }
    }
    i += length;
  }
  // No position has a rule: variants stays untouched.
  if (positions.empty()) return false;

  variants->push_back(BuildVariant(text, positions));
  // Entries the caller already had in variants count towards the limit too.
  while (variants->size() < kMaxNormalizationVariants) {
    size_t k = 0;
    for (; k < positions.size(); ++k) {
      // Counts like an odometer whose first position turns fastest. With 2 and 3 replacements the
      // indexes run (0,0), (1,0), (0,1), (1,1), (0,2), (1,2); then both wrap and k reaches the
      // end.
      if (++positions[k].index < positions[k].count) break;
      positions[k].index = 0;
    }
    if (k == positions.size()) break;  // every combination produced
    variants->push_back(BuildVariant(text, positions));
  }
  return true;
}

}  // namespace flisk
