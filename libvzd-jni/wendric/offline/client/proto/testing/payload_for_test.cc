/*
 * Builds payloads for tests: one function encrypts bytes with AES-128-CTR, the other wraps bytes
 * in a payload marked as neither encrypted nor compressed.
 */
#include "wendric/offline/client/proto/testing/payload_for_test.h"

#include <stdint.h>
#include <string.h>

#include "crypto/cipher/cipher.h"

namespace wendric {
namespace testing_support {

std::string CtrEncryptForTest(const std::string& key, const std::string& nonce,
                              const std::string& in) {
  uint8_t iv[16] = {0};
  // A nonce of another length is cut or zero-filled to 12 bytes; the last four stay zero as block
  // index 0.
  memcpy(iv, nonce.data(), nonce.size() < 12 ? nonce.size() : 12);
  velcrypt::CipherContext* ctx = velcrypt::CipherContextNew();
  std::string out(in.size(), '\0');
  int n = 0;
  if (velcrypt::CipherEncryptInit(ctx, velcrypt::Aes128Ctr(),
                                  reinterpret_cast<const uint8_t*>(key.data()), iv) != 1 ||
      velcrypt::CipherUpdate(ctx, reinterpret_cast<uint8_t*>(&out[0]), &n,
                             reinterpret_cast<const uint8_t*>(in.data()),
                             static_cast<int>(in.size())) != 1) {
    // A cipher failure yields an empty string.
    out.clear();
  }
  velcrypt::CipherContextFree(ctx);
  return out;
}

RoadGraphTileProto::EncodedPayload PlainPayload(const std::string& bytes) {
  RoadGraphTileProto::EncodedPayload p;
  // Both fields must be set, since the decoder refuses a payload that leaves either one out.
  p.set_encryption(RoadGraphTileProto::EncodedPayload::NO_ENCRYPTION);
  p.set_compression(RoadGraphTileProto::EncodedPayload::NO_COMPRESSION);
  p.set_data(bytes);
  return p;
}

}  // namespace testing_support
}  // namespace wendric
