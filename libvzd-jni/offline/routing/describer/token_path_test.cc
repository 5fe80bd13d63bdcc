// Requery token paths sampled along paths over a stored road graph.
#include "offline/routing/describer/token_path.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/stored_cell.h"

namespace wendric {
namespace {

using carmo_vzd_offline::routing::LatLngE5;

using carmo_vzd_offline::routing::LatLngE5;
using carmo_vzd_offline::routing::RGraphPath;

// SetUp stores all the roads and notes in one cell, and each test then picks a path from the
// segment ids kept in the members. Coordinates are in units of 1e-5 degree, so 90 northward is
// about 100 m, 4500 about 5 km and 270000 about 300 km.
class TokenPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& block = cell_.block();
    // Returns the id of the new segment. Paths and the node numbers of notes are both built from
    // these ids.
    const auto road = [&block](const std::vector<LatLngE5>& points) {
      return block.AddSegment(block.AddPolyline(points));
    };
    // a chain of four 5 km roads northward at longitude 0
    for (int i = 0; i < 4; ++i) twenty_km_.push_back(road({{4500 * i, 0}, {4500 * (i + 1), 0}}));
    // a spoken maneuver note of one segment on the second: nothing to sample
    wendric::RoutileNote single;
    single.set_type(RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);
    single.add_node_numbers(twenty_km_[1]);
    single.add_maneuver_attributes()->set_start_offset(0);
    block.SetNoteSets(twenty_km_[1], -1, block.AddNoteSet({block.AddNote(single)}), -1);
    // 300 km, then 1 km
    long_ = {road({{0, 10000}, {270000, 10000}}), road({{270000, 10000}, {270900, 10000}})};
    // headings just west of north
    west_04_ = road({{0, 20000}, {10000, 19930}});
    // The offset of 105 west over 10000 north is about 0.6 degrees, against 70 and about 0.4
    // degrees for the road above, so the two headings fall on either side of 359.5.
    west_06_ = road({{0, 21000}, {10000, 20895}});
    // four roads of about 100 m, a spoken maneuver over the second and third
    for (int i = 0; i < 4; ++i) short_.push_back(road({{90 * i, 30000}, {90 * (i + 1), 30000}}));
    wendric::RoutileNote note;
    note.set_type(RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);
    note.add_node_numbers(short_[1]);
    note.add_node_numbers(short_[2]);
    note.add_maneuver_attributes()->set_start_offset(0);
    block.SetNoteSets(short_[1], -1, block.AddNoteSet({block.AddNote(note)}), -1);
    // six more; a spoken maneuver over the second to the fifth and a silent
    // one off the path sharing its first two segments and its last
    for (int i = 0; i < 6; ++i) shared_.push_back(road({{90 * i, 40000}, {90 * (i + 1), 40000}}));
    const int off_path = road({{0, 50000}, {90, 50000}});
    // The node list starts with the segment whose note set holds the maneuver and ends with the
    // maneuver's last segment.
    const auto maneuver = [&block](const std::vector<int>& nodes, bool silent) {
      wendric::RoutileNote n;
      n.set_type(RoutileNote_Type_TYPE_MANEUVER_ATTRIBUTES);
      for (int node : nodes) n.add_node_numbers(node);
      n.add_maneuver_attributes()->set_silent(silent);
      return block.AddNote(n);
    };
    block.SetNoteSets(shared_[1], -1,
                      block.AddNoteSet({maneuver({shared_[1], shared_[2], shared_[3], shared_[4]}, false),
                                        maneuver({shared_[1], shared_[2], off_path, shared_[4]}, true)}),
                      -1);

    // Committed last, once every road and note set is in the block. A fatal failure here keeps the
    // test body from running.
    ASSERT_TRUE(cell_.Commit());
  }

  RGraphPath PathOf(const std::vector<int>& segments) { return cell_.PathOf(segments); }
  // Samples with the trip assembler's spacing and distance limits, so a test varies just the point
  // limit and the via waypoints. The path is taken by pointer because the sampler works on it in
  // place.
  static TripRequeryToken_Version3_Path Sample(RGraphPath* path, int32_t max_points = kTokenMaxPoints,
                                               const std::vector<std::pair<double, int>>& via = {}) {
    TripRequeryToken_Version3_Path out;
    TokenPathSampler sampler(path, 0, max_points, kTokenSpacingMeters, kTokenMaxDistanceMeters);
    sampler.BuildTokenPath(via, &out);
    return out;
  }
  // Joins the kinds into one string, a digit per point after the start, so "002" means two regular
  // samples and then an end past the limits.
  static std::string Kinds(const TripRequeryToken_Version3_Path& p) {
    std::string out;
    for (int k : p.point_kinds()) out += std::to_string(k);
    return out;
  }

  StoredTestCell cell_;
  std::vector<int> twenty_km_, long_, short_, shared_;
  int west_04_, west_06_;
};

TEST_F(TokenPathTest, OneSegment) {
  RGraphPath path = PathOf({twenty_km_[0]});
  path.set_fractions(0.25, 0.75);
  const TripRequeryToken_Version3_Path p = Sample(&path);
  ASSERT_EQ(2, p.points_size());
  EXPECT_EQ("0", Kinds(p));
  EXPECT_FALSE(p.points(0).intermediate());
  EXPECT_FALSE(p.points(1).intermediate());
  // The start carries no distance at all, and distances of later points count from it rather than
  // from the beginning of the segment: 0.25 to 0.75 gives half the length.
  EXPECT_FALSE(p.points(0).has_distance_meters());
  const double length = path.segment(0)->GetLength();
  EXPECT_NEAR(length * 0.5, p.points(1).distance_meters(), 1);
  // 0.25 and 0.75 along the road, northward at longitude 0
  EXPECT_NEAR(1125 * 100, static_cast<int32_t>(p.points(0).lat_e7()), 2);
  EXPECT_NEAR(3375 * 100, static_cast<int32_t>(p.points(1).lat_e7()), 2);
  EXPECT_EQ(0u, p.points(0).lng_e7());
  EXPECT_EQ(0, p.points(0).heading_degrees());
  // North is a heading of 0, so presence is checked apart from the value; an unset field would
  // read 0 as well.
  EXPECT_TRUE(p.points(0).has_heading_degrees());
}

TEST_F(TokenPathTest, RegularSamplesEvenlySpread) {
  RGraphPath path = PathOf(twenty_km_);
  const TripRequeryToken_Version3_Path p = Sample(&path);
  // About 20015 m at a spacing of at most 4500 m needs five intervals, since 20015 / 4500 is 4.45.
  // That gives steps of about 4003 m: the start, four samples and the end.
  ASSERT_EQ(6, p.points_size());
  EXPECT_EQ("00000", Kinds(p));
  const double total = p.points(5).distance_meters();
  EXPECT_NEAR(20015, total, 20);
  for (int k = 1; k < 5; ++k) {
    EXPECT_NEAR(total * k / 5, p.points(k).distance_meters(), 1) << k;
    EXPECT_TRUE(p.points(k).intermediate());
    EXPECT_FALSE(p.points(k).has_point_kind());
  }
  EXPECT_FALSE(p.points(5).intermediate());
}

TEST_F(TokenPathTest, LimitsCloseWithTheViaWaypointsAndTheEnd) {
  RGraphPath path = PathOf(long_);
  const TripRequeryToken_Version3_Path p = Sample(&path, kTokenMaxPoints, {{0.5, 1}, {0.5, 0}});
  const int n = p.points_size();
  ASSERT_GT(n, 4);
  // There is one kind fewer than points because the start has none, so point_kinds(k - 1) belongs
  // to points(k).
  ASSERT_EQ(n - 1, p.point_kinds_size());
  // regular samples up to 250 km, then the via waypoint past them and the end
  for (int k = 1; k < n - 2; ++k) {
    EXPECT_LT(p.points(k).distance_meters(), 250000) << k;
    EXPECT_EQ(0, p.point_kinds(k - 1));
  }
  // The last regular sample lies within one spacing of the 250 km limit. At 4500 m apart that
  // takes fewer than 60 points, so the distance limit is met well before the limit of 200 points.
  EXPECT_GT(p.points(n - 3).distance_meters(), 245000);
  EXPECT_EQ(2, p.point_kinds(n - 3));
  EXPECT_EQ(2, p.point_kinds(n - 2));
  EXPECT_EQ(TripRequeryToken_Version3_TokenWaypoint_PointKind_VIA_WAYPOINT_AFTER_LIMITS,
            p.points(n - 2).point_kind());
  EXPECT_TRUE(p.points(n - 2).intermediate());
  EXPECT_FALSE(p.points(n - 1).has_point_kind());
  EXPECT_FALSE(p.points(n - 1).intermediate());
  EXPECT_GT(p.points(n - 1).distance_meters(), p.points(n - 2).distance_meters());

  // the point limit: two samples fit after the start
  RGraphPath twenty = PathOf(twenty_km_);
  const TripRequeryToken_Version3_Path q = Sample(&twenty, 3);
  // The limit of 3 covers the start and two samples. The end is still added as a fourth point,
  // with kind 2 to show that the limits were reached.
  EXPECT_EQ(4, q.points_size());
  EXPECT_EQ("002", Kinds(q));
}

TEST_F(TokenPathTest, HeadingsRoundBeforeTheyWrap) {
  RGraphPath a = PathOf({west_04_});
  RGraphPath b = PathOf({west_06_});
  // A heading of about 359.6 rounds to 360 and must then wrap to 0, while 359.4 rounds down to
  // 359. Wrapping before rounding would let 360 through.
  EXPECT_EQ(0, Sample(&a).points(0).heading_degrees());
  EXPECT_EQ(359, Sample(&b).points(0).heading_degrees());
}

TEST_F(TokenPathTest, ManeuverSegmentMiddles) {
  RGraphPath path = PathOf(short_);
  const TripRequeryToken_Version3_Path p = Sample(&path);
  ASSERT_EQ(4, p.points_size());
  // before the maneuver, at its last segment, the end
  EXPECT_EQ("010", Kinds(p));
  const double l = path.segment(0)->GetLength();
  // The whole path is about 400 m, far below the spacing, so the inner points come from the
  // maneuver alone, at about 150 m and 250 m.
  EXPECT_NEAR(1.5 * l, p.points(1).distance_meters(), 1);
  EXPECT_NEAR(2.5 * l, p.points(2).distance_meters(), 1);
  EXPECT_NEAR(4 * l, p.points(3).distance_meters(), 1);
}

TEST_F(TokenPathTest, SharedManeuverSegments) {
  RGraphPath path = PathOf(shared_);
  const TripRequeryToken_Version3_Path p = Sample(&path);
  // before the maneuver, the shared segments 2 and 3, its end 4, the end
  EXPECT_EQ("01110", Kinds(p));
  ASSERT_EQ(6, p.points_size());
  const double l = path.segment(0)->GetLength();
  // Point k sits in the middle of segment k, for example at 1.5 lengths for k = 1 and 4.5 for k =
  // 4. The last point, at the path's end, is not covered by this loop.
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR((k + 0.5) * l, p.points(k).distance_meters(), 1) << k;
}

TEST(EncodeRequeryTokenTest, VersionThreeOnly) {
  TripRequeryToken token;
  EncodedTripRequeryToken encoded;
  EXPECT_FALSE(EncodeRequeryToken(token, &encoded));
  // A refused token must leave the output untouched, so neither field may be present.
  EXPECT_FALSE(encoded.has_version());
  EXPECT_FALSE(encoded.has_token());

  token.mutable_version3()->set_creation_time_seconds(1798329600);
  token.mutable_version3()->add_paths()->add_point_kinds(
      TripRequeryToken_Version3_Path_PointKind_MANEUVER_SAMPLE);
  ASSERT_TRUE(EncodeRequeryToken(token, &encoded));
  EXPECT_EQ(3, encoded.version());
  TripRequeryToken_Version3 back;
  ASSERT_TRUE(back.ParseFromString(encoded.token()));
  EXPECT_EQ(1798329600, back.creation_time_seconds());
  ASSERT_EQ(1, back.paths_size());
  // Compared with the plain number 1 so that the wire value of the maneuver kind is pinned, not
  // just its name.
  EXPECT_EQ(1, back.paths(0).point_kinds(0));
}

}  // namespace
}  // namespace wendric
