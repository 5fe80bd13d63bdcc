#include "engine/util/security/range_checks.h"

#include <string>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// `open` and `close` are the range's brackets: '(' or '[', ']' or ')'.
bool Report(bool inside, const std::string& value, char open, const std::string& lo,
            const std::string& hi, char close) {
  if (!inside) {
    QN_LOG(kLogCategoryWarning, "%s not in %c%s, %s%c", value.c_str(), open, lo.c_str(), hi.c_str(),
           close);
  }
  return inside;
}

}  // namespace

bool InLeftOpenRange(uint64_t value, uint32_t lo, uint32_t hi) {
  return Report(lo < value && value <= hi,
                StringPrintf("%lu", static_cast<unsigned long>(value)),  // NOLINT(runtime/int)
                '(', StringPrintf("%u", lo), StringPrintf("%u", hi), ']');
}

bool InLeftOpenRange(float value, int lo, int hi) {
  return Report(static_cast<float>(lo) < value && value <= static_cast<float>(hi),
                StringPrintf("%.2f", value), '(', StringPrintf("%d", lo), StringPrintf("%d", hi),
                ']');
}

bool InHalfOpenRange(float value, int lo, float hi) {
  return Report(static_cast<float>(lo) <= value && value < hi, StringPrintf("%.2f", value), '[',
                StringPrintf("%d", lo), StringPrintf("%.2f", hi), ')');
}

bool InHalfOpenRange(int value, int lo, int hi) {
  return Report(lo <= value && value < hi, StringPrintf("%d", value), '[', StringPrintf("%d", lo),
                StringPrintf("%d", hi), ')');
}

bool InClosedRange(float value, int lo, int hi) {
  return Report(static_cast<float>(lo) <= value && value <= static_cast<float>(hi),
                StringPrintf("%.2f", value), '[', StringPrintf("%d", lo), StringPrintf("%d", hi),
                ']');
}

}  // namespace quillora
