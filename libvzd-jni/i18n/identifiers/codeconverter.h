// The interface of every identifier converter and the status scale they report.
//
// A converter maps small code values (scripts, regions, currencies, language
// codes) to and from their other representation (a text or an ICU locale).
// Conversions never fail loudly: what cannot be converted gives the
// converter's unknown code, and the status operations say why.
#ifndef VZD_I18N_IDENTIFIERS_CODECONVERTER_H_
#define VZD_I18N_IDENTIFIERS_CODECONVERTER_H_

#include <stdint.h>

namespace i18n_identifiers {

// The verdict on a text or a code.
enum CodeStatus : int32_t {
  ILL_FORMED = 0,   // not the syntax of such a code
  UNKNOWN = 1,      // right syntax, not in the converter's table
  PRIVATE_USE = 2,  // known, reserved for private or test use
  DEPRECATED = 3,   // known, deprecated or an alias of another code
  VALID = 4,        // known and current
};

// `From` is the code as passed and returned (a small value or a const
// reference), `To` the other representation as passed and returned.
template <typename From, typename To>
class CodeConverter {
 public:
  CodeConverter() = default;
  CodeConverter(const CodeConverter&) = delete;
  CodeConverter& operator=(const CodeConverter&) = delete;

  virtual To ToOther(From code) const = 0;
  // The unknown code when there is none for `other`.
  virtual From FromOther(To other) const = 0;
  virtual CodeStatus GetStatus(To other) const = 0;
  virtual CodeStatus GetCodeStatus(From code) const = 0;
  virtual From GetUnknown() const = 0;
  virtual ~CodeConverter() = default;
};

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_CODECONVERTER_H_
