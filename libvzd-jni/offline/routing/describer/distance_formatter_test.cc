/*
 * Pins down the shown value, text and unit of distances around the points where unit, rounding
 * step or decimals change, in several locales, and the range in which a point's side of a line is
 * determined. Expected texts contain the separator entity, so they match what FormatDistanceText
 * writes. FakeLocalization supplies the unit names, with English defaults where it has no entry.
 */
#include "offline/routing/describer/distance_formatter.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace wendric {
namespace {

struct DistanceCase {
  int32_t unit_mode;
  double meters;
  double value;
  const char* text;
};

TEST(DistanceFormatterTest, EnglishNumbersAndUnits) {
  FakeLocalization localization;
  // Rows come in pairs around a limit: 324 and 325 m split between 300 and 350, 124 and 125 m
  // between 120 and 130. In imperial mode 100 m is about 0.062 miles and shows in feet, while 200
  // m is about 0.124 and shows in miles. Mode 1 is metric like mode 0.
  const DistanceCase cases[] = {
      {0, 1234, 1.2339999675750732, "1.2&#160;km"},
      {0, 99999, 99.9990005493164, "100.0&#160;km"},
      {0, 123456, 123.45600128173828, "123&#160;km"},
      {0, 450, 450, "450&#160;m"},
      {0, 324, 300, "300&#160;m"},
      {0, 325, 350, "350&#160;m"},
      {0, 124, 120, "120&#160;m"},
      {0, 125, 130, "130&#160;m"},
      {0, 80.4, 80.4000015258789, "80&#160;m"},
      {0, 1, 1, "1&#160;m"},
      {0, 949, 950, "950&#160;m"},
      // 0.95 km as a float lies just below 0.95
      {0, 950, 950, "950&#160;m"},
      {0, 960, 0.9599999785423279, "1.0&#160;km"},
      // below one meter: the large unit
      {0, 0, 0, "0.0&#160;km"},
      {0, 0.5, 0.0005000000237487257, "0.0&#160;km"},
      {0, 2000000, 2000, "2,000&#160;km"},
      // imperial: feet without rounding, then miles
      {2, 100, 328.0839843750, "328&#160;ft"},
      {2, 200, 0.12427423894405365, "0.1&#160;mi"},
      {2, 0.1, 6.213711822032928e-05, "0.0&#160;mi"},
      {1, 100, 100, "100&#160;m"},
  };
  for (const DistanceCase& c : cases) {
    DistanceFormatter formatter(c.unit_mode, icu::Locale("en", "US"), &localization);
    // Presets that no row expects, so an output left unwritten would fail.
    double value = -1;
    std::string text = "old";
    std::string unit;
    formatter.FormatDistance(c.meters, &value, &text, &unit);
    // Compared as floats because the formatter computes in float: 1234 m gives 1.2339999675750732,
    // not 1.234.
    EXPECT_FLOAT_EQ(static_cast<float>(c.value), static_cast<float>(value)) << c.meters;
    std::string full;
    formatter.FormatDistanceText(c.meters, &full);
    EXPECT_EQ(c.text, full) << c.meters;
    EXPECT_EQ(full, text + "&#160;" + unit);
    EXPECT_EQ(c.unit_mode == 2, formatter.imperial());
  }
}

TEST(DistanceFormatterTest, UnitsAreTranslated) {
  // The empty entry for meters is a translation too: it is used as it stands, without falling back
  // to English, and the separator remains.
  FakeLocalization localization("de", {{1616, "Kilometer"}, {4100, ""}});
  DistanceFormatter formatter(0, icu::Locale("de", "DE"), &localization);
  std::string text;
  formatter.FormatDistanceText(1500, &text);
  EXPECT_EQ("1,5&#160;Kilometer", text);
  // The same formatter goes from one decimal to none, so digit settings must not carry over from
  // the call before.
  formatter.FormatDistanceText(20, &text);
  EXPECT_EQ("20&#160;", text);
}

TEST(DistanceFormatterTest, LocalizedNumbers) {
  struct Case {
    icu::Locale locale;
    double meters;
    const char* text;
  };
  // The number must follow the locale while the unit stays English, as the localization has no
  // entries. 12345678 m is over 100 km, so it loses its decimals and rounds to 12,346.
  const Case cases[] = {
      // Latin digits, Arabic separators
      {icu::Locale("ar", "EG"), 1500, "1.5&#160;km"},
      {icu::Locale("ar"), 12345678, "12,346&#160;km"},
      // grouping with U+00A0, and U+202F in French
      {icu::Locale("ru", "RU"), 1234000, "1&#160;234&#160;km"},
      {icu::Locale("fr", "FR"), 1234000, "1&#160;234&#160;km"},
      {icu::Locale("fr", "FR"), 1500, "1,5&#160;km"},
      {icu::Locale("de", "CH"), 1234000, "1’234&#160;km"},
  };
  FakeLocalization localization;
  for (const Case& c : cases) {
    DistanceFormatter formatter(0, c.locale, &localization);
    std::string text;
    formatter.FormatDistanceText(c.meters, &text);
    EXPECT_EQ(c.text, text) << c.locale.getName();
  }
}

TEST(SideOfPolylineTest, DeterminedOnlyBetweenTwoAndHundredMeters) {
  // Eastward along the equator for about 1.1 km.
  const SpherixPolyline line(std::vector<SpherixLatLng>{SpherixLatLng::FromDegrees(0, 0),
                                                        SpherixLatLng::FromDegrees(0, 0.01)});
  // One meter as an angle in radians, with the same earth radius as the code under test; another
  // radius would shift the rows near 2 and 100 m.
  const double meter = 1.0 / 6371010.0;
  struct Case {
    double north_meters;
    double lng_degrees;
    bool determined;
    bool on_right;
  };
  // The line runs east, so points to the north are on the left and those to the south on the
  // right. The last row lies beyond the line's end at 0.01 degrees and is undetermined although it
  // is near enough.
  const Case cases[] = {
      {1, 0.005, false, false},    {2.01, 0.005, true, false}, {50, 0.005, true, false},
      {-50, 0.005, true, true},    {99.9, 0.005, true, false}, {150, 0.005, false, false},
      {-150, 0.005, false, false}, {50, 0.02, false, false},
  };
  for (const Case& c : cases) {
    const SpherixLatLng point(c.north_meters * meter, c.lng_degrees / 57.29577951308232);
    // Starts as the opposite of the expected side, so a call that returns true without writing it
    // fails.
    bool on_right = !c.on_right;
    EXPECT_EQ(c.determined, SideOfPolyline(point, line, &on_right)) << c.north_meters;
    if (c.determined) {
      EXPECT_EQ(c.on_right, on_right) << c.north_meters;
    }
  }
  // With one vertex the projection is always the last vertex, so even 50 m gives no side.
  const SpherixPolyline single(std::vector<SpherixLatLng>{SpherixLatLng::FromDegrees(0, 0)});
  bool on_right = false;
  EXPECT_FALSE(SideOfPolyline(SpherixLatLng(50 * meter, 0), single, &on_right));
}

}  // namespace
}  // namespace wendric
