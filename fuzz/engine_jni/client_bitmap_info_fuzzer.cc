// The engine's checks of a platform bitmap description: whatever the platform
// reports, a bitmap passes only when its rows are exactly width x 4 bytes of
// RGBA 8888 and it has at least one pixel, so that the engine never reads or
// writes outside the stride x height bytes the platform locked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/util/dbg/testing/quiet_engine.h"
#include "jni/orvane_client_bitmap.h"

namespace {

uint32_t Word(const uint8_t* data, size_t size, size_t index) {
  uint32_t word = 0;
  for (size_t i = 0; i < 4 && index * 4 + i < size; ++i) {
    word |= static_cast<uint32_t>(data[index * 4 + i]) << (8 * i);
  }
  return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::testing::QuietEngine();
  OrvaneBitmapInfo info{};
  info.width = Word(data, size, 0);
  info.height = Word(data, size, 1);
  info.stride = Word(data, size, 2);
  info.format = static_cast<int32_t>(Word(data, size, 3));
  const bool valid = quillora::orvane::OrvaneClientBitmap::validateImage(info);
  const uint64_t used = static_cast<uint64_t>(info.width) * info.height * 4;
  const uint64_t locked = static_cast<uint64_t>(info.stride) * info.height;
  const bool expected = info.width >= 1 && info.height >= 1 &&
                        info.format == ORVANE_BITMAP_FORMAT_RGBA_8888 &&
                        static_cast<uint64_t>(info.width) * 4 == info.stride;
  if (valid != expected || (valid && used != locked)) std::abort();
  quillora::testing::ForgetLogs();
  return 0;
}
