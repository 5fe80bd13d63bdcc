// Fills a builder towards its budget in tests.
#ifndef VZD_JNI_VERTEX_DATA_BUILDER_FOR_TEST_H_
#define VZD_JNI_VERTEX_DATA_BUILDER_FOR_TEST_H_

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "jni/vertex_data_builder.h"

namespace vzd_map {

// Appends bytes to `b` until it holds `bytes`, in records of up to 16 MiB;
// byte i of the block is i % 251.
inline void FillTo(VertexDataBuilder* b, int bytes) {
  std::vector<uint8_t> chunk(16 << 20);
  while (b->used() < bytes) {
    const int size = std::min(static_cast<int>(chunk.size()), bytes - b->used());
    for (int i = 0; i < size; ++i) chunk[i] = static_cast<uint8_t>((b->used() + i) % 251);
    b->Append(chunk.data(), size);
  }
}

}  // namespace vzd_map

#endif  // VZD_JNI_VERTEX_DATA_BUILDER_FOR_TEST_H_
