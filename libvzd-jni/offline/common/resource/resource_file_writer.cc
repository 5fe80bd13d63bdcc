/*
 * Builds resource files for tests in the layout that the resource stream reads: a varint length, a
 * header block, then the payload, with digests taken over the finished bytes. A caller normally
 * encrypts the payload and adds the header checksum first, since a later change to the bytes would
 * no longer match the digests.
 */
#include "offline/common/resource/resource_file_writer.h"

#include <zlib.h>

#include "crypto/digest/digest.h"
#include "offline/common/encryption/aes_ctr.h"

namespace carmo_vzd_offline {
namespace common {
namespace resource_testing {

std::string Sha256(const std::string& s) {
  velcrypt::DigestContext ctx;
  velcrypt::DigestContextInit(&ctx);
  uint8_t out[32];
  unsigned n = 0;
  velcrypt::DigestBegin(&ctx, velcrypt::Sha256Digest());
  velcrypt::DigestUpdate(&ctx, s.data(), s.size());
  velcrypt::DigestEnd(&ctx, out, &n);
  velcrypt::DigestContextCleanup(&ctx);
  return std::string(reinterpret_cast<char*>(out), n);
}

std::string Varint(uint32_t v) {
  std::string s;
  while (v >= 0x80) {
    // The low seven bits go out first, with the high bit set while more follow: 300 becomes 0xac
    // 0x02.
    s.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  s.push_back(static_cast<char>(v));
  return s;
}

std::string CtrEncrypt(const std::string& key, const std::string& nonce,
                       const std::string& plain) {
  auto encryptor = MakeAesCtrEncryptor(key, nonce);
  if (!encryptor.ok()) return std::string();
  // An empty text gives an empty result as well, so the result alone does not tell it from a
  // refused key.
  if (plain.empty()) return plain;
  std::string out(plain.size(), '\0');
  if (!encryptor.value()
           ->Encrypt(plain.size(), reinterpret_cast<const uint8_t*>(plain.data()), out.size(),
                     reinterpret_cast<uint8_t*>(&out[0]))
           .ok()) {
    return std::string();
  }
  return out;
}

// The chunk must be above zero, or the loop would not advance. The last chunk may be short: 150
// bytes in chunks of 64 give digests over 64, 64 and 22 bytes. Empty input gives no digests.
std::string Verification(const std::string& bytes, int chunk) {
  FileVerificationInfo info;
  info.set_chunk_size(chunk);
  for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(chunk)) {
    info.add_chunk_digests(Sha256(bytes.substr(at, static_cast<size_t>(chunk))));
  }
  return info.SerializeAsString();
}

ResourceFile MakeResourceFile(const std::string& header_block, const std::string& payload,
                              int chunk) {
  return RawResourceFile(Varint(static_cast<uint32_t>(header_block.size())) + header_block +
                             payload,
                         chunk);
}

ResourceFile RawResourceFile(const std::string& bytes, int chunk) {
  ResourceFile r;
  r.file = bytes;
  r.verification = Verification(bytes, chunk);
  return r;
}

std::string WithHeaderChecksum(const ResourceResponseHeader& header) {
  std::string block = header.SerializeAsString();
  const uint32_t sum = static_cast<uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size())));
  // The sum is taken before this tag is added, because the reader leaves the last five bytes out
  // of its own sum.
  block.push_back('\x2d');
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<char>(sum >> (8 * i)));
  return block;
}

}  // namespace resource_testing
}  // namespace common
}  // namespace carmo_vzd_offline
