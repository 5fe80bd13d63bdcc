// Writes nine-patch chunks for tests.
#ifndef VZD_MAP_INTERNAL_STORE_RESOURCE_API_NINEPATCH_CHUNK_FOR_TEST_H_
#define VZD_MAP_INTERNAL_STORE_RESOURCE_API_NINEPATCH_CHUNK_FOR_TEST_H_

#include <stdint.h>

#include <vector>

namespace util_graphics_ninepatch {

// The fields are written as they stand, with no check, so a test can also describe a chunk that
// has to be refused, such as one with a backwards pair.
struct ChunkFields {
  bool big_endian = false;
  int32_t padding[4] = {0, 0, 0, 0};  // left, right, top, bottom
  std::vector<int32_t> x_divs;        // start, end, start, end, ...
  std::vector<int32_t> y_divs;

  void SetPadding(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    padding[0] = left;
    padding[1] = right;
    padding[2] = top;
    padding[3] = bottom;
  }
};

// The header takes 32 bytes, with the padding at 12 to 27, and the divs follow it. Two x divs and
// two y divs give 32 + 4 × 4 = 48 bytes.
inline std::vector<uint8_t> WriteChunk(const ChunkFields& fields) {
  std::vector<uint8_t> chunk(32, 0);
  chunk[0] = fields.big_endian ? 0 : 1;
  chunk[1] = static_cast<uint8_t>(fields.x_divs.size());
  chunk[2] = static_cast<uint8_t>(fields.y_divs.size());
  auto put = [&](size_t at, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    if (chunk.size() < at + 4) chunk.resize(at + 4);
    for (int i = 0; i < 4; ++i) {
      const int shift = fields.big_endian ? 24 - 8 * i : 8 * i;
      chunk[at + i] = static_cast<uint8_t>(v >> shift);
    }
  };
  for (int i = 0; i < 4; ++i) put(12 + 4 * i, fields.padding[i]);
  size_t at = 32;
  // The expression yields the offset before the step, so the first div lands at 32; after two x
  // divs the y divs begin at 40.
  for (int32_t v : fields.x_divs) put((at += 4) - 4, v);
  for (int32_t v : fields.y_divs) put((at += 4) - 4, v);
  return chunk;
}

}  // namespace util_graphics_ninepatch

#endif  // VZD_MAP_INTERNAL_STORE_RESOURCE_API_NINEPATCH_CHUNK_FOR_TEST_H_
