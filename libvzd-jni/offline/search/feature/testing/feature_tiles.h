// Test-only feature-source tiles: the descriptor of a tile with every
// encoding that features read, and downloaded and stored tiles of features.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_TESTING_FEATURE_TILES_H_
#define VZD_OFFLINE_SEARCH_FEATURE_TESTING_FEATURE_TILES_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/index/hit_rank_coder.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

struct FeatureTileEncodings {
  int hit_rank_bits = 3;
  uint32_t polyline_version = 1;
  bool access_points = true;
  bool conflated_address = true;
};

// The downloaded descriptor (string source in ungrouped form).
FeatureSourceDescriptorProto FeatureTileDescriptor(const FeatureTileEncodings& encodings = {});
// The hit-rank coder of a descriptor's index names.
MinFixedHitRankCoder IndexNamesCoder(const FeatureTileEncodings& encodings = {});

// The downloaded tile of the serialized features; with a string format,
// each string is coded behind a 4-byte length.
std::string MakeWireFeatureTile(const std::vector<std::string>& features, const FeatureSourceDescriptorProto& descriptor,
                                bool string_format, int32_t group_size = 256);
// The same grouped by the grouping stream (compression 0 or 1).
common::StatusOr<std::string> MakeStoredFeatureTile(const std::vector<std::string>& features,
                                                    const FeatureSourceDescriptorProto& descriptor, int32_t compression,
                                                    bool string_format, int32_t group_size = 256);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_TESTING_FEATURE_TILES_H_
