/*
 * Pins down the limits of the range predicates for options, icons and connectivity answers. The
 * tests first accept default messages and values exactly on a limit, then spoil one field at a
 * time and expect a refusal, so a field left out of a predicate shows up as a failure. No JNI
 * environment is needed, because the functions that raise exceptions are not called.
 */
#include "render/photo/api/argument_checks.h"

#include <cmath>
#include <limits>

#include "gtest/gtest.h"

namespace vzd_photo {
namespace api {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The largest finite float, used with both signs to show that size alone is no reason to refuse.
constexpr float kBig = std::numeric_limits<float>::max();

TEST(RenderOptionsRangeTest, EveryFloatFinite) {
  EXPECT_TRUE(RenderOptionsInRange(RenderOptions()));
  RenderOptions big;
  big.set_first_alpha(kBig);
  big.set_second_alpha(-kBig);
  big.set_road_label_alpha(kBig);
  big.set_rail_alpha(kBig);
  big.set_rail_width(-kBig);
  big.set_nav_arrow_alpha(kBig);
  big.set_tile_resolution_scale(kBig);
  EXPECT_TRUE(RenderOptionsInRange(big));
  // Three bad values in seven fields make 21 cases. Each starts from fresh options, so a single
  // field is at fault, and a failure prints its number.
  for (const float bad : {kNaN, kInf, -kInf}) {
    for (int field = 0; field < 7; ++field) {
      RenderOptions o;
      if (field == 0) o.set_first_alpha(bad);
      if (field == 1) o.set_second_alpha(bad);
      if (field == 2) o.set_road_label_alpha(bad);
      if (field == 3) o.set_rail_alpha(bad);
      if (field == 4) o.set_rail_width(bad);
      if (field == 5) o.set_nav_arrow_alpha(bad);
      if (field == 6) o.set_tile_resolution_scale(bad);
      EXPECT_FALSE(RenderOptionsInRange(o)) << field;
    }
  }
}

TEST(IconOptionsRangeTest, APositionInRangeAndFiniteFloats) {
  IconOptions edge;
  // Latitude -90, longitude 180 and altitude -1e9 lie exactly on their limits, which are
  // inclusive.
  edge.set_latitude(-90);
  edge.set_longitude(180);
  edge.set_altitude(-1e9);
  edge.set_scale(kBig);
  edge.set_anchor_x(-kBig);
  EXPECT_TRUE(IconOptionsInRange(edge));
  EXPECT_TRUE(IconOptionsInRange(IconOptions()));
  IconOptions far = edge;
  // The next double below -90, the smallest possible step outside. A float would round it back to
  // -90 and the icon would pass.
  far.set_latitude(std::nextafter(-90.0, -91.0));
  EXPECT_FALSE(IconOptionsInRange(far));
  // Starts again from the accepted values so that altitude alone is wrong.
  far = edge;
  far.set_altitude(std::nextafter(-1e9, -2e9));
  EXPECT_FALSE(IconOptionsInRange(far));
  // The position keeps its defaults, which were accepted above, so a refusal comes from the float
  // being set.
  for (int field = 0; field < 4; ++field) {
    IconOptions o;
    if (field == 0) o.set_aux_value(kNaN);
    if (field == 1) o.set_scale(kInf);
    if (field == 2) o.set_anchor_x(-kInf);
    if (field == 3) o.set_anchor_y(kNaN);
    EXPECT_FALSE(IconOptionsInRange(o)) << field;
  }
}

TEST(ConnectivityRangeTest, EveryLocationOfTheAnswerInRange) {
  AreaConnectivityResponse response;
  Vertex* v = response.add_vertices();
  v->mutable_location()->set_lat_degrees(90);
  v->mutable_location()->set_lng_degrees(-180);
  // Just one coordinate of the area is set; the rest stay at defaults that are in range.
  response.add_continuations()->mutable_area()->mutable_northeast()->set_lng_degrees(180);
  response.mutable_bounds()->mutable_southwest()->set_lat_degrees(-90);
  EXPECT_TRUE(ConnectivityInRange(response));
  EXPECT_TRUE(ConnectivityInRange(AreaConnectivityResponse()));
  AreaConnectivityResponse vertex = response;
  // Appended after a valid vertex, so the check has to go past the first element to find it. The
  // continuation below is placed the same way.
  vertex.add_vertices()->mutable_location()->set_lat_degrees(std::nextafter(90.0, 91.0));
  EXPECT_FALSE(ConnectivityInRange(vertex));
  AreaConnectivityResponse area = response;
  area.add_continuations()->mutable_area()->mutable_southwest()->set_lng_degrees(kNaN);
  EXPECT_FALSE(ConnectivityInRange(area));
  AreaConnectivityResponse bounds = response;
  // The vertices and continuations are still valid here, so the refusal can come only from the
  // bounds.
  bounds.mutable_bounds()->mutable_northeast()->set_altitude_meters(kInf);
  EXPECT_FALSE(ConnectivityInRange(bounds));
}

}  // namespace
}  // namespace api
}  // namespace vzd_photo
