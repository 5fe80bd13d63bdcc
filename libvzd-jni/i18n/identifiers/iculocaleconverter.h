// The bridge to ICU: converts language codes to and from icu::Locale, moves
// text between UTF-8 and icu::UnicodeString, and hands ICU the built-in data
// package when one is linked into the library.
#ifndef VZD_I18N_IDENTIFIERS_ICULOCALECONVERTER_H_
#define VZD_I18N_IDENTIFIERS_ICULOCALECONVERTER_H_

#include <stdint.h>

#include <string>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/uniquecodeconverter.h"

namespace i18n_identifiers {

class IcuLocaleConverter
    : public UniqueBasicCodeConverter<LanguageCode, icu::Locale,
                                      ReferenceEqual<LanguageCode, icu::Locale>,
                                      OperatorEqual<icu::Locale, LanguageCode>> {
 public:
  // The process-wide converter, created on first use and never destroyed.
  static const IcuLocaleConverter& GetInstance();

  IcuLocaleConverter();
  ~IcuLocaleConverter() override;

  // The language converter's verdict on the locale's full name.
  CodeStatus GetStatus(const icu::Locale& locale) const override;
  CodeStatus GetCodeStatus(const LanguageCode& code) const override;
  // "und".
  const LanguageCode& GetUnknown() const override;

  // Null when the locale's name does not convert.
  const LanguageCode* CreateCode(const icu::Locale& locale) const override;
  // A new locale owned by the caller, from the code's tag; ICU's root locale
  // ("und") when ICU rejects the tag.
  icu::Locale* CreateOther(const LanguageCode& code) const override;
  const LanguageCode* HashCode(const LanguageCode& code) const override { return &code; }
  const icu::Locale* CopyOther(const icu::Locale& locale) const override {
    return new icu::Locale(locale);
  }
  // The codes belong to the language converter; only locales are freed.
  void ClearFromOtherTable() override;
  void ClearToOtherTable() override;

 private:
  static void Create();

  const LanguageCodeConverter* language_converter_;
};

// A new locale for a language tag; a tag that ICU rejects is logged and gives
// the "und" locale instead of stopping the process.
icu::Locale* NewIcuLocale(const std::string& tag);

// Empty for a length below 1.
icu::UnicodeString Utf8ToUnicodeString(const char* bytes, int32_t length);
std::string UnicodeStringToUtf8(const icu::UnicodeString& text);

// The built-in ICU common-data package (libvzd-jni links it in), or null when
// none is linked in (then ICU uses the system's data). Always the same address.
const void* GetIcuCommonData();

// Hands the built-in package to ICU, once per process, from whichever thread
// comes first; later calls wait for that one and return its result. Every
// part of the library that calls ICU calls this before its first ICU call, so
// that ICU looks in the package before any other data (`GetInstance` above
// does). True when ICU holds the package; false when none is linked in or ICU
// rejected it (logged).
bool RegisterIcuCommonData();

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_ICULOCALECONVERTER_H_
