#include "offline/routing/store/slice_payload.h"

#include "offline/common/compression/compression.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;
using common::Status;

Status DecodeSlicePayload(const RCellSliceProto& slice, std::string* bytes) {
  if (slice.kind() != 1 && slice.kind() != 2) {
    if (slice.has_fixed32_6() && common::Crc32(bytes->data(), bytes->size()) != slice.fixed32_6()) {
      return Status(kUnknown, 2051);
    }
    return Status();
  }
  const int64_t size = slice.int64_5();
  if (size < 0 || size > kMaxSliceBytes) return Status(kUnknown, 2052);
  // The output grows as the stream gives bytes: a slice that claims much
  // and holds little costs about what it holds.
  std::string plain;
  const bool ok =
      slice.kind() == 1
          ? common::ZlibInflateExactlyToString(bytes->data(), bytes->size(),
                                               static_cast<size_t>(size), &plain)
          : common::XzDecodeExactlyToString(bytes->data(), bytes->size(),
                                            static_cast<size_t>(size), &plain);
  if (!ok) return Status(kUnknown, 2052);
  bytes->swap(plain);
  return Status();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
