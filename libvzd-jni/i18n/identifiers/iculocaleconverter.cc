#include "i18n/identifiers/iculocaleconverter.h"

#include <unicode/bytestream.h>
#include <unicode/udata.h>

#include "base/logging.h"
#include "base/run_once.h"

// libvzd-jni links the object that defines this symbol (i18n/icudata/); the
// identifier library's own tests do not, and there it stays null and ICU
// loads the system's data.
extern "C" const char vzd_icu_common_data[] __attribute__((weak));

namespace i18n_identifiers {
namespace {

base::OnceWord g_once;
const IcuLocaleConverter* g_instance;

base::OnceWord g_data_once;
bool g_data_registered;

// ICU keeps a list of common-data packages and searches it in order, adding
// the data library it was built with after the packages set before its first
// data load; registering first puts the built-in package ahead of it.
void SetIcuCommonData() {
  const void* data = GetIcuCommonData();
  if (data == nullptr) return;
  UErrorCode status = U_ZERO_ERROR;
  udata_setCommonData(data, &status);
  LOG_IF(ERROR, U_FAILURE(status)) << "ICU rejected the built-in data: " << u_errorName(status);
  g_data_registered = U_SUCCESS(status);
}

}  // namespace

const void* GetIcuCommonData() { return vzd_icu_common_data; }

bool RegisterIcuCommonData() {
  base::RunOnce(&g_data_once, &SetIcuCommonData);
  return g_data_registered;
}

icu::Locale* NewIcuLocale(const std::string& tag) {
  icu::Locale* locale = new icu::Locale(tag.c_str());
  if (locale->isBogus()) {
    LOG(ERROR) << "Failed to convert: " << tag;
    delete locale;
    locale = new icu::Locale("und");
  }
  return locale;
}

IcuLocaleConverter::IcuLocaleConverter()
    : language_converter_(&LanguageCodeConverter::GetInstance()) {}

IcuLocaleConverter::~IcuLocaleConverter() {
  ClearFromOtherTable();
  ClearToOtherTable();
}

void IcuLocaleConverter::Create() {
  RegisterIcuCommonData();
  g_instance = new IcuLocaleConverter();
}

const IcuLocaleConverter& IcuLocaleConverter::GetInstance() {
  base::RunOnce(&g_once, &IcuLocaleConverter::Create);
  return *g_instance;
}

CodeStatus IcuLocaleConverter::GetStatus(const icu::Locale& locale) const {
  return language_converter_->GetStatus(locale.getName());
}

CodeStatus IcuLocaleConverter::GetCodeStatus(const LanguageCode& code) const {
  return language_converter_->GetCodeStatus(code);
}

const LanguageCode& IcuLocaleConverter::GetUnknown() const { return language_converter_->GetUnknown(); }

const LanguageCode* IcuLocaleConverter::CreateCode(const icu::Locale& locale) const {
  const LanguageCode& code = language_converter_->FromOther(locale.getName());
  return &code == &language_converter_->GetUnknown() ? nullptr : &code;
}

icu::Locale* IcuLocaleConverter::CreateOther(const LanguageCode& code) const {
  return NewIcuLocale(code.ToString());
}

void IcuLocaleConverter::ClearFromOtherTable() {
  base::MutexLock lock(&from_other_mutex_);
  for (auto& entry : from_other_) delete entry.first;
  from_other_.clear();
}

void IcuLocaleConverter::ClearToOtherTable() {
  base::MutexLock lock(&to_other_mutex_);
  for (auto& entry : to_other_) delete entry.second;
  to_other_.clear();
}

icu::UnicodeString Utf8ToUnicodeString(const char* bytes, int32_t length) {
  if (length < 1) return icu::UnicodeString();
  return icu::UnicodeString::fromUTF8(icu::StringPiece(bytes, length));
}

std::string UnicodeStringToUtf8(const icu::UnicodeString& text) {
  std::string result;
  result.reserve(static_cast<size_t>(text.length()) * 3);
  icu::StringByteSink<std::string> sink(&result);
  text.toUTF8(sink);
  return result;
}

}  // namespace i18n_identifiers
