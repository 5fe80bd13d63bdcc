/*
 * Turns the packed coordinate strings of a stored feature into geometry. Each decoder converts the
 * centre to integer units, obtains signed differences (varints through a shared cursor, or a
 * parsed message for conflated addresses), adds them in wrapping 32-bit arithmetic and only then
 * converts to radians. The Make functions check a tile's encoding message and refuse one that no
 * decoder here handles. Decoders hold no state that changes between calls, so one instance can
 * serve many features.
 */
#include "offline/search/feature/feature_decoders.h"

#include <cmath>
#include <utility>

#include "offline/search/index/prefix_varint.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

// The one status for every refusal here, so a caller cannot tell a cut varint from an unsupported
// encoding.
Status Damaged() { return Status(common::kUnknown, 0); }

// Reads prefix varints from a byte string, never past its end.
class VarintCursor {
 public:
  // Keeps pointers into data, which must outlive the cursor and stay unmodified.
  explicit VarintCursor(const std::string& data) : p_(data.data()), end_(data.data() + data.size()) {}
  bool AtEnd() const { return p_ >= end_; }
  // False, leaving the cursor unusable, for a varint cut off by the end.
  bool Next(uint32_t* value) {
    const char* next = PrefixVarint::Parse32WithLimit(p_, end_, value);
    if (next == nullptr) {
      // Moving to the end makes AtEnd true, so a loop that tests it cannot spin on the same broken
      // bytes.
      p_ = end_;
      return false;
    }
    p_ = next;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

// Adds as unsigned because stored differences can have any value and signed overflow would be
// undefined.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int32_t IntegerCoordinate(double radians, double units_per_degree) {
  const double x = std::rint(radians * kDegreesPerRadian * units_per_degree);
  // NaN and infinity have no integer form, so they count as coordinate 0.
  if (!std::isfinite(x)) return 0;
  // Reduces modulo 2^32 first, since casting a double outside the target's range is undefined. For
  // -1, fmod leaves -1, the next line makes it 4294967295, and the casts give -1 again.
  double r = std::fmod(x, 4294967296.0);
  if (r < 0) r += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(r));
}

double CoordinateRadians(int32_t n, double unit) { return n * unit * kRadiansPerDegree; }

SpherixLatLngRect ViewportDecoderDeltaCenter::Decode(const SpherixLatLng& centre, const std::string& data) const {
  const SpherixLatLngRect point = SpherixLatLngRect::FromPoint(centre);
  VarintCursor cursor(data);
  uint32_t v[4];
  for (uint32_t& value : v) {
    // A short viewport is not an error: corners read so far are dropped and the centre stands in
    // for the whole rectangle.
    if (!cursor.Next(&value)) return point;
  }
  const int32_t lat0 = IntegerCoordinate(centre.lat(), 1e7);
  const int32_t lng0 = IntegerCoordinate(centre.lng(), 1e7);
  const double lat_lo = CoordinateRadians(WrappingAdd(ZigZagDecode(v[0]), lat0), 1e-7);
  const double lng_lo_stored = CoordinateRadians(WrappingAdd(ZigZagDecode(v[1]), lng0), 1e-7);
  const double lat_hi = CoordinateRadians(WrappingAdd(ZigZagDecode(v[2]), lat0), 1e-7);
  const double lng_hi_stored = CoordinateRadians(WrappingAdd(ZigZagDecode(v[3]), lng0), 1e-7);
  double lng_lo = lng_lo_stored;
  double lng_hi = lng_hi_stored;
  // Longitude -180 is rewritten as +180 unless the interval is the full circle from -pi to pi.
  // Both tests read the stored values: with both ends at -pi, testing the updated lng_lo would
  // leave lng_hi at -pi.
  if (lng_lo_stored == -kPi && lng_hi_stored != kPi) lng_lo = kPi;
  if (lng_hi_stored == -kPi && lng_lo_stored != kPi) lng_hi = kPi;
  return SpherixLatLngRect(SpherixLineInterval(lat_lo, lat_hi), SpherixCircleInterval(lng_lo, lng_hi));
}

StatusOr<std::unique_ptr<SpherixPolyline>> PolylineDecoder::Decode(const std::string& data,
                                                                   const SpherixLatLng& centre) const {
  const double scale = version_ == 0 ? 1e5 : 1e6;
  const double unit = version_ == 0 ? 1e-5 : 1e-6;
  int32_t lat = IntegerCoordinate(centre.lat(), scale);
  int32_t lng = IntegerCoordinate(centre.lng(), scale);
  std::vector<SpherixLatLng> points;
  VarintCursor cursor(data);
  while (!cursor.AtEnd()) {
    uint32_t a, b;
    if (!cursor.Next(&a) || !cursor.Next(&b)) return Damaged();
    // The running sum stays in integers, so rounding does not build up along the line. In version
    // 0, a centre latitude of 10 degrees is 1000000, and two differences of +1 give 1000001, then
    // 1000002.
    lat = WrappingAdd(lat, ZigZagDecode(a));
    lng = WrappingAdd(lng, ZigZagDecode(b));
    points.emplace_back(CoordinateRadians(lat, unit), CoordinateRadians(lng, unit));
  }
  return std::make_unique<SpherixPolyline>(points);
}

StatusOr<std::vector<AccessPoint>> AccessPointsDecoderDeltaCenter::Decode(const SpherixLatLng& centre,
                                                                          const std::string& data) const {
  const int32_t lat0 = IntegerCoordinate(centre.lat(), 1e6);
  const int32_t lng0 = IntegerCoordinate(centre.lng(), 1e6);
  std::vector<AccessPoint> points;
  VarintCursor cursor(data);
  while (!cursor.AtEnd()) {
    uint32_t a, b, mask;
    // The end of data is accepted only between records; one that stops after lat or lng discards
    // the points already decoded too.
    if (!cursor.Next(&a) || !cursor.Next(&b) || !cursor.Next(&mask)) return Damaged();
    AccessPoint point;
    point.lat = CoordinateRadians(WrappingAdd(ZigZagDecode(a), lat0), 1e-6);
    point.lng = CoordinateRadians(WrappingAdd(ZigZagDecode(b), lng0), 1e-6);
    for (int32_t i = 0; i < 32; ++i) {
      // Bit 0 is flag 1, so mask 5 (bits 0 and 2) gives flags 1 and 3.
      if ((mask >> i) & 1) point.flags.insert(i + 1);
    }
    points.push_back(std::move(point));
  }
  return points;
}

StatusOr<std::map<int32_t, SpherixLatLng>> ConflatedAddressDecoderDeltaCenter::Decode(
    const SpherixLatLng& centre, const std::string& data) const {
  std::map<int32_t, SpherixLatLng> out;
  if (data.empty()) return out;
  FeatureDataProto_PackedConflatedAddress packed;
  if (!packed.ParseFromString(data)) return Damaged();
  // Two differences per located id are needed for the indexing below to stay in range. The 64-bit
  // product cannot overflow as an int could.
  if (static_cast<int64_t>(packed.delta_e6_size()) != 2 * static_cast<int64_t>(packed.located_id_size())) {
    return Damaged();
  }
  const int32_t lat0 = IntegerCoordinate(centre.lat(), 1e6);
  const int32_t lng0 = IntegerCoordinate(centre.lng(), 1e6);
  for (int i = 0; i < packed.located_id_size(); ++i) {
    out.emplace(packed.located_id(i),
                SpherixLatLng(CoordinateRadians(WrappingAdd(packed.delta_e6(2 * i), lat0), 1e-6),
                              CoordinateRadians(WrappingAdd(packed.delta_e6(2 * i + 1), lng0), 1e-6)));
  }
  // Runs after the located ids because emplace keeps an existing entry: an id in both lists keeps
  // its real position.
  for (int32_t id : packed.unlocated_id()) out.emplace(id, SpherixLatLng(kUnlocatedLat, kUnlocatedLng));
  return out;
}

StatusOr<std::shared_ptr<PolylineDecoder>> MakePolylineDecoder(const PolylineEncodingProto& encoding) {
  if (!encoding.has_encoding()) return Damaged();
  // The enum number serves as the version. The unsigned cast turns a negative number into a large
  // one, which the next check refuses.
  const uint32_t version = static_cast<uint32_t>(encoding.encoding());
  if (version > 1) return Damaged();
  return std::make_shared<PolylineDecoder>(version);
}

StatusOr<std::shared_ptr<ViewportDecoder>> MakeViewportDecoder(const ViewportEncodingProto& encoding) {
  // Presence is not checked, so an unset field is judged by its default.
  if (encoding.encoding() != ViewportEncodingProto::DELTA_CENTER) return Damaged();
  return std::shared_ptr<ViewportDecoder>(std::make_shared<ViewportDecoderDeltaCenter>());
}

StatusOr<std::shared_ptr<AccessPointsDecoder>> MakeAccessPointsDecoder(const AccessPointsEncodingProto& encoding) {
  if (!encoding.delta_center()) return Damaged();
  return std::shared_ptr<AccessPointsDecoder>(std::make_shared<AccessPointsDecoderDeltaCenter>());
}

StatusOr<std::shared_ptr<ConflatedAddressDecoder>> MakeConflatedAddressDecoder(
    const ConflatedAddressEncodingProto& encoding) {
  // Needs the sub-message itself to be present; its delta_center default alone does not select
  // this coding.
  if (!encoding.has_as_packed_conflated_address() || !encoding.as_packed_conflated_address().delta_center()) {
    return Damaged();
  }
  return std::shared_ptr<ConflatedAddressDecoder>(std::make_shared<ConflatedAddressDecoderDeltaCenter>());
}

}  // namespace search
}  // namespace carmo_vzd_offline
