// Decoders of the coordinate fields of a stored feature: viewport, polyline,
// access points and conflated addresses. Each stored number is a difference,
// in fixed decimal units of a degree, from the feature's centre (or, along a
// polyline, from the previous point). Numbers are 32-bit prefix varints; a
// signed difference is stored as its zig-zag value.
//
// Decoders are made once per tile from the tile's encoding messages and
// shared, immutable, by the tile's source and its features.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_FEATURE_DECODERS_H_
#define VZD_OFFLINE_SEARCH_FEATURE_FEATURE_DECODERS_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "offline/common/statusor.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_latlngrect.h"
#include "util/geometry/spherix_polyline.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

struct AccessPoint {
  double lat = 0;  // radians
  double lng = 0;  // radians
  // The numbers (1 to 32) of the bits set in the stored mask.
  std::set<int32_t> flags;

  bool operator==(const AccessPoint& o) const { return lat == o.lat && lng == o.lng && flags == o.flags; }
};

// The marker point of a conflated entry stored without a location.
constexpr double kUnlocatedLat = 3.141592653589793;
constexpr double kUnlocatedLng = 6.283185307179586;

class ViewportDecoder {
 public:
  virtual ~ViewportDecoder() = default;
  virtual SpherixLatLngRect Decode(const SpherixLatLng& centre, const std::string& data) const = 0;
};

// Four numbers in 1e-7 degree: lat_lo, lng_lo, lat_hi, lng_hi. Data that ends
// before the fourth gives the centre's point rectangle, as empty data does.
class ViewportDecoderDeltaCenter : public ViewportDecoder {
 public:
  SpherixLatLngRect Decode(const SpherixLatLng& centre, const std::string& data) const override;
};

// Pairs (lat, lng), each relative to the point before, the first to the
// centre; 1e-5 degree for version 0, 1e-6 for version 1. A pair cut off by
// the end of the data is code 2.
class PolylineDecoder {
 public:
  explicit PolylineDecoder(uint32_t version) : version_(version) {}
  virtual ~PolylineDecoder() = default;
  virtual common::StatusOr<std::unique_ptr<SpherixPolyline>> Decode(const std::string& data,
                                                                    const SpherixLatLng& centre) const;
  uint32_t version() const { return version_; }

 private:
  uint32_t version_;
};

class AccessPointsDecoder {
 public:
  virtual ~AccessPointsDecoder() = default;
  virtual common::StatusOr<std::vector<AccessPoint>> Decode(const SpherixLatLng& centre,
                                                            const std::string& data) const = 0;
};

// Records (lat, lng, flag mask), each point relative to the centre, in 1e-6
// degree. A record cut off by the end of the data is code 2.
class AccessPointsDecoderDeltaCenter : public AccessPointsDecoder {
 public:
  common::StatusOr<std::vector<AccessPoint>> Decode(const SpherixLatLng& centre,
                                                    const std::string& data) const override;
};

class ConflatedAddressDecoder {
 public:
  virtual ~ConflatedAddressDecoder() = default;
  virtual common::StatusOr<std::map<int32_t, SpherixLatLng>> Decode(const SpherixLatLng& centre,
                                                                    const std::string& data) const = 0;
};

// A serialized FeatureDataProto.PackedConflatedAddress: located ids with a
// pair of 1e-6 degree differences each (the first of a repeated id wins),
// then unlocated ids at the marker point. Unparsable or unbalanced data is
// code 2.
class ConflatedAddressDecoderDeltaCenter : public ConflatedAddressDecoder {
 public:
  common::StatusOr<std::map<int32_t, SpherixLatLng>> Decode(const SpherixLatLng& centre,
                                                            const std::string& data) const override;
};

// The decoders of a tile's encodings; a missing or unsupported encoding is
// code 2.
common::StatusOr<std::shared_ptr<PolylineDecoder>> MakePolylineDecoder(const PolylineEncodingProto& encoding);
common::StatusOr<std::shared_ptr<ViewportDecoder>> MakeViewportDecoder(const ViewportEncodingProto& encoding);
common::StatusOr<std::shared_ptr<AccessPointsDecoder>> MakeAccessPointsDecoder(
    const AccessPointsEncodingProto& encoding);
common::StatusOr<std::shared_ptr<ConflatedAddressDecoder>> MakeConflatedAddressDecoder(
    const ConflatedAddressEncodingProto& encoding);

// The centre coordinate in integer units of 1/units_per_degree degree:
// rint(radians * degrees-per-radian * units_per_degree), wrapped to 32 bits.
int32_t IntegerCoordinate(double radians, double units_per_degree);
// An integer coordinate in units of `unit` degree as radians.
double CoordinateRadians(int32_t n, double unit);
// The signed value of a zig-zag number.
inline int32_t ZigZagDecode(uint32_t v) {
  return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_FEATURE_DECODERS_H_
