/*
 * Implements the range checks that log their refusals. The checks here work out a bool and pass it
 * to Report with a lambda that formats the value and bounds, while the two Refuse functions serve
 * the inline checks of the header, which have already compared. Conditions are written as what
 * must hold, so NaN, which fails every ordered comparison, is refused; turning one into a test for
 * being outside would let NaN through.
 */
#include "engine/util/security/range_checks.h"

#include <string>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// `open` and `close` are the range's brackets: '(' or '[', ']' or ')'. The
// texts are formatted only for a refusal: decoding checks every vertex.
template <typename Format>
bool Report(bool inside, char open, char close, Format format) {
  if (!inside) {
    std::string value, lo, hi;
    // The callback has to fill all three strings. With "0", "0" and "10" and the brackets '(' and
    // ']' the line reads "0 not in (0, 10]".
    format(&value, &lo, &hi);
    QN_LOG(kLogCategoryWarning, "%s not in %c%s, %s%c", value.c_str(), open, lo.c_str(), hi.c_str(),
           close);
  }
  // The verdict is passed through unchanged, so callers can return the result of Report directly.
  return inside;
}

}  // namespace

// The bounds are widened to 64 bits, the value is never narrowed: 4294967301 is refused for hi =
// 40, although its low 32 bits are 5.
bool InLeftOpenRange(uint64_t value, uint32_t lo, uint32_t hi) {
  return Report(lo < value && value <= hi, '(', ']', [&](std::string* v, std::string* l, std::string* h) {
    *v = StringPrintf("%lu", static_cast<unsigned long>(value));  // NOLINT(runtime/int)
    *l = StringPrintf("%u", lo);
    *h = StringPrintf("%u", hi);
  });
}

// The int bounds are compared as floats, which is exact for magnitudes up to 2^24.
bool InLeftOpenRange(float value, int lo, int hi) {
  return Report(static_cast<float>(lo) < value && value <= static_cast<float>(hi), '(', ']',
                [&](std::string* v, std::string* l, std::string* h) {
                  *v = StringPrintf("%.2f", value);
                  *l = StringPrintf("%d", lo);
                  *h = StringPrintf("%d", hi);
                });
}

// Reached only after the inline check has failed, so it compares nothing: it logs and returns
// false, which becomes the result of the caller's ||.
bool range_checks_internal::RefuseHalfOpen(float value, int lo, float hi) {
  return Report(false, '[', ')',
                [&](std::string* v, std::string* l, std::string* h) {
                  *v = StringPrintf("%.2f", value);
                  *l = StringPrintf("%d", lo);
                  *h = StringPrintf("%.2f", hi);
                });
}

// A value equal to hi is refused, which suits an index checked against a count.
bool InHalfOpenRange(int value, int lo, int hi) {
  return Report(lo <= value && value < hi, '[', ')',
                [&](std::string* v, std::string* l, std::string* h) {
                  *v = StringPrintf("%d", value);
                  *l = StringPrintf("%d", lo);
                  *h = StringPrintf("%d", hi);
                });
}

bool range_checks_internal::RefuseClosed(float value, int lo, int hi) {
  return Report(false, '[', ']',
                [&](std::string* v, std::string* l, std::string* h) {
                  *v = StringPrintf("%.2f", value);
                  *l = StringPrintf("%d", lo);
                  *h = StringPrintf("%d", hi);
                });
}

bool InClosedRange(float value, int lo, float hi) {
  return Report(static_cast<float>(lo) <= value && value <= hi, '[', ']',
                [&](std::string* v, std::string* l, std::string* h) {
                  *v = StringPrintf("%.2f", value);
                  *l = StringPrintf("%d", lo);
                  *h = StringPrintf("%.2f", hi);
                });
}

// The texts round to two decimals while the comparison does not: 0.000001 against 0.00001 and
// 10000 logs "0.00 not in [0.00, 10000.00]".
bool InClosedRange(float value, float lo, float hi) {
  return Report(lo <= value && value <= hi, '[', ']',
                [&](std::string* v, std::string* l, std::string* h) {
                  *v = StringPrintf("%.2f", value);
                  *l = StringPrintf("%.2f", lo);
                  *h = StringPrintf("%.2f", hi);
                });
}

bool InClosedRange(int value, int lo, int hi) {
  return Report(lo <= value && value <= hi, '[', ']',
                [&](std::string* v, std::string* l, std::string* h) {
                  *v = StringPrintf("%d", value);
                  *l = StringPrintf("%d", lo);
                  *h = StringPrintf("%d", hi);
                });
}

// Both ends are excluded, so bounds less than 2 apart admit no value.
bool InOpenRange(int value, int lo, int hi) {
  return Report(lo < value && value < hi, '(', ')',
                [&](std::string* v, std::string* l, std::string* h) {
                  *v = StringPrintf("%d", value);
                  *l = StringPrintf("%d", lo);
                  *h = StringPrintf("%d", hi);
                });
}

}  // namespace quillora
