// The feature source of one feature-source tile: each feature is one
// serialized FeatureDataProto, string number LocalDocId - 1 of the tile's
// string source. Features own their message and share the tile's decoders,
// so they stay valid after their source is gone.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_PROTO_FEATURE_H_
#define VZD_OFFLINE_SEARCH_FEATURE_PROTO_FEATURE_H_

#include <memory>

#include "offline/search/feature/address_decoder.h"
#include "offline/search/feature/feature.h"
#include "offline/search/feature/feature_decoders.h"
#include "offline/search/feature/index_name_decoder.h"
#include "offline/search/feature/string_source.h"

namespace carmo_vzd_offline {
namespace search {

// The decoders of a tile that its features share; access points and
// conflated addresses may be null (the tile has no such decoder).
struct FeatureDecoders {
  std::shared_ptr<IndexNameDecoder> index_names;
  std::shared_ptr<ViewportDecoder> viewport;
  std::shared_ptr<PolylineDecoder> polyline;
  std::shared_ptr<AccessPointsDecoder> access_points;
  std::shared_ptr<ConflatedAddressDecoder> conflated_address;
};

// LocalDocId 0 is code 2 without a string read, an unparsable feature code
// 2, errors of the string source are passed on. A raw address needs exactly
// one element of `extra_data`.
std::unique_ptr<FeatureSource> MakeProtoFeatureSource(FeatureDecoders decoders,
                                                      std::unique_ptr<AddressDecoder> address_decoder,
                                                      std::unique_ptr<StringSource> strings);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_PROTO_FEATURE_H_
