// LanguageCode: the library's value for a language tag (sr-Latn-RS,
// de-DE-u-co-phonebk). The process-wide LanguageCodeConverter hands out one
// shared, immutable object per canonical tag, so codes compare by address.
#ifndef VZD_I18N_IDENTIFIERS_LANGUAGECODE_H_
#define VZD_I18N_IDENTIFIERS_LANGUAGECODE_H_

#include <map>
#include <string>
#include <vector>

#include "i18n/identifiers/regioncode.h"
#include "i18n/identifiers/scriptcode.h"

namespace i18n_identifiers {

class LanguageCode {
 public:
  LanguageCode(const LanguageCode&) = delete;
  LanguageCode& operator=(const LanguageCode&) = delete;

  // The canonical tag: language lower case, script title case, region and
  // variants upper case, extensions lower case. Valid for the process's life.
  const std::string& ToString() const { return tag_; }

  // The code of the language subtag alone (the object itself for a bare
  // language).
  const LanguageCode& language() const { return *language_; }
  // The code of the language-and-script part.
  const LanguageCode& base() const { return *base_; }
  // The tag without its last script, region or variant; the empty code when
  // it has none of these.
  const LanguageCode& parent() const { return *parent_; }

  ScriptCode script() const { return script_; }  // 0 ("Zzzz") when absent
  RegionCode region() const { return region_; }  // "ZZ" when absent
  bool has_script() const { return has_script_; }
  bool has_region() const { return has_region_; }
  const std::vector<std::string>& variants() const { return variants_; }  // upper case
  const LanguageCode* transform_source() const { return transform_source_; }  // may be null
  const std::map<std::string, std::string>& transform_fields() const { return transform_fields_; }
  const std::map<std::string, std::string>& unicode_keywords() const { return unicode_keywords_; }
  const std::string& private_use() const { return private_use_; }  // without "x-"

 private:
  friend class LanguageCodeConverter;
  LanguageCode() = default;

  std::string tag_;
  const LanguageCode* language_ = nullptr;
  const LanguageCode* base_ = nullptr;
  ScriptCode script_ = kUnknownScript;
  RegionCode region_;
  bool has_script_ = false;
  bool has_region_ = false;
  std::vector<std::string> variants_;
  const LanguageCode* transform_source_ = nullptr;
  std::map<std::string, std::string> transform_fields_;
  std::map<std::string, std::string> unicode_keywords_;
  std::string private_use_;
  const LanguageCode* parent_ = nullptr;
};

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_LANGUAGECODE_H_
