/*
 * Turns meters into a rounded number, its localized text and a translated unit, and tells on which
 * side of a line a point lies. FormatDistance converts to kilometers or miles first, lets
 * IsSmallUnitDistance choose the unit from that value, then rounds and formats. The ICU number
 * format is kept between calls and its digit settings change with each formatted text, so calls on
 * one formatter must not overlap.
 */
#include "offline/routing/describer/distance_formatter.h"

#include <math.h>

#include "i18n/identifiers/iculocaleconverter.h"
#include "offline/routing/describer/describer_constants.h"
#include "offline/routing/describer/english_defaults.h"
#include "ovra/strings/stringprintf.h"
#include "unicode/unistr.h"

namespace wendric {
namespace {

constexpr DescriberMessage kMetersUnit = Message(4100);
constexpr DescriberMessage kFeetUnit = Message(4101);
constexpr DescriberMessage kKilometersUnit = Message(1616);
constexpr DescriberMessage kMilesUnit = Message(1547);

constexpr double kEarthRadiusMeters = 6371010.0;

// The caller owns the result, which is null if even the default locale fails. Arabic is switched
// to Latin digits but keeps its other conventions.
icu::NumberFormat* CreateNumberFormat(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::NumberFormat* format = nullptr;
  if (strcmp(locale.getLanguage(), "ar") == 0) {
    icu::Locale latin(locale);
    latin.setKeywordValue("numbers", "latn", status);
    if (U_SUCCESS(status)) format = icu::NumberFormat::createInstance(latin, status);
  } else {
    format = icu::NumberFormat::createInstance(locale, status);
  }
  if (U_SUCCESS(status) && format != nullptr) return format;
  delete format;
  // ICU calls do nothing when handed a failed status, so it is reset before the second try.
  status = U_ZERO_ERROR;
  format = icu::NumberFormat::createInstance(status);
  if (U_SUCCESS(status) && format != nullptr) return format;
  delete format;
  return nullptr;
}

// The distance in the large unit shows in the small one.
bool IsSmallUnitDistance(bool imperial, double x) {
  // Zero and tiny distances fall below the lower bound and show in the large unit, as "0.0". The
  // upper bounds lie where one decimal starts to round up to 1.0 km or 0.1 miles.
  const double a = fabs(x);
  return imperial ? (a >= 0.000189 && a < 0.095) : (a >= 0.001 && a < 0.95);
}

float RoundToMultiple(int32_t step, float x) {
  // Adds half a step, then truncates: with step 50, 325 becomes 350 and stays 350, while 324
  // becomes 349 and drops to 300. This holds for x of 0 or more; callers pass at least 100.
  const int32_t t = static_cast<int32_t>(x + step * 0.5);
  return static_cast<float>(t / step * step);
}

}  // namespace

DistanceFormatter::DistanceFormatter(int32_t unit_mode, const icu::Locale& locale,
                                     Localization* localization)
    : imperial_(unit_mode == 2),
      language_(locale.getLanguage()),
      country_(locale.getCountry()),
      localization_(localization),
      number_format_(CreateNumberFormat(locale)) {}

void DistanceFormatter::FormatDistance(double meters, double* value, std::string* text,
                                       std::string* unit) {
  const float m = static_cast<float>(meters);
  const float big = static_cast<float>(m * (imperial_ ? kMilesPerMeter : kKilometersPerMeter));
  float shown;
  int decimals = 0;
  DescriberMessage unit_message;
  if (IsSmallUnitDistance(imperial_, big)) {
    if (imperial_) {
      shown = static_cast<float>(m * kFeetPerMeter);
      unit_message = kFeetUnit;
    } else {
      shown = m;
      if (m >= 300) {
        shown = RoundToMultiple(50, m);
      } else if (m >= 100) {
        shown = RoundToMultiple(10, m);
      }
      unit_message = kMetersUnit;
    }
  } else {
    shown = big;
    // Decided before rounding, so 99.999 km still gets a decimal and prints as 100.0.
    decimals = fabs(big) < 100 ? 1 : 0;
    unit_message = imperial_ ? kMilesUnit : kKilometersUnit;
  }
  // Includes the rounding to 10 or 50 m but not the cut to the shown decimals: 1234 m gives about
  // 1.234 beside the text 1.2.
  if (value != nullptr) *value = shown;
  if (text != nullptr) {
    text->clear();
    if (number_format_ != nullptr) {
      // Both limits are set because the format keeps those of the previous call.
      number_format_->setMinimumFractionDigits(decimals);
      number_format_->setMaximumFractionDigits(decimals);
      icu::UnicodeString formatted;
      number_format_->format(static_cast<double>(shown), formatted);
      *text = i18n_identifiers::UnicodeStringToUtf8(formatted);
      // Grouping spaces, as in French, become the same entity that stands before the unit.
      pattr::PATTR::ReplaceAll(text, NoBreakSpacePattern(), separator_);
    } else {
      StringAppendFormat(text, "%f", static_cast<double>(shown));
    }
  }
  if (unit != nullptr) {
    const char* unit_text = localization_->GetMessage(unit_message.id, unit_message.text);
    unit->assign(unit_text != nullptr ? unit_text : "");
  }
}

void DistanceFormatter::FormatDistanceText(double meters, std::string* out) {
  std::string unit;
  // Clears out first, so earlier content is replaced although the rest is appended. Here out must
  // not be null.
  FormatDistance(meters, nullptr, out, &unit);
  out->append(separator_);
  out->append(unit);
}

bool SideOfPolyline(const SpherixLatLng& point, const SpherixPolyline& line, bool* on_right) {
  const SpherixPoint p = point.ToPoint();
  int next_vertex = 0;
  const SpherixPoint q = line.Project(p, &next_vertex);
  // Past the line's end the nearest point is the last vertex, where no following segment gives a
  // direction.
  if (next_vertex == line.num_vertices()) return false;
  const double d = SpherixLatLng(q).GetDistance(point).radians() * kEarthRadiusMeters;
  // Written as a negation so that a NaN distance is refused too. The output stays untouched on
  // false.
  if (!(d >= 2.0 && d <= 100.0)) return false;
  *on_right = line.IsOnRight(p);
  return true;
}

}  // namespace wendric
