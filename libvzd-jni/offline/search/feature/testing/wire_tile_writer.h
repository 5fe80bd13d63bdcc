// Test-only: downloaded feature-source tiles (header, strings, end marker,
// zero padding, descriptor) written from a plain model, the grouping streams
// drained into strings, and the legacy stored form made from a stored tile.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_TESTING_WIRE_TILE_WRITER_H_
#define VZD_OFFLINE_SEARCH_FEATURE_TESTING_WIRE_TILE_WRITER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "offline/common/encryption/key_record.h"
#include "offline/common/statusor.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

struct WireTile {
  UngroupedStringSourceHeaderProto header;
  std::vector<std::string> strings;
  // Its string source in ungrouped form unless a test says otherwise.
  FeatureSourceDescriptorProto descriptor = UngroupedTileDescriptor();

  static FeatureSourceDescriptorProto UngroupedTileDescriptor();
};

// The wire bytes, with shortest varints.
std::string WriteWireTile(const WireTile& tile);

// The streams over the bytes given in pieces of at most `piece` bytes; the
// fill status of a stream that fails.
common::StatusOr<std::string> GroupTile(int32_t compression, const std::string& wire, int piece = 1 << 16);
common::StatusOr<std::string> UngroupTile(const std::string& stored, int piece = 1 << 16);
common::StatusOr<std::string> UngroupLegacyTile(const std::string& legacy, const common::KeyRecord& key,
                                                int piece = 1 << 16);

// A stored tile split into the data that the string sources read and its
// descriptor.
common::Status SplitStoredTile(const std::string& stored, std::string* data,
                               FeatureSourceDescriptorProto* descriptor);

// A counter-mode key record for legacy tiles.
common::KeyRecord LegacyTestKey();

// The legacy form of a stored tile with plain-list groups: everything before
// the footer encrypted in counter mode with `key`.
common::StatusOr<std::string> MakeLegacyTile(const std::string& stored, const common::KeyRecord& key);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_TESTING_WIRE_TILE_WRITER_H_
