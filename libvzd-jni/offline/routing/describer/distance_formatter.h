// Distances as instruction texts: a number localized by ICU, the entity
// "&#160;" and a translated unit; and on which side of a road a point lies.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_DISTANCE_FORMATTER_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_DISTANCE_FORMATTER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "offline/routing/describer/localization.h"
#include "unicode/locid.h"
#include "unicode/numfmt.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_polyline.h"

namespace wendric {

constexpr double kMilesPerMeter = 0.0006213711922373339;
constexpr double kKilometersPerMeter = 0.001;
constexpr double kFeetPerMeter = 3.2808398950131235;

class DistanceFormatter {
 public:
  // Unit mode 2 is imperial, every other mode metric. The localization is
  // not owned.
  DistanceFormatter(int32_t unit_mode, const icu::Locale& locale, Localization* localization);

  // The shown number (rounded as the text shows it), its text and the unit
  // text; any output may be null.
  void FormatDistance(double meters, double* value, std::string* text, std::string* unit);
  // Number, separator and unit.
  void FormatDistanceText(double meters, std::string* out);

  bool imperial() const { return imperial_; }

 private:
  bool imperial_;
  std::string separator_ = "&#160;";
  std::string language_;
  std::string country_;
  Localization* localization_;
  std::unique_ptr<icu::NumberFormat> number_format_;
};

// Whether the side of `point` relative to `line` is determined (the point's
// projection is 2 to 100 m away and not the line's last vertex), and if so
// whether it lies on the right.
bool SideOfPolyline(const SpherixLatLng& point, const SpherixPolyline& line, bool* on_right);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_DISTANCE_FORMATTER_H_
