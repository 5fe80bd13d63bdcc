/*
 * Builds feature tiles from already serialized features. One set of encodings yields both the tile
 * descriptor and the coder for hit ranks, so features coded with IndexNamesCoder fit a tile only
 * when both were made from equal encodings. The stored form is the downloaded form passed through
 * GroupTile.
 */
#include "offline/search/feature/testing/feature_tiles.h"

#include "offline/search/feature/testing/wire_tile_writer.h"

namespace carmo_vzd_offline {
namespace search {

FeatureSourceDescriptorProto FeatureTileDescriptor(const FeatureTileEncodings& encodings) {
  FeatureSourceDescriptorProto descriptor = WireTile::UngroupedTileDescriptor();
  auto* format = descriptor.mutable_format()->mutable_message_feature_source();
  format->mutable_index_names_encoding()->mutable_keyless_trie()->mutable_hit_rank_encoding()->mutable_min_fixed()
      ->set_num_bits(encodings.hit_rank_bits);
  // The version is used as the enum value as it stands, so it must be the one the polylines were
  // coded with.
  format->mutable_polyline_encoding()->set_encoding(static_cast<PolylineEncodingProto::Encoding>(encodings.polyline_version));
  format->mutable_viewport_encoding()->set_encoding(ViewportEncodingProto::DELTA_CENTER);
  // When off, the field stays unset instead of being set to false.
  if (encodings.access_points) format->mutable_access_points_encoding()->set_delta_center(true);
  format->mutable_formatted_address_encoding()->set_as_address_set(true);
  if (encodings.conflated_address) {
    format->mutable_conflated_address_encoding()->mutable_as_packed_conflated_address()->set_delta_center(true);
  }
  return descriptor;
}

MinFixedHitRankCoder IndexNamesCoder(const FeatureTileEncodings& encodings) {
  HitRankEncodingProto_MinFixed params;
  params.set_num_bits(encodings.hit_rank_bits);
  // value() is taken without a check, so hit_rank_bits must be a width that Create accepts.
  return MinFixedHitRankCoder::Create(params).value();
}

std::string MakeWireFeatureTile(const std::vector<std::string>& features, const FeatureSourceDescriptorProto& descriptor,
                                bool string_format, int32_t group_size) {
  WireTile tile;
  tile.header.set_group_size(group_size);
  // Without this the header has no string_format at all.
  if (string_format) {
    tile.header.mutable_string_format()->mutable_prefix_length()->mutable_length_format()->mutable_fixed_int()
        ->set_num_bytes(4);
  }
  tile.strings = features;
  tile.descriptor = descriptor;
  return WriteWireTile(tile);
}

common::StatusOr<std::string> MakeStoredFeatureTile(const std::vector<std::string>& features,
                                                    const FeatureSourceDescriptorProto& descriptor, int32_t compression,
                                                    bool string_format, int32_t group_size) {
  return GroupTile(compression, MakeWireFeatureTile(features, descriptor, string_format, group_size));
}

}  // namespace search
}  // namespace carmo_vzd_offline
