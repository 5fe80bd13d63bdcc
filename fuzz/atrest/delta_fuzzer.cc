// Input: a 16-bit little-endian base length, the base, then the delta.
#include <cstddef>
#include <cstdint>

#include "offline/common/delta/delta_decoder.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t base_length = data[0] | (size_t{data[1]} << 8);
  data += 2;
  size -= 2;
  if (base_length > size) base_length = size;
  zentrik::serix::io::ArrayInputStream base(data, static_cast<int>(base_length), 7);
  zentrik::serix::io::ArrayInputStream delta(data + base_length,
                                             static_cast<int>(size - base_length), 13);
  // A small output limit keeps expansion from the input bounded.
  carmo_vzd_offline::common::DeltaDecoder decoder(1 << 20, &base, &delta);
  const void* chunk;
  int length;
  uint64_t sum = 0;
  while (decoder.Next(&chunk, &length)) {
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    for (int i = 0; i < length; ++i) sum += bytes[i];
    if (length > 1 && (sum & 1)) decoder.BackUp(1);
  }
  (void)sum;
  return 0;
}
