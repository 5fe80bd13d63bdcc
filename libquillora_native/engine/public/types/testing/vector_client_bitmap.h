// A client bitmap over bytes held in a vector, for tests and fuzzers.
#ifndef ENGINE_PUBLIC_TYPES_TESTING_VECTOR_CLIENT_BITMAP_H_
#define ENGINE_PUBLIC_TYPES_TESTING_VECTOR_CLIENT_BITMAP_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/public/types/client_bitmap.h"

namespace quillora {
namespace testing {

// Owns its pixel bytes in a vector and hands out pointers into it, so they hold only while the
// bitmap lives. Size and format go to the base class as given, without a check against the number
// of bytes.
class VectorClientBitmap : public ClientBitmap {
 public:
  VectorClientBitmap(uint32_t width, uint32_t height, uint32_t format, std::vector<uint8_t> bytes)
      : bytes_(std::move(bytes)) {
    SetDescription(width, height, format);
  }
  // RGBA_8888 pixels given as r << 24 | g << 16 | b << 8 | a, rows first.
  static VectorClientBitmap Rgba(uint32_t width, uint32_t height,
                                 const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> bytes;
    for (uint32_t p : pixels) {
      // Shifting from the top byte down stores 0x01020304 as 1, 2, 3, 4 whatever the host's byte
      // order.
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(p >> shift));
    }
    return VectorClientBitmap(width, height, BITMAP_FORMAT_RGBA_8888, std::move(bytes));
  }
  // The base class cannot be copied, so it starts out empty and takes its description through the
  // accessors. The source keeps its size and format but no bytes.
  VectorClientBitmap(VectorClientBitmap&& other) : bytes_(std::move(other.bytes_)) {
    SetDescription(other.width(), other.height(), other.format());
  }

  // An empty vector's data() need not be null, so the empty case is spelled out.
  const uint8_t* ImageByteData() const override { return bytes_.empty() ? nullptr : bytes_.data(); }
  uint8_t* MutableImageByteData() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  size_t byte_count() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_PUBLIC_TYPES_TESTING_VECTOR_CLIENT_BITMAP_H_
