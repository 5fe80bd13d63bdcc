// Test-only: downloaded search resources written as files, deltas against a
// stored base, and the plaintext of a stored resource.
#ifndef VZD_OFFLINE_SEARCH_DATA_TESTING_SEARCH_RESOURCES_H_
#define VZD_OFFLINE_SEARCH_DATA_TESTING_SEARCH_RESOURCES_H_

#include <stdint.h>

#include <string>

#include "offline/common/encryption/key_record.h"
#include "offline/common/proto/offline_api_protos.sx.h"
#include "offline/common/statusor.h"

namespace carmo_vzd_offline {
namespace search {
namespace data_testing {

struct Download {
  std::string path;
  std::string verification;
};

// A header with a search header of `kind` and format `version`.
ResourceResponseHeader SearchHeader(int32_t kind, int64_t version, int64_t shard_value = 0,
                                    const std::string& delta_base = std::string());
// `header` (its checksum filled in) and `payload`, stored plain, as `dir`/`name`,
// with one digest per `chunk` bytes.
Download WriteDownload(const std::string& dir, const std::string& name,
                       const ResourceResponseHeader& header, const std::string& payload,
                       int chunk = 64);
// A delta that rebuilds all of `base` followed by `appended`.
std::string AppendingDelta(const std::string& base, const std::string& appended);
// The whole file decrypted with `key` (read plain when it has no key).
common::StatusOr<std::string> ReadStored(const std::string& path, const common::KeyRecord& key);

}  // namespace data_testing
}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_DATA_TESTING_SEARCH_RESOURCES_H_
