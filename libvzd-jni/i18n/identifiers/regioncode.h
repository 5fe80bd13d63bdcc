// Region codes: the region subtag of a language tag, a two-letter country or
// territory code (ISO 3166-1, reserved and former codes included) or a
// three-digit area code (UN M.49). The unknown region is "ZZ".
#ifndef VZD_I18N_IDENTIFIERS_REGIONCODE_H_
#define VZD_I18N_IDENTIFIERS_REGIONCODE_H_

#include <stdint.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "i18n/identifiers/codeconverter.h"

namespace i18n_identifiers {

// The code's characters followed by zero bytes: "GB\0\0" or "419\0".
struct RegionCode {
  char bytes[4] = {'Z', 'Z', 0, 0};

  RegionCode() = default;
  // Takes the first three bytes of `text` (fewer when it is shorter).
  explicit RegionCode(const char* text) {
    size_t n = strnlen(text, 3);
    memset(bytes, 0, sizeof(bytes));
    memcpy(bytes, text, n);
  }
  bool operator==(const RegionCode& other) const { return memcmp(bytes, other.bytes, 4) == 0; }
  bool operator!=(const RegionCode& other) const { return !(*this == other); }
};

// Hashes a code by its first three bytes read as a big-endian number.
struct RegionCodeHash {
  size_t operator()(const RegionCode& code) const {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(code.bytes);
    return (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) | b[2];
  }
};

class CanonicalRegionConverter : public CodeConverter<RegionCode, const std::string&> {
 public:
  // The process-wide converter, created on first use and never destroyed.
  static const CanonicalRegionConverter& GetInstance();

  // "ZZ" for a code outside the table.
  const std::string& ToOther(RegionCode code) const override;
  // Any case; "UK" gives GB; the unknown region for anything else.
  RegionCode FromOther(const std::string& text) const override;
  // The code's status for a known text; else UNKNOWN when the text is two
  // ASCII letters or three ASCII digits, ILL_FORMED otherwise.
  CodeStatus GetStatus(const std::string& text) const override;
  // DEPRECATED, PRIVATE_USE, or VALID for every other code (in the table or not).
  CodeStatus GetCodeStatus(RegionCode code) const override;
  RegionCode GetUnknown() const override { return RegionCode(); }

  CanonicalRegionConverter();

 private:
  // Identical for the upper- and lower-case forms of a well-formed text, 0 for
  // any other text.
  static uint32_t TextKey(const std::string& text);

  std::unordered_map<uint32_t, RegionCode> text_table_;
  std::unordered_map<RegionCode, std::string, RegionCodeHash> code_table_;
  std::unordered_set<RegionCode, RegionCodeHash> deprecated_;
  std::unordered_set<RegionCode, RegionCodeHash> private_use_;
  const std::string* unknown_text_ = nullptr;
};

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_REGIONCODE_H_
