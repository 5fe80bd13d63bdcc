/*
 * Builds the currency converter once per process: GetInstance runs CreateInstance under g_once,
 * and the constructor passes each table text through Add, which files it in both directions.
 */
#include "i18n/identifiers/currencycode.h"

#include "base/run_once.h"

namespace i18n_identifiers {
namespace {

// "XXX" first, then alphabetical.
const char* const kCurrencies[] = {
#include "i18n/identifiers/data/currencies.inc"
};
static_assert(sizeof(kCurrencies) / sizeof(kCurrencies[0]) == 265, "currency table");

bool AllInRange(const std::string& t, char lo, char hi) {
  for (char c : t) {
    if (c < lo || c > hi) return false;
  }
  return true;
}

// The syntax "[A-Z][A-Z][A-Z]|[a-z][a-z][a-z]" matched against the whole text.
bool IsCurrencySyntax(const std::string& t) {
  // AllInRange accepts an empty text, so the length test is needed too.
  return t.size() == 3 && (AllInRange(t, 'A', 'Z') || AllInRange(t, 'a', 'z'));
}

base::OnceWord g_once;
const CanonicalCurrencyCodeConverter* g_instance;

void CreateInstance() { g_instance = new CanonicalCurrencyCodeConverter(); }

}  // namespace

CanonicalCurrencyCodeConverter::CanonicalCurrencyCodeConverter()
    : CaseNormalizingStringConverter(UPPER_CASE) {
  // "XXX" has to be among these, or ToOther would fail its CHECK for an absent code.
  for (const char* text : kCurrencies) Add(text, CurrencyCode(text));
}

const CanonicalCurrencyCodeConverter& CanonicalCurrencyCodeConverter::GetInstance() {
  base::RunOnce(&g_once, &CreateInstance);
  return *g_instance;
}

CodeStatus CanonicalCurrencyCodeConverter::GetStatus(const std::string& text) const {
  if (HasOther(Normalize(text))) return VALID;
  // The syntax is judged on the unfolded text: "Usd" already passed through the table, but "Abc"
  // is ILL_FORMED.
  return IsCurrencySyntax(text) ? UNKNOWN : ILL_FORMED;
}

}  // namespace i18n_identifiers
