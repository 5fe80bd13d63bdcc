/*
 * Turns numbers into text in caller-supplied buffers and parses text into integers. The integer
 * formatters all end in FormatUInt32ToBuffer, with larger values split into decimal pieces, and
 * return the position of the closing zero byte so that a caller can append there. The parsers
 * clamp to the type's range on overflow; SafeParseInt reports this by its result and
 * StrToInt32Clamped through errno.
 */
#include "ovra/strings/numbers.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <limits>

#include "ovra/strings/ascii_ctype.h"

namespace {

// "00" "01" ... "99".
struct TwoDigits {
  char text[200];
};
constexpr TwoDigits MakeTwoDigits() {
  TwoDigits t{};
  for (int i = 0; i < 100; ++i) {
    t.text[2 * i] = static_cast<char>('0' + i / 10);
    t.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr TwoDigits kTwoDigits = MakeTwoDigits();

// Needs a value of 0 to 99, as the table has no more pairs, and writes no zero byte.
inline char* PutTwo(char* p, uint32_t two) {
  memcpy(p, &kTwoDigits.text[2 * two], 2);
  return p + 2;
}

// Writes exactly nine digits with leading zeros.
char* PutNineDigits(char* p, uint32_t v) {
  // The value must be below 1000000000, or this first place would not be a single digit.
  p[0] = static_cast<char>('0' + v / 100000000);
  v %= 100000000;
  p = PutTwo(p + 1, v / 1000000);
  p = PutTwo(p, (v / 10000) % 100);
  p = PutTwo(p, (v / 100) % 100);
  return PutTwo(p, v % 100);
}

}  // namespace

char* FormatUInt32ToBuffer(uint32_t v, char* buffer) {
  // Digits are made from the back two at a time, then moved to the front.
  char tmp[kFastInt32BufferSize];
  char* end = tmp + sizeof(tmp);
  char* p = end;
  // 12345 puts down "45", then "23", and leaves 1 for the single digit below.
  while (v >= 100) {
    p -= 2;
    memcpy(p, &kTwoDigits.text[2 * (v % 100)], 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    memcpy(p, &kTwoDigits.text[2 * v], 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  const size_t n = static_cast<size_t>(end - p);
  memcpy(buffer, p, n);
  buffer[n] = '\0';
  return buffer + n;
}

char* FormatInt32ToBuffer(int32_t value, char* buffer) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *buffer++ = '-';
    // Negating as unsigned also works for the smallest value, whose magnitude 2147483648 does not
    // fit in int32_t.
    magnitude = 0u - magnitude;
  }
  return FormatUInt32ToBuffer(magnitude, buffer);
}

char* FormatUInt64ToBuffer(uint64_t v, char* buffer) {
  if (v <= std::numeric_limits<uint32_t>::max()) {
    return FormatUInt32ToBuffer(static_cast<uint32_t>(v), buffer);
  }
  const uint64_t top = v / 1000000000;
  const uint32_t low = static_cast<uint32_t>(v % 1000000000);
  char* p;
  if (top <= std::numeric_limits<uint32_t>::max()) {
    p = FormatUInt32ToBuffer(static_cast<uint32_t>(top), buffer);
  } else {
    // The top part can reach 18446744073, too large for 32 bits, so its last two digits are split
    // off; the rest then fits.
    p = FormatUInt32ToBuffer(static_cast<uint32_t>(top / 100), buffer);
    p = PutTwo(p, static_cast<uint32_t>(top % 100));
  }
  // The low part needs its leading zeros: 5000000007 is 5 and 7, written as "5" and "000000007".
  p = PutNineDigits(p, low);
  *p = '\0';
  return p;
}

char* FormatInt64ToBuffer(int64_t value, char* buffer) {
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (value < 0) {
    *buffer++ = '-';
    magnitude = 0u - magnitude;
  }
  return FormatUInt64ToBuffer(magnitude, buffer);
}

char* FormatDouble(char* buffer, double value) {
  // Ten steps below the largest finite double: above it, the 15-digit form
  // could read back as infinity.
  static const double kMaxShort = 1.7976931348623137e308;
  // NaN fails both comparisons and infinities fail one, so they skip the short form.
  if (value >= -kMaxShort && value <= kMaxShort) {
    snprintf(buffer, kFormatDoubleBufferSize, "%.*g", 15, value);
    // Keeps the short form only if it reads back as the same double. 0.1 does, but 0.1 + 0.2
    // prints as "0.3", which is a different value, and goes on to 17 digits.
    if (strtod(buffer, nullptr) == value) return buffer;
  }
  snprintf(buffer, kFormatDoubleBufferSize, "%.*g", 17, value);
  return buffer;
}

namespace {

template <typename Int>
bool SafeParseInt(StringPiece text, Int* out, int base) {
  *out = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && ascii_isspace(*p)) ++p;
  while (end > p && ascii_isspace(end[-1])) --end;
  // Empty or all-blank text fails with *out at 0.
  if (p == end) return false;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') {
    ++p;
    if (p == end) return false;
  }
  if (base == 0) {
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      base = 16;
      p += 2;
      if (p == end) return false;
    } else if (p[0] == '0') {
      // Base 0 takes a leading zero as octal, so "010" gives 8. A lone "0" has no digits left
      // after this, skips the loop and succeeds with 0.
      base = 8;
      ++p;
    } else {
      base = 10;
    }
  } else if (base == 16) {
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  } else if (base < 2 || base > 36) {
    return false;
  }
  const Int vmax = std::numeric_limits<Int>::max();
  const Int vmin = std::numeric_limits<Int>::min();
  Int value = 0;
  if (!negative) {
    const Int limit = vmax / base;
    for (; p < end; ++p) {
      const int digit = ascii_digit_value(*p);
      // A bad character ends the parse with the value read so far: "12x" in base 10 leaves 12 in
      // *out and returns false.
      if (digit >= base) {
        *out = value;
        return false;
      }
      // The first test keeps value * base from overflowing, the second the added digit. For
      // int32_t in base 10, "2147483648" reaches 214748364, passes the first test and fails the
      // second, as 2147483640 > 2147483639.
      if (value > limit || value * base > vmax - digit) {
        *out = vmax;
        return false;
      }
      value = value * base + digit;
    }
  } else {
    // Division truncates toward zero, so limit * base never falls below vmin.
    const Int limit = vmin / base;
    for (; p < end; ++p) {
      const int digit = ascii_digit_value(*p);
      if (digit >= base) {
        *out = value;
        return false;
      }
      // Negative numbers are built downward from 0, since the smallest value has no positive
      // counterpart: "-2147483648" passes this test exactly at the limit.
      if (value < limit || value * base < vmin + digit) {
        *out = vmin;
        return false;
      }
      value = value * base - digit;
    }
  }
  *out = value;
  return true;
}

}  // namespace

bool SafeParseInt32(StringPiece text, int32_t* out, int base) { return SafeParseInt(text, out, base); }
bool SafeParseInt64(StringPiece text, int64_t* out, int base) { return SafeParseInt(text, out, base); }

int32_t StrToInt32Clamped(const char* text, char** end, int base) {
  // Saved so that a successful call leaves the caller's errno unchanged; errno is cleared because
  // strtol sets it only on failure.
  const int saved_errno = errno;
  errno = 0;
  const long result = strtol(text, end, base);
  // Both tests are needed: where long has 64 bits, a value beyond int32_t raises no error in
  // strtol, and where it has 32 bits only ERANGE shows the overflow.
  if (errno == ERANGE || result > std::numeric_limits<int32_t>::max() ||
      result < std::numeric_limits<int32_t>::min()) {
    errno = ERANGE;
    // On overflow strtol returns the limit on the side of the sign, so the sign of result picks
    // the right bound in either case.
    return result < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  errno = saved_errno;
  return static_cast<int32_t>(result);
}
