/*
 * Builds identifiers from the wall-clock time, a counter and the node; the counter keeps
 * identifiers from the same microsecond apart.
 */
#include "engine/util/uuid/uuid_generator.h"

#include <sys/time.h>

#include <cinttypes>

#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {
namespace {
// 100-nanosecond intervals from 1582-10-15 to 1970-01-01.
constexpr int64_t kGregorianToUnixOffset = 122192928000000000LL;
}  // namespace

int64_t UUIDGenerator::CurrentTimestamp() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * 10000000 + static_cast<int64_t>(tv.tv_usec) * 10 +
         kGregorianToUnixOffset;
}

std::string UUIDGenerator::Generate() {
  const uint64_t t = static_cast<uint64_t>(CurrentTimestamp());
  // Keeps 14 counter bits and sets the top two to binary 10, so the group runs from 8000 to bfff
  // and then repeats.
  const unsigned sequence = (clock_sequence_ & 0x3FFFu) | 0x8000u;
  ++clock_sequence_;
  // The lowest time bits come first, so the texts do not sort by time.
  return StringPrintf("%08" PRIx32 "-%04" PRIx32 "-%04" PRIx32 "-%04x-%012llx",
                      static_cast<uint32_t>(t), static_cast<uint32_t>((t >> 32) & 0xFFFF),
                      static_cast<uint32_t>(((t >> 48) & 0x0FFF) | 0x1000), sequence,
                      static_cast<unsigned long long>(node_ & 0xFFFFFFFFFFFFULL));
}

}  // namespace quillora
