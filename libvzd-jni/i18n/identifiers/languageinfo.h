// Questions about a language code that need the likely-subtags data: its most
// likely full form (language, script and region filled in), the shortest tag
// with the same full form, the script it is written in, and whether that
// script runs right to left.
#ifndef VZD_I18N_IDENTIFIERS_LANGUAGEINFO_H_
#define VZD_I18N_IDENTIFIERS_LANGUAGEINFO_H_

#include <string>
#include <unordered_map>

#include "base/port/mutex.h"
#include "i18n/identifiers/currencycode.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/regioncode.h"
#include "i18n/identifiers/scriptcode.h"

namespace i18n_identifiers {

// Display names by code tag. Created empty with LanguageInfo; nothing fills it yet.
template <typename Code>
class DisplayNameCache {
 public:
  virtual ~DisplayNameCache() = default;

 private:
  base::Mutex mutex_;
  std::unordered_map<std::string, std::string> names_;
};

class LanguageInfo {
 public:
  // The process-wide object, created on first use and never destroyed.
  static const LanguageInfo& GetInstance();

  // The most likely full form (en -> en-Latn-US), or null when the table
  // knows nothing of the code's language.
  const LanguageCode* GetMaximized(const LanguageCode& code) const;
  // The shortest tag with the same full form (en-Latn-US -> en), or null.
  const LanguageCode* GetMinimized(const LanguageCode& code) const;

  // The code's own script, else the script of its maximised form, else 0.
  ScriptCode GetScript(const LanguageCode& code) const;
  bool IsRightToLeft(const LanguageCode& code) const;

 private:
  LanguageInfo();
  static void Create();

  const DisplayNameCache<LanguageCode>* display_names_;
  const std::string empty_;
  const CanonicalCurrencyCodeConverter* currency_converter_;
  const LanguageCodeConverter* language_converter_;
  const ScriptCodeConverter* script_converter_;
  const CanonicalRegionConverter* region_converter_;
};

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_LANGUAGEINFO_H_
