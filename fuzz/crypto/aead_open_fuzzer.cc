// Opens arbitrary sealed data the way stored chunks are opened: any input
// must be refused or accepted without touching memory outside the buffers,
// a refusal leaves the output zeroed, and whatever opens seals back to the
// same bytes. Input: path byte, tag-length byte, 16-byte key, 12-byte nonce,
// AAD-length byte, AAD, sealed data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crypto/cipher/aead.h"
#include "crypto/err.h"
#include "crypto/testing/cpu_override.h"

using namespace velcrypt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 31) return 0;
  const uint32_t caps = (data[0] & 1) ? CpuCapabilities() : 0;
  testing::ScopedCpuCapabilities force(caps);
  const size_t tag_length = data[1] % 18;  // 17 is refused
  const uint8_t* key = data + 2;
  const uint8_t* nonce = data + 18;
  size_t ad_length = data[30];
  data += 31;
  size -= 31;
  if (ad_length > size) ad_length = size;
  const std::vector<uint8_t> ad(data, data + ad_length);
  const std::vector<uint8_t> sealed(data + ad_length, data + size);

  AeadContext ctx{};
  if (!AeadContextInit(&ctx, Aes128Gcm(), key, 16, tag_length)) {
    while (PopError() != 0) {
    }
    return 0;
  }
  // Exactly sized buffers so that the sanitizer sees any overrun.
  std::vector<uint8_t> plain(sealed.size());
  size_t plain_length = 0;
  const int opened = AeadOpen(&ctx, plain.data(), &plain_length, plain.size(), nonce, 12,
                              sealed.data(), sealed.size(), ad.data(), ad.size());
  if (!opened) {
    if (plain_length != 0) abort();
    for (uint8_t b : plain) {
      if (b != 0) abort();
    }
  } else {
    std::vector<uint8_t> resealed(sealed.size());
    size_t n = 0;
    if (!AeadSeal(&ctx, resealed.data(), &n, resealed.size(), nonce, 12, plain.data(),
                  plain_length, ad.data(), ad.size()) ||
        n != sealed.size() || resealed != sealed) {
      abort();
    }
  }
  AeadContextCleanup(&ctx);
  while (PopError() != 0) {
  }
  return 0;
}
