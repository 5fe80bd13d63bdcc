/*
 * Folds by plain byte arithmetic, independent of the C locale, so a text stored by Add and one
 * looked up later reach the same key.
 */
#include "i18n/identifiers/codeconverter-inl.h"

namespace i18n_identifiers {

std::string NormalizeCase(const std::string& text, CaseMode mode) {
  std::string result = text;
  for (unsigned char c : result) {
    if (c >= 0x80) return result;
  }
  const bool upper = mode == UPPER_CASE;
  for (char& c : result) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // "lATN" is "latn" by now and becomes "Latn".
  if (mode == TITLE_CASE && !result.empty() && result[0] >= 'a' && result[0] <= 'z') {
    result[0] = static_cast<char>(result[0] - 'a' + 'A');
  }
  return result;
}

}  // namespace i18n_identifiers
