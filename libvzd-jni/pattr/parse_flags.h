// Parse flags: set per pattern from its options and changed inside the
// pattern by flag groups such as (?i).
#ifndef PATTR_PARSE_FLAGS_H_
#define PATTR_PARSE_FLAGS_H_

#include <cstdint>

namespace pattr {

typedef uint16_t ParseFlagSet;

enum ParseFlag : ParseFlagSet {
  kNoParseFlags = 0,
  kIgnoreCase = 1,
  kLiteralPattern = 2,
  kClassesMatchNewline = 4,
  kDotMatchesNewline = 8,
  kSingleLine = 16,
  kLatin1 = 32,
  kReluctant = 64,
  kPerlClassEscapes = 128,
  kPerlWordBoundary = 256,
  kPerlExtensions = 512,
  kUnicodeClasses = 1024,
  kNewlineNeverMatches = 2048,
  kNoCapture = 4096,
  kDollarWasText = 32768,
  // The Perl-like default set.
  kPerlFlags = kClassesMatchNewline | kSingleLine | kPerlClassEscapes |
               kPerlWordBoundary | kPerlExtensions | kUnicodeClasses,
};

// Whether classes built under these flags must leave out the newline.
inline bool CutsNewline(ParseFlagSet flags) {
  return (flags & kClassesMatchNewline) == 0 || (flags & kNewlineNeverMatches) != 0;
}

}  // namespace pattr

#endif  // PATTR_PARSE_FLAGS_H_
