/*
 * Formats a 64-bit id as text and parses two-part text back, zeroing the outputs first and filling
 * them only once both parts have parsed.
 */
#include "wireless/qestral/proto/feature_id_text.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace vzd {
namespace {

bool ParsePart(std::string_view part, uint64_t* value) {
  // strtoull would also take leading spaces and a sign (negating the value).
  if (part.empty() || part[0] < '0' || part[0] > '9') return false;
  // strtoull needs a terminating null, which a string_view does not promise.
  const std::string copy(part);
  char* end = nullptr;
  // strtoull sets errno on overflow but does not reset it on success.
  errno = 0;
  const unsigned long long parsed = std::strtoull(copy.c_str(), &end, 0);
  // For "08" the octal reading stops at the 8, so end falls short and the part is refused.
  if (errno == ERANGE || end != copy.c_str() + copy.size()) return false;
  *value = parsed;
  return true;
}

}  // namespace

std::string FeatureIdText(uint64_t id) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "0x0:0x%" PRIx64, id);
  return buffer;
}

bool ParseFeatureIdText(std::string_view text, uint64_t* high, uint64_t* low) {
  *high = 0;
  *low = 0;
  const size_t colon = text.find(':');
  uint64_t h = 0;
  uint64_t l = 0;
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size() ||
      !ParsePart(text.substr(0, colon), &h) || !ParsePart(text.substr(colon + 1), &l)) {
    return false;
  }
  *high = h;
  *low = l;
  return true;
}

}  // namespace vzd
