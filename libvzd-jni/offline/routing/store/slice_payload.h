// The last step of reading a slice of a road-graph data file, shared by the
// road graph and the test reader of converted cells.
#ifndef VZD_OFFLINE_ROUTING_STORE_SLICE_PAYLOAD_H_
#define VZD_OFFLINE_ROUTING_STORE_SLICE_PAYLOAD_H_

#include <stdint.h>

#include <string>

#include "offline/common/status.h"
#include "offline/routing/proto/routing_protos.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// Largest plain size a slice may declare, and largest slice read.
constexpr int64_t kMaxSliceBytes = int64_t{64} << 20;

// Turns a slice's decrypted bytes into its plain bytes: inflated (kind 1)
// or xz-decoded (kind 2) to exactly the declared size, else checked against
// the CRC when the slice has one. Fails with logged code 2052 (decoding)
// or 2051 (CRC); `bytes` is then unspecified.
common::Status DecodeSlicePayload(const RCellSliceProto& slice, std::string* bytes);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_SLICE_PAYLOAD_H_
