// Script codes: ISO 15924 four-letter codes numbered as ICU numbers its
// scripts, except that 0 is "Zzzz" (unknown) and 103 "Zyyy" (common), the
// reverse of ICU, so that a default ScriptCode is the unknown script.
#ifndef VZD_I18N_IDENTIFIERS_SCRIPTCODE_H_
#define VZD_I18N_IDENTIFIERS_SCRIPTCODE_H_

#include <stdint.h>

#include <string>

#include "i18n/identifiers/codeconverter-inl.h"

namespace i18n_identifiers {

using ScriptCode = int32_t;

constexpr ScriptCode kUnknownScript = 0;  // "Zzzz"
constexpr ScriptCode kMaxScriptCode = 174;

// ICU's script number of a code, and back: 0 and 103 trade places.
int32_t ToIcuScript(int32_t code);

class ScriptCodeConverter : public CaseNormalizingStringConverter<ScriptCode, ScriptCode> {
 public:
  // The process-wide converter, created on first use and never destroyed.
  static const ScriptCodeConverter& GetInstance();

  // VALID for a known text in any case, UNKNOWN for another text that
  // title-cases to four ASCII letters, ILL_FORMED otherwise.
  CodeStatus GetStatus(const std::string& text) const override;
  // VALID for 0 to 174, ILL_FORMED otherwise.
  CodeStatus GetCodeStatus(ScriptCode code) const override;
  ScriptCode GetUnknown() const override { return kUnknownScript; }

  ScriptCodeConverter();
};

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_SCRIPTCODE_H_
