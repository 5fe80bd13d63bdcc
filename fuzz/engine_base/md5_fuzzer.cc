// MD5 over any bytes: the input split at a point the input chooses, and a
// finished copy of the running context, give the digest of the whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/util/md5/md5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t whole[kMd5DigestSize];
  Md5Hash(data, size, whole);

  const size_t split = size == 0 ? 0 : data[0] % (size + 1);
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, data, split);
  Md5Context copy;
  std::memcpy(&copy, &context, sizeof(copy));
  uint8_t prefix[kMd5DigestSize];
  std::memcpy(prefix, Md5Final(&copy), kMd5DigestSize);
  uint8_t expected_prefix[kMd5DigestSize];
  Md5Hash(data, split, expected_prefix);
  if (std::memcmp(prefix, expected_prefix, kMd5DigestSize) != 0) std::abort();

  // The rest in pieces of varying size.
  size_t at = split;
  size_t piece = 1;
  while (at < size) {
    const size_t n = piece < size - at ? piece : size - at;
    Md5Update(&context, data + at, n);
    at += n;
    piece = piece * 3 % 131 + 1;
  }
  if (std::memcmp(Md5Final(&context), whole, kMd5DigestSize) != 0) std::abort();
  return 0;
}
