// Language tags arrive from Java request contexts: any bytes must convert
// without crashing, and what converts must be a stable canonical tag.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "i18n/identifiers/iculocaleconverter.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/languageinfo.h"

using i18n_identifiers::LanguageCode;
using i18n_identifiers::LanguageCodeConverter;

namespace {

// The canonical tag of a converted code converts to that same tag again.
void CheckCanonical(const LanguageCodeConverter& c, const LanguageCode& code) {
  if (&code == &c.GetUnknown()) return;
  if (c.FromOther(code.ToString()).ToString() != code.ToString()) abort();
  // Parent chains end at the empty code.
  const LanguageCode* p = &code;
  for (int i = 0; i < 300 && !p->ToString().empty(); ++i) p = &p->parent();
  if (!p->ToString().empty()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LanguageCodeConverter& c = LanguageCodeConverter::GetInstance();
  const LanguageCode& strict = c.FromOther(text);
  CheckCanonical(c, strict);
  CheckCanonical(c, c.FromOtherLenient(text));
  c.FromOtherInMode(text, i18n_identifiers::DISTINGUISH_SYNONYMS);
  c.GetStatus(text);
  c.GetStatusInMode(text, i18n_identifiers::DISTINGUISH_SYNONYMS);
  c.GetParsingStatus(text, i18n_identifiers::FOLD_SYNONYMS);

  const i18n_identifiers::LanguageInfo& info = i18n_identifiers::LanguageInfo::GetInstance();
  info.GetMinimized(strict);
  info.IsRightToLeft(strict);
  // CreateOther, not ToOther: the bridge keeps every locale it hands out.
  delete i18n_identifiers::IcuLocaleConverter::GetInstance().CreateOther(strict);
  return 0;
}
