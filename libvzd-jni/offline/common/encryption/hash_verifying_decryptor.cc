/*
 * Compares one chunk of data with its stored digest and passes it on unchanged. Decrypt hashes the
 * input, finds the expected digest by chunk index and copies only after a match, so a separate
 * output buffer stays untouched on failure. Nothing is remembered between calls, so chunks may
 * come in any order.
 */
#include "offline/common/encryption/hash_verifying_decryptor.h"

#include <cstring>

#include "crypto/digest/digest.h"
#include "crypto/err.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

bool Sha256(const uint8_t* data, size_t length, uint8_t out[32], unsigned* out_size) {
  velcrypt::DigestContext context;
  velcrypt::DigestContextInit(&context);
  const bool ok = velcrypt::DigestBegin(&context, velcrypt::Sha256Digest()) == 1 &&
                  velcrypt::DigestUpdate(&context, data, length) == 1 &&
                  velcrypt::DigestEnd(&context, out, out_size) == 1;
  velcrypt::DigestContextCleanup(&context);
  if (!ok) velcrypt::PopError();
  return ok;
}

}  // namespace

Status HashVerifyingDecryptor::Decrypt(int64_t offset, int64_t plaintext_length,
                                       int64_t ciphertext_length, const uint8_t* in,
                                       uint8_t* out) {
  const int64_t chunk_size = info_.chunk_size();
  // The last chunk may be shorter than chunk_size, but a call must start on a chunk boundary,
  // since the offset picks the digest.
  if (in == nullptr || out == nullptr || offset < 0 || plaintext_length < 0 ||
      ciphertext_length < 0 || plaintext_length != ciphertext_length || chunk_size < 1 ||
      offset % chunk_size != 0 || plaintext_length > chunk_size) {
    return Status(kUnknown, 0);
  }
  uint8_t digest[32];
  unsigned digest_size = 0;
  if (!Sha256(in, static_cast<size_t>(plaintext_length), digest, &digest_size)) {
    return Status(kUnknown, 0);
  }
  // With 4096-byte chunks, offset 8192 gives index 2, which needs at least three digests in the
  // list.
  const int64_t index = offset / chunk_size;
  if (index >= info_.chunk_digests_size()) return Status(kUnknown, 0);
  const std::string& expected = info_.chunk_digests(static_cast<int>(index));
  if (expected.size() != digest_size || memcmp(expected.data(), digest, digest_size) != 0) {
    return Status(kUnknown, 0);
  }
  // memmove, because the two buffers may overlap.
  if (in != out) memmove(out, in, static_cast<size_t>(plaintext_length));
  return Status();
}

}  // namespace common
}  // namespace carmo_vzd_offline
