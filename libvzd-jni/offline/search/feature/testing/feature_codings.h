// Test-only writers of the coded feature fields that the system only reads:
// the keyless trie of index names and the delta codings of viewports,
// polylines, access points and packed conflated addresses.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_TESTING_FEATURE_CODINGS_H_
#define VZD_OFFLINE_SEARCH_FEATURE_TESTING_FEATURE_CODINGS_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "offline/search/feature/feature_decoders.h"
#include "offline/search/index/hit_rank_coder.h"
#include "util/geometry/spherix_latlng.h"

namespace carmo_vzd_offline {
namespace search {

struct KeylessTrieEntry {
  float rank = 0;
  // Name numbers, strictly increasing.
  std::vector<uint32_t> names;
  // The gamma value that readers step over (at least 1).
  uint32_t skipped = 1;
};

// The field of the keys (any order; written in trie order, a key after its
// extensions); empty for no keys. Names must be strictly increasing.
std::string EncodeKeylessTrie(const std::map<std::string, KeylessTrieEntry>& entries, const HitRankEncoder& ranks);

// Integer coordinates (units of 1/units_per_degree degree) relative to the
// integer centre, as prefix varints of their zig-zag values.
std::string EncodeViewport(const SpherixLatLng& centre, double lat_lo_deg, double lng_lo_deg, double lat_hi_deg,
                           double lng_hi_deg);
// Points in degrees; version 0 is 1e-5, version 1 1e-6 degree.
std::string EncodePolyline(uint32_t version, const SpherixLatLng& centre,
                           const std::vector<std::pair<double, double>>& points_deg);
struct AccessPointDeg {
  double lat;
  double lng;
  uint32_t mask;
};
std::string EncodeAccessPoints(const SpherixLatLng& centre, const std::vector<AccessPointDeg>& points);
// A serialized FeatureDataProto.PackedConflatedAddress.
std::string EncodeConflatedAddresses(const SpherixLatLng& centre,
                                     const std::vector<std::pair<int32_t, std::pair<double, double>>>& located_deg,
                                     const std::vector<int32_t>& unlocated);

uint32_t ZigZagEncode(int32_t v);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_TESTING_FEATURE_CODINGS_H_
