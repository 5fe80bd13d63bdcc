/*
 * Checks, decodes and encodes area codes, completes short ones near a reference, and turns a query
 * holding a code into a position result. Encoding counts exact 128-bit integer units from the
 * south pole and the 180 degree meridian, while decoding adds up steps in doubles and returns
 * radians. A query passes the validity checks first; a short code then goes through
 * AreaCodeRecoverNearest, which encodes the reference and decodes the joined code, and the centre
 * of the final cell becomes the place. Decoding does not validate, so a code has to be checked
 * before it.
 */
#include "offline/search/query/area_code.h"

#include <algorithm>
#include <cmath>

#include "base/run_once.h"
#include "offline/search/query/positions.h"
#include "pattr/pattr.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// The finest units overflow 64 bits: 180 degrees of latitude at 32 digits are 180 * 8000 * 5^22,
// about 3.4e21.
__extension__ typedef __int128 Int128;

constexpr char kAlphabet[] = "23456789CFGHJMPQRVWX";
constexpr char kSeparator = '+';
constexpr char kPadding = '0';
constexpr size_t kSeparatorPosition = 8;
constexpr int kPairDigits = 10;
constexpr int kMaxDigits = 32;
constexpr size_t kMaxGridDigits = 24;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Degrees, 20 / 20^4 = 1/8000: the side of a ten-digit cell.
constexpr double kFifthPairStep = 0.000125;
constexpr size_t kMaxQueryCharsAfterSeparator = 6;
constexpr size_t kMinQueryCharsBeforeSeparator = 2;

// chars limits the characters only, while padded also fixes their order: the whole text must end
// at the "+", so nothing can follow padding.
struct Patterns {
  Patterns() {
    pattr::PatternOptions options;
    options.match_case = false;
    chars = new pattr::PATTR("[23456789CFGHJMPQRVWX0+]*", options);
    padded = new pattr::PATTR("[23456789CFGHJMPQRVWX]{2,8}0{2,8}\\+", options);
  }
  const pattr::PATTR* chars;
  const pattr::PATTR* padded;
};

base::OnceWord patterns_once{0};
const Patterns* patterns = nullptr;

const Patterns& GetPatterns() {
  // Built on the first call and kept from then on; nothing deletes the patterns.
  base::RunOnce(&patterns_once, [] { patterns = new Patterns(); });
  return *patterns;
}

double PowOf20(int x) {
  if (x == 0) return 1;
  if (x > 0) return std::pow(20.0, x);
  return 1 / std::pow(20.0, -x);
}

// The latitude (degrees) moved just below the north pole for a code of L
// digits, so that its cell lies on the earth.
double LowerNorthEdge(int length, double latitude) {
  if (latitude < 90) return latitude;
  // Moves by a twentieth of the cell height: for 10 digits, 90 becomes 89.99999375, inside the
  // last row of cells.
  if (length <= kPairDigits) return latitude - PowOf20(2 - length / 2) / 20;
  return latitude - kFifthPairStep / std::pow(5.0, length - kPairDigits);
}

Int128 Pow(int base, int exponent) {
  Int128 v = 1;
  for (int i = 0; i < exponent; ++i) v *= base;
  return v;
}

// floor(v * 5^pow5 * 2^pow2), exactly, for |v| of at most 360.
Int128 FloorUnits(double v, int pow5, int pow2) {
  int exponent = 0;
  // v is fraction * 2^exponent, and scaling by 2^53 makes the fraction an exact integer. For v =
  // 0.5, pow5 = 3 and pow2 = 6 the mantissa is 2^52 and the shift -47, so the result is (125 *
  // 2^52) >> 47 = 4000, which is 0.5 * 8000.
  const double fraction = std::frexp(v, &exponent);
  const Int128 mantissa = static_cast<Int128>(static_cast<int64_t>(std::ldexp(fraction, 53)));
  const Int128 scaled = mantissa * Pow(5, pow5);
  const int shift = exponent - 53 + pow2;
  if (shift >= 0) return scaled * (static_cast<Int128>(1) << shift);  // no shift of a negative
  // A shift by 128 or more would be undefined, and from 127 on the floor is already 0, or -1 for a
  // negative value.
  if (shift <= -127) return scaled < 0 ? -1 : 0;
  return scaled >> -shift;  // arithmetic: rounds toward minus infinity
}

}  // namespace

int AreaCodeDigitIndex(char c) {
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (int i = 0; i < 20; ++i) {
    if (kAlphabet[i] == upper) return i;
  }
  return -1;
}

int AreaCodeDigitCount(StringPiece code) {
  int n = 0;
  for (char c : code) n += (c != kSeparator && c != kPadding) ? 1 : 0;
  return n;
}

bool AreaCodeIsValid(StringPiece code) {
  const std::string text = code.as_string();
  const size_t p = text.find(kSeparator);
  if (text.empty() || p == std::string::npos || text.find(kSeparator, p + 1) != std::string::npos ||
      text.size() == 1) {
    return false;
  }
  // Only whole pairs may stand before the "+", at most four of them.
  if (p > kSeparatorPosition || p % 2 != 0) return false;
  const size_t zero = text.find(kPadding);
  if (zero != std::string::npos) {
    // Padding replaces whole pairs too: "5HV7M000+" fails on the odd start, "5HV7MM00+QH" on the
    // pattern.
    if (zero % 2 != 0 || !pattr::PATTR::MatchWhole(text, *GetPatterns().padded)) return false;
  }
  // A single character after the "+" would be half a pair.
  if (text.size() - p == 2) return false;
  if (text.size() - 1 > static_cast<size_t>(kMaxDigits) || text.size() - p - 1 > kMaxGridDigits) return false;
  return pattr::PATTR::MatchWhole(text, *GetPatterns().chars);
}

bool AreaCodeIsShort(StringPiece code) {
  return AreaCodeIsValid(code) && code.find(kSeparator) < kSeparatorPosition;
}

bool AreaCodeIsFull(StringPiece code) {
  if (!AreaCodeIsValid(code) || AreaCodeIsShort(code)) return false;
  const int first = AreaCodeDigitIndex(code[0]);
  // Each step of the first digit is 20 degrees of latitude, so with 180 in all it goes up to 8
  // ("C"); longitude has 360, so the second goes up to 17 ("V").
  if (first < 0 || first * 20 >= 180) return false;
  if (code.size() > 1) {
    const int second = AreaCodeDigitIndex(code[1]);
    if (second < 0 || second * 20 >= 360) return false;
  }
  return true;
}

SpherixLatLngRect AreaCodeDecode(StringPiece code) {
  std::string digits;
  for (char c : code) {
    if (c != kSeparator) digits += c;
  }
  const size_t zero = digits.find(kPadding);
  // Cutting at the padding leaves fewer pairs and so a larger cell: "5HV70000+" keeps 5HV7 and
  // spans 1 degree.
  if (zero != std::string::npos && zero != 0) digits.resize(zero);
  // Characters outside the alphabet (not in valid codes) count as 0.
  auto value = [&digits](size_t i) { return std::max(0, AreaCodeDigitIndex(digits[i])); };
  double lat_lo = 0, lng_lo = 0, lat_hi = 0, lng_hi = 0;
  double step = 20;
  double lat_step = 0, lng_step = 0;
  const size_t pair_end = std::min(digits.size(), static_cast<size_t>(kPairDigits));
  for (size_t i = 0; i < pair_end; i += 2) {
    // Sums stay offset by 90 and 180 until the end. "6FG2" gives 4 * 20 + 10 = 90 and 9 * 20 + 0 =
    // 180, the corner at 0, 0.
    lat_lo += step * value(i);
    if (i + 1 < pair_end) lng_lo += step * value(i + 1);
    lat_hi = lat_lo + step;
    lng_hi = lng_lo + step;
    lat_step = lng_step = step;
    step /= 20;
  }
  const size_t grid_end = std::min(digits.size(), static_cast<size_t>(kMaxDigits));
  for (size_t i = kPairDigits; i < grid_end; ++i) {
    lat_step /= 5;
    lng_step /= 4;
    lat_lo += lat_step * (value(i) / 4);
    lng_lo += lng_step * (value(i) % 4);
    lat_hi = lat_lo + lat_step;
    lng_hi = lng_lo + lng_step;
  }
  const SpherixLatLng lo =
      SpherixLatLng((lat_lo - 90) * kRadiansPerDegree, (lng_lo - 180) * kRadiansPerDegree).Normalized();
  const SpherixLatLng hi =
      SpherixLatLng((lat_hi - 90) * kRadiansPerDegree, (lng_hi - 180) * kRadiansPerDegree).Normalized();
  return SpherixLatLngRect(SpherixLineInterval(lo.lat(), hi.lat()), SpherixCircleInterval(lo.lng(), hi.lng()));
}

std::string AreaCodeEncode(const SpherixLatLng& position, int length) {
  if (!std::isfinite(position.lat()) || !std::isfinite(position.lng())) return "";
  length = std::max(0, std::min(length, kMaxDigits));
  const SpherixLatLng normalized = position.Normalized();
  double lat = LowerNorthEdge(length, normalized.lat() * kDegreesPerRadian);
  double lng = normalized.lng() * kDegreesPerRadian;
  // A cell holds its western edge but not its eastern one, so 180 belongs to the cell starting at
  // -180.
  if (lng == 180) lng = -180;
  // Cells in exact integer units of the finest step (1/8000 degree divided
  // by 5^g in latitude and 4^g in longitude), so that a position on a cell
  // edge lands in the cell that starts there.
  const int grid = std::max(0, length - kPairDigits);
  // The offsets of 90 and 180 degrees make the units non-negative, as / and % below need. At ten
  // digits, -12.3456 gives -98765 + 720000 = 621235, whose base-20 digits 3, 17, 13, 1, 15 are the
  // latitude characters 5, V, M, 3, Q of "5HV7MM3H+QH".
  const Int128 lat_units = FloorUnits(lat, 3 + grid, 6) + 90 * Pow(5, 3 + grid) * 64;
  const Int128 lng_units = FloorUnits(lng, 3, 6 + 2 * grid) + (static_cast<Int128>(180 * 125) << (6 + 2 * grid));
  const Int128 lat_cell = Pow(5, grid);  // finest units per fifth-pair step
  const Int128 lng_cell = static_cast<Int128>(1) << (2 * grid);
  std::string code;
  const int pair_digits = std::min(length, kPairDigits);
  for (int i = 0; i < pair_digits; ++i) {
    const int pair = i / 2;
    const Int128 scale = Pow(20, 4 - pair);
    const Int128 units = i % 2 == 0 ? lat_units / (scale * lat_cell) : lng_units / (scale * lng_cell);
    code += kAlphabet[static_cast<int>(units % 20)];
    // Only when more digits follow; an eight-digit code gets its "+" after the padding loop, like
    // the shorter ones.
    if (length > 8 && code.size() == kSeparatorPosition) code += kSeparator;
  }
  while (code.size() < kSeparatorPosition) code += kPadding;
  if (code.size() == kSeparatorPosition) code += kSeparator;
  for (int i = 1; i <= grid; ++i) {
    const int row = static_cast<int>(lat_units / Pow(5, grid - i) % 5);
    const int column = static_cast<int>(lng_units / Pow(4, grid - i) % 4);
    // Inverse of the / 4 and % 4 in AreaCodeDecode: row 1, column 0 is 4, written "6".
    code += kAlphabet[row * 4 + column];
  }
  return code;
}

std::string AreaCodeRecoverNearest(StringPiece code, const SpherixLatLng& reference) {
  if (!AreaCodeIsShort(code)) return code.as_string();
  const int digits = AreaCodeDigitCount(code);
  const SpherixLatLng normalized = reference.Normalized();
  const double ref_lat = LowerNorthEdge(digits, normalized.lat() * kDegreesPerRadian);
  double ref_lng = normalized.lng() * kDegreesPerRadian;
  if (ref_lng == 180) ref_lng = -180;
  // For "MM3H+QH" this is 8 - 4 = 4, so the resolution is 20^0 = 1 degree, the distance between
  // neighbouring cells with these same digits.
  const int missing = static_cast<int>(kSeparatorPosition - code.find(kSeparator));
  const double resolution = PowOf20(2 - missing / 2);
  const double half = resolution / 2;
  const std::string prefix = AreaCodeEncode(reference, kPairDigits).substr(0, missing);
  const SpherixLatLng center = AreaCodeDecode(prefix + code.as_string()).GetCenter();
  double lat = center.lat() * kDegreesPerRadian;
  double lng = center.lng() * kDegreesPerRadian;
  // The borrowed prefix can be one step off. For "MM3H+QH" near latitude -12.9 the centre is
  // -12.3456, 0.554 away and more than half a degree, so it moves to -13.3456.
  if (lat - ref_lat > half) {
    lat -= resolution;
  } else if (lat - ref_lat < -half) {
    lat += resolution;
  }
  if (lng - ref_lng > half) {
    lng -= resolution;
  } else if (lng - ref_lng < -half) {
    lng += resolution;
  }
  return AreaCodeEncode(SpherixLatLng(lat * kRadiansPerDegree, lng * kRadiansPerDegree), digits + missing);
}

bool TryAreaCodeQuery(StringPiece query, carmo_shared::viewport::CameraGenerator* camera_generator,
                      const carmo_shared::geom::Camera* camera, vzd::TarvexPlaceProto* place) {
  SpherixLatLng point;
  if (AreaCodeIsFull(query)) {
    point = AreaCodeDecode(query).GetCenter();
  } else {
    // The order of the tests matters: npos is ruled out before p is used, and a null camera before
    // it is read. The limits on length are tighter than validity, so "MM3H+QHRRRRR" is valid yet
    // refused.
    const size_t p = query.find(kSeparator);
    if (p == StringPiece::npos || query.size() - p - 1 > kMaxQueryCharsAfterSeparator ||
        p < kMinQueryCharsBeforeSeparator || !AreaCodeIsShort(query) || camera == nullptr ||
        !camera->has_location()) {
      return false;
    }
    const double lat = camera->location().lat_degrees();
    const double lng = camera->location().lng_degrees();
    // A reference that is not finite would encode to an empty prefix and complete nothing.
    if (!std::isfinite(lat) || !std::isfinite(lng)) return false;
    const std::string full =
        AreaCodeRecoverNearest(query, SpherixLatLng(lat * kRadiansPerDegree, lng * kRadiansPerDegree));
    if (!AreaCodeIsValid(full)) return false;
    point = AreaCodeDecode(full).GetCenter();
  }
  // The camera may be null here, since a full code needs no reference.
  BuildPositionResult(camera_generator, camera, place, point.lat() * kDegreesPerRadian,
                      point.lng() * kDegreesPerRadian);
  return true;
}

bool TryPositionQuery(StringPiece query, carmo_shared::viewport::CameraGenerator* camera_generator,
                      const carmo_shared::geom::Camera* camera, vzd::TarvexPlaceProto* place) {
  if (TryBuildPositionResult(query, camera_generator, camera, place)) return true;
  return TryAreaCodeQuery(query, camera_generator, camera, place);
}

}  // namespace search
}  // namespace carmo_vzd_offline
