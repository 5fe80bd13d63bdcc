// Currency codes: ISO 4217 three-letter codes, current and former. The
// unknown currency is "XXX".
#ifndef VZD_I18N_IDENTIFIERS_CURRENCYCODE_H_
#define VZD_I18N_IDENTIFIERS_CURRENCYCODE_H_

#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>

#include "i18n/identifiers/codeconverter-inl.h"

namespace i18n_identifiers {

// The three upper-case letters of the code and a zero byte.
struct CurrencyCode {
  char bytes[4] = {'X', 'X', 'X', 0};

  CurrencyCode() = default;
  // Takes the first three bytes of `text` (fewer when it is shorter).
  explicit CurrencyCode(const char* text) {
    size_t n = strnlen(text, 3);
    memset(bytes, 0, sizeof(bytes));
    memcpy(bytes, text, n);
  }
  std::string ToString() const { return std::string(bytes, strnlen(bytes, 4)); }
  bool operator==(const CurrencyCode& other) const { return memcmp(bytes, other.bytes, 4) == 0; }
  bool operator!=(const CurrencyCode& other) const { return !(*this == other); }
};

// Hashes a code by its first three bytes read as a big-endian number.
struct CurrencyCodeHash {
  size_t operator()(const CurrencyCode& code) const {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(code.bytes);
    return (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) | b[2];
  }
};

class CanonicalCurrencyCodeConverter
    : public CaseNormalizingStringConverter<CurrencyCode, CurrencyCode, CurrencyCodeHash> {
 public:
  // The process-wide converter, created on first use and never destroyed.
  static const CanonicalCurrencyCodeConverter& GetInstance();

  // VALID for a known text in any case; otherwise UNKNOWN when the text as
  // given is three upper-case or three lower-case letters, else ILL_FORMED.
  CodeStatus GetStatus(const std::string& text) const override;
  // Every code is VALID, even one outside the table.
  CodeStatus GetCodeStatus(CurrencyCode) const override { return VALID; }
  CurrencyCode GetUnknown() const override { return CurrencyCode(); }

  CanonicalCurrencyCodeConverter();
};

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_CURRENCYCODE_H_
