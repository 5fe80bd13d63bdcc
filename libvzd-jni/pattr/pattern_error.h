// Error codes of the pattern library and their fixed messages.
#ifndef PATTR_PATTERN_ERROR_H_
#define PATTR_PATTERN_ERROR_H_

namespace pattr {

enum PatternError {
  kSuccess = 0,
  kInternal = 1,
  kEscapeInvalid = 2,
  kClassInvalid = 3,
  kClassRangeInvalid = 4,
  kBracketMissing = 5,
  kParenMissing = 6,
  kBackslashTrailing = 7,
  kRepeatWithoutOperand = 8,
  kRepeatSizeInvalid = 9,
  kRepeatOperatorInvalid = 10,
  kPerlOperatorInvalid = 11,
  kUtf8Invalid = 12,
  kGroupNameInvalid = 13,
  kPatternTooLarge = 14,
};

// The message of a code ("no error", "missing )", ...). For kPatternTooLarge
// this is the forward-compile text; the reverse one is kReverseTooLargeMessage.
const char* PatternErrorMessage(PatternError code);
extern const char kReverseTooLargeMessage[];

}  // namespace pattr

#endif  // PATTR_PATTERN_ERROR_H_
