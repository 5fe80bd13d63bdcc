// The length-prefixed inflate and the xz decoder on arbitrary input.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "offline/common/compression/compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> input(new char[size]);
  if (size > 0) memcpy(input.get(), data, size);
  std::string out;
  carmo_vzd_offline::common::InflateLengthPrefixed(input.get(), size, &out);

  char buffer[4096];
  carmo_vzd_offline::common::ZlibInflateToBuffer(input.get(), size, buffer, sizeof(buffer));
  const size_t expected = size > 0 ? data[0] * 16u : 0;
  carmo_vzd_offline::common::XzDecodeToBuffer(input.get(), size, expected, buffer);
  return 0;
}
