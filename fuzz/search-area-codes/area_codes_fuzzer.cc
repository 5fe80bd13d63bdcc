// Arbitrary text as an area code, and arbitrary positions encoded. A valid
// code decodes to a cell on the earth; a completed short code stays valid;
// an encoded position gives a valid code whose cell lies at the position.
#include <stddef.h>
#include <stdint.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "offline/search/query/area_code.h"
#include "util/geometry/spherix_angle.h"
#include "shared/viewport/camera_generator_impl.h"

namespace {

using carmo_vzd_offline::search::AreaCodeDecode;
using carmo_vzd_offline::search::AreaCodeEncode;
using carmo_vzd_offline::search::AreaCodeIsShort;
using carmo_vzd_offline::search::AreaCodeIsValid;
using carmo_vzd_offline::search::AreaCodeRecoverNearest;
using carmo_vzd_offline::search::TryPositionQuery;

constexpr double kPi = 3.141592653589793;

// Calls abort directly instead of using assert, so the checks also hold in builds that define
// NDEBUG.
void Require(bool ok) {
  if (!ok) abort();
}

// Bounds are in radians. A NaN bound fails too, since every comparison with it is false. The two
// longitudes are not compared with each other, so a cell whose low longitude exceeds its high one
// is accepted.
void CheckCell(const std::string& code) {
  const SpherixLatLngRect cell = AreaCodeDecode(code);
  Require(cell.lat_lo() >= -kPi / 2 && cell.lat_hi() <= kPi / 2 && cell.lat_lo() <= cell.lat_hi());
  Require(std::fabs(cell.lng_lo()) <= kPi && std::fabs(cell.lng_hi()) <= kPi);
}

// Reads four bytes in the host's byte order, which the caller must have available, and maps them
// to 0 through 1 with both ends included: 0xFFFFFFFF gives exactly 1.0.
double Unit(const uint8_t* bytes) {
  uint32_t v;
  std::memcpy(&v, bytes, sizeof(v));
  return v / 4294967295.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (AreaCodeIsValid(text)) CheckCell(text);
  // Bytes 0-3 give the latitude and 4-7 the longitude. Byte 8 serves twice, as the length selector
  // and as the first character of the text to complete.
  if (size >= 9) {
    const SpherixLatLng reference((Unit(data) - 0.5) * kPi, (Unit(data + 4) - 0.5) * 2 * kPi);
    const std::string rest = text.substr(8);
    // Recovery runs on any text, but its result is only checked when the text was a short code.
    const std::string completed = AreaCodeRecoverNearest(rest, reference);
    if (AreaCodeIsShort(rest)) {
      Require(AreaCodeIsValid(completed));
      CheckCell(completed);
    }
    // Lengths run from 2 to 32; a byte of 40 gives 2 + 9 = 11.
    const int length = 2 + data[8] % 31;
    const std::string code = AreaCodeEncode(reference, length);
    // Codes of odd length below 10 are still encoded, but nothing is required of the result.
    if (length % 2 == 0 || length > 10) {
      Require(AreaCodeIsValid(code));
      const SpherixLatLngRect cell = AreaCodeDecode(code);
      // The cell is within rounding of the position.
      const SpherixLatLngRect near = cell.Expanded(SpherixLatLng(1e-12, 1e-12));
      // Containment is waived within 1e-4 radians of either pole.
      Require(near.Contains(reference.Normalized()) || std::fabs(reference.lat()) > kPi / 2 - 1e-4);
    }
    carmo_shared::viewport::CameraGeneratorImpl generator;
    carmo_shared::geom::Camera camera;
    // The reference is held in radians while the camera takes degrees.
    camera.mutable_location()->set_lat_degrees(reference.lat() * spherix_const::kDegreesPerRadian);
    camera.mutable_location()->set_lng_degrees(reference.lng() * spherix_const::kDegreesPerRadian);
    vzd::TarvexPlaceProto place;
    if (TryPositionQuery(rest, &generator, &camera, &place)) {
      Require(std::fabs(place.location().lat_degrees()) <= 90 && std::fabs(place.location().lng_degrees()) <= 180);
    }
  }
  return 0;
}
