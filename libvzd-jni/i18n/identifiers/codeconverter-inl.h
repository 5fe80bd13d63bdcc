// Table-backed converters for closed vocabularies (scripts, currencies):
// `BasicCodeConverter` keeps a text-to-code and a code-to-text table, and
// `CaseNormalizingStringConverter` folds the case of texts before they reach
// the tables. Concrete converters fill the tables in their constructors; after
// that the tables are read only, so lookups take no lock.
#ifndef VZD_I18N_IDENTIFIERS_CODECONVERTER_INL_H_
#define VZD_I18N_IDENTIFIERS_CODECONVERTER_INL_H_

#include <stdint.h>

#include <functional>
#include <string>
#include <unordered_map>

#include "base/logging.h"
#include "i18n/identifiers/codeconverter.h"

namespace i18n_identifiers {

// `CodeHash` hashes code values; texts use the standard string hash.
template <typename Code, typename Other, typename CodeArg, typename OtherArg,
          typename CodeHash = std::hash<Code>>
class BasicCodeConverter : public CodeConverter<CodeArg, OtherArg> {
 public:
  // The text stored for `code`, else the text of the unknown code. The
  // reference lives as long as the converter.
  OtherArg ToOther(CodeArg code) const override {
    auto result = map_to_other_.find(code);
    if (result == map_to_other_.end()) result = map_to_other_.find(this->GetUnknown());
    CHECK_AT("i18n/identifiers/codeconverter-inl.h", 61, result != map_to_other_.end())
        << "... no unknown in mapping...";
    return result->second;
  }

  CodeArg FromOther(OtherArg other) const override {
    auto it = map_from_other_.find(other);
    return it == map_from_other_.end() ? this->GetUnknown() : it->second;
  }

  // A text already present takes the new code.
  virtual void Add(const Other& other, Code code) {
    map_from_other_[other] = code;
    map_to_other_[code] = other;
  }
  virtual bool HasOther(const Other& other) const { return map_from_other_.count(other) != 0; }
  virtual bool HasCode(Code code) const { return map_to_other_.count(code) != 0; }

 private:
  std::unordered_map<Other, Code> map_from_other_;
  std::unordered_map<Code, Other, CodeHash> map_to_other_;
};

// How `CaseNormalizingStringConverter` folds a text.
enum CaseMode : uint32_t {
  UPPER_CASE = 0,
  TITLE_CASE = 1,  // "lATN" -> "Latn"
  LOWER_CASE = 2,
};

// The text with its ASCII letters folded by `mode`; a text with any byte of
// 0x80 or above is returned unchanged.
std::string NormalizeCase(const std::string& text, CaseMode mode);

template <typename Code, typename CodeArg, typename CodeHash = std::hash<Code>>
class CaseNormalizingStringConverter
    : public BasicCodeConverter<Code, std::string, CodeArg, const std::string&, CodeHash> {
  using Base = BasicCodeConverter<Code, std::string, CodeArg, const std::string&, CodeHash>;

 public:
  explicit CaseNormalizingStringConverter(CaseMode mode) : case_mode_(mode) {}

  // Empty and non-ASCII texts give the unknown code without a lookup.
  CodeArg FromOther(const std::string& other) const override {
    if (other.empty() || HasNonAscii(other)) return this->GetUnknown();
    return Base::FromOther(Normalize(other));
  }

  void Add(const std::string& other, Code code) override { Base::Add(Normalize(other), code); }

  std::string Normalize(const std::string& text) const { return NormalizeCase(text, case_mode_); }

 protected:
  static bool HasNonAscii(const std::string& text) {
    for (unsigned char c : text) {
      if (c >= 0x80) return true;
    }
    return false;
  }

 private:
  CaseMode case_mode_;
};

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_CODECONVERTER_INL_H_
