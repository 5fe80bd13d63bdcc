/*
 * Converts between script texts and numeric codes by filling the inherited converter from a table
 * in which an entry's position is its code. The filling happens once, when GetInstance first
 * constructs the shared object; later calls only query it. A text is normalized before both the
 * lookup and the syntax test, so the two judge the same spelling.
 */
#include "i18n/identifiers/scriptcode.h"

#include "base/run_once.h"

namespace i18n_identifiers {
namespace {

// Indexed by ScriptCode.
const char* const kScripts[] = {
#include "i18n/identifiers/data/scripts.inc"
};
// The constructor reads entries 0 to kMaxScriptCode, so a shorter table would be read past its
// end. A maximum of 174 needs 175 entries.
static_assert(sizeof(kScripts) / sizeof(kScripts[0]) == kMaxScriptCode + 1, "script table");

// The syntax "[A-Z][a-z][a-z][a-z]" matched against the whole text.
bool IsScriptSyntax(const std::string& t) {
  if (t.size() != 4 || t[0] < 'A' || t[0] > 'Z') return false;
  for (int i = 1; i < 4; ++i) {
    if (t[i] < 'a' || t[i] > 'z') return false;
  }
  return true;
}

base::OnceWord g_once;
const ScriptCodeConverter* g_instance;

void CreateInstance() { g_instance = new ScriptCodeConverter(); }

}  // namespace

int32_t ToIcuScript(int32_t code) {
  if (code == 0) return 103;
  if (code == 103) return 0;
  return code;
}

ScriptCodeConverter::ScriptCodeConverter() : CaseNormalizingStringConverter(TITLE_CASE) {
  for (ScriptCode code = 0; code <= kMaxScriptCode; ++code) Add(kScripts[code], code);
}

const ScriptCodeConverter& ScriptCodeConverter::GetInstance() {
  base::RunOnce(&g_once, &CreateInstance);
  return *g_instance;
}

CodeStatus ScriptCodeConverter::GetStatus(const std::string& text) const {
  const std::string normalized = Normalize(text);
  // The lookup comes first because four letters in the right case cannot by themselves tell a
  // known code from an unknown one.
  if (HasOther(normalized)) return VALID;
  return IsScriptSyntax(normalized) ? UNKNOWN : ILL_FORMED;
}

CodeStatus ScriptCodeConverter::GetCodeStatus(ScriptCode code) const {
  return code >= 0 && code <= kMaxScriptCode ? VALID : ILL_FORMED;
}

}  // namespace i18n_identifiers
