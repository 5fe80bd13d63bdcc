// Decrypts arbitrary data with AES-CTR in pieces whose sizes come from the
// input, on a chosen path, and checks the result against one call on the
// portable path. Input: path byte, 16-byte key, 16-byte counter, piece-size
// byte, data.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "crypto/cipher/cipher.h"
#include "crypto/testing/cpu_override.h"

using namespace velcrypt;

namespace {

std::vector<uint8_t> Crypt(uint32_t caps, const uint8_t* key, const uint8_t* counter,
                           const uint8_t* data, size_t size, size_t piece) {
  testing::ScopedCpuCapabilities force(caps);
  CipherContext* ctx = CipherContextNew();
  if (ctx == nullptr || !CipherEncryptInit(ctx, Aes128Ctr(), key, counter)) abort();
  std::vector<uint8_t> out(size);
  for (size_t at = 0; at < size; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    int written = 0;
    if (!CipherUpdate(ctx, out.data() + at, &written, data + at, static_cast<int>(n)) ||
        written != static_cast<int>(n)) {
      abort();
    }
  }
  CipherContextFree(ctx);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 34) return 0;
  const uint32_t caps = (data[0] & 1) ? CpuCapabilities() : 0;
  const uint8_t* key = data + 1;
  const uint8_t* counter = data + 17;
  const size_t piece = 1 + data[33] % 48;
  data += 34;
  size -= 34;
  const auto pieces = Crypt(caps, key, counter, data, size, piece);
  const auto whole = Crypt(0, key, counter, data, size, size == 0 ? 1 : size);
  if (pieces != whole) abort();
  return 0;
}
