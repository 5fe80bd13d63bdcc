/*
 * Turns an error code into its fixed message by using the code as an index into a table, so the
 * table order must follow the enum.
 */
#include "pattr/pattern_error.h"

namespace pattr {

const char kReverseTooLargeMessage[] = "pattern too large - reverse compile failed";

const char* PatternErrorMessage(PatternError code) {
  static const char* const kMessages[] = {
      "no error",
      "unexpected error",
      "invalid escape sequence",
      "invalid character class",
      "invalid character class range",
      "missing ]",
      "missing )",
      "trailing \\",
      "no argument for repetition operator",
      "invalid repetition size",
      "bad repetition operator",
      "invalid perl operator",
      "invalid UTF-8",
      "invalid named capture group",
      "pattern too large - compile failed",
  };
  int i = static_cast<int>(code);
  // A code outside 0 to 14, say 20, reads as 1 and gives "unexpected error".
  if (i < 0 || i > kPatternTooLarge) i = kInternal;
  return kMessages[i];
}

}  // namespace pattr
