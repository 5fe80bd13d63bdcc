// Test-only writer of resource files and their verification info, shared by
// the resource stream's tests and benchmarks.
#ifndef VZD_OFFLINE_COMMON_RESOURCE_RESOURCE_FILE_WRITER_H_
#define VZD_OFFLINE_COMMON_RESOURCE_RESOURCE_FILE_WRITER_H_

#include <cstdint>
#include <string>

#include "offline/common/proto/offline_api_protos.sx.h"

namespace carmo_vzd_offline {
namespace common {
namespace resource_testing {

struct ResourceFile {
  std::string file;
  std::string verification;
};

std::string Sha256(const std::string& s);
std::string Varint(uint32_t v);
// AES-128-CTR from offset 0; empty when the key or nonce is refused.
std::string CtrEncrypt(const std::string& key, const std::string& nonce,
                       const std::string& plain);
// A FileVerificationInfo with one SHA-256 digest per `chunk` bytes of `bytes`.
std::string Verification(const std::string& bytes, int chunk);
// The varint length of `header_block`, the block and the payload, with correct digests.
ResourceFile MakeResourceFile(const std::string& header_block, const std::string& payload,
                              int chunk = 64);
// A file given byte for byte, with correct digests.
ResourceFile RawResourceFile(const std::string& bytes, int chunk = 64);
// The serialized header followed by its adler32 checksum field.
std::string WithHeaderChecksum(const ResourceResponseHeader& header);

}  // namespace resource_testing
}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_RESOURCE_RESOURCE_FILE_WRITER_H_
