/*
 * Checks SpherixRegionCoverer on caps, a rectangle and a polyline: its defaults and clamping, its
 * level and cell limits, and whether the returned cells really cover the region. Several tests
 * pass their covering to ExpectCovers, which samples random points and also rejects cells that
 * miss the region. Output vectors are reused between calls on purpose, so a covering that was
 * appended to the old contents would fail the size checks.
 */
#include "util/geometry/spherix_coverer.h"

#include <random>
#include <set>
#include <vector>

#include "gtest/gtest.h"
#include "util/geometry/spherix_latlngrect.h"
#include "util/geometry/spherix_polyline.h"

namespace {

constexpr double kEarthRadiusMeters = 6371010;

SpherixPoint FromDegrees(double lat, double lng) {
  return SpherixLatLng::FromDegrees(lat, lng).ToPoint();
}

// Every covering cell meets the region, and random points of the region lie
// in some covering cell.
void ExpectCovers(const SpherixRegion& region, const std::vector<SpherixCellId>& covering,
                  const SpherixCap& sample_cap) {
  // InitSwap takes a pointer to the vector, so it gets a copy and covering stays intact for the
  // loop at the end.
  SpherixCellUnion u;
  std::vector<SpherixCellId> ids = covering;
  u.InitSwap(&ids);
  std::mt19937_64 rng(4);
  std::normal_distribution<double> g;
  double r = sample_cap.GetRadius().radians();
  int inside = 0;
  for (int n = 0; n < 500; ++n) {
    // A Gaussian offset scaled by the cap's radius puts many samples inside the cap and others
    // just beyond it; those outside the region are skipped.
    SpherixPoint q = (sample_cap.center() + SpherixPoint(g(rng), g(rng), g(rng)) * r).Normalize();
    if (!region.ContainsPoint(q)) continue;
    ++inside;
    EXPECT_TRUE(u.Contains(q)) << q;
  }
  // Without this check a sample cap that misses the region would skip every point and the test
  // would pass without testing anything.
  EXPECT_GT(inside, 0);
  for (SpherixCellId id : covering) EXPECT_TRUE(region.MayIntersect(SpherixCell(id))) << id;
}

TEST(SpherixRegionCovererTest, Defaults) {
  SpherixRegionCoverer coverer;
  EXPECT_EQ(coverer.min_level(), 0);
  EXPECT_EQ(coverer.max_level(), 30);
  EXPECT_EQ(coverer.level_step(), 1);
  EXPECT_EQ(coverer.max_cells(), 8);
  // Out-of-range levels are clamped, not rejected: 40 becomes 30 and -3 becomes 0.
  coverer.SetMaxLevel(40);
  EXPECT_EQ(coverer.max_level(), 30);
  coverer.SetMaxLevel(-3);
  EXPECT_EQ(coverer.max_level(), 0);
}

TEST(SpherixRegionCovererTest, PointAndFullCap) {
  SpherixRegionCoverer coverer;
  coverer.SetMaxLevel(14);
  SpherixPoint p = FromDegrees(48.1, 11.6);
  std::vector<SpherixCellId> covering;
  coverer.GetCovering(SpherixCap(p), &covering);
  // A cap of one point needs a single cell, and nothing stops the coverer from refining it down to
  // the maximum level, 14.
  ASSERT_EQ(covering.size(), 1u);
  EXPECT_EQ(covering[0], SpherixCellId::FromPoint(p).parent(14));
  SpherixRegionCoverer full;
  full.GetCovering(SpherixCap::Full(), &covering);
  ASSERT_EQ(covering.size(), 6u);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(covering[f], SpherixCellId::FromFace(f));
  // The vector still holds the six face cells here, so an empty result shows that old contents are
  // dropped.
  full.GetCovering(SpherixCap::Empty(), &covering);
  EXPECT_TRUE(covering.empty());
}

TEST(SpherixRegionCovererTest, CapAtLevel14) {
  SpherixRegionCoverer coverer;
  coverer.SetMaxLevel(14);
  // The angle is arc length over radius: 10000 / 6371010 is about 0.00157 radians.
  SpherixCap cap(FromDegrees(37.4, -122.1), SpherixAngle(10000 / kEarthRadiusMeters));
  std::vector<SpherixCellId> covering;
  coverer.GetCovering(cap, &covering);
  EXPECT_LE(covering.size(), 8u);
  for (SpherixCellId id : covering) EXPECT_LE(id.level(), 14);
  ExpectCovers(cap, covering, cap);
  // A second run on the same coverer must give the same cells, so no state may leak from one call
  // into the next.
  std::vector<SpherixCellId> again;
  coverer.GetCovering(cap, &again);
  EXPECT_EQ(again, covering);
  // More cells allowed: a tighter covering, no coarser cell.
  coverer.SetMaxCells(40);
  std::vector<SpherixCellId> fine;
  coverer.GetCovering(cap, &fine);
  EXPECT_GT(fine.size(), covering.size());
  ExpectCovers(cap, fine, cap);
}

TEST(SpherixRegionCovererTest, MaxCellsOneAcrossFaces) {
  // A cap centred on a cube corner touches three faces.
  SpherixCap corner(SpherixPoint(1, 1, 1).Normalize(), SpherixAngle(0.01));
  SpherixRegionCoverer coverer;
  // A cell lies on one face, so three faces need at least three cells and the limit of one has to
  // give way.
  coverer.SetMaxCells(1);
  std::vector<SpherixCellId> covering;
  coverer.GetCovering(corner, &covering);
  std::set<int> faces;
  for (SpherixCellId id : covering) faces.insert(id.face());
  EXPECT_EQ(faces.size(), 3u);
  ExpectCovers(corner, covering, corner);
}

TEST(SpherixRegionCovererTest, MinLevelAndStep) {
  SpherixCap cap(FromDegrees(10, 10), SpherixAngle(0.2));
  SpherixRegionCoverer coverer;
  coverer.SetMinLevel(6);
  coverer.SetMaxLevel(12);
  std::vector<SpherixCellId> covering;
  coverer.GetCovering(cap, &covering);
  EXPECT_GT(covering.size(), 8u);  // the minimum level forces finer cells
  for (SpherixCellId id : covering) {
    EXPECT_GE(id.level(), 6);
    EXPECT_LE(id.level(), 12);
  }
  ExpectCovers(cap, covering, cap);
  SpherixRegionCoverer stepped;
  stepped.SetMinLevel(2);
  stepped.SetLevelStep(2);
  stepped.SetMaxLevel(10);
  stepped.GetCovering(cap, &covering);
  // Levels must be the minimum plus a multiple of the step, here 2, 4, 6, 8 or 10; level 5 would
  // leave a remainder of 1.
  for (SpherixCellId id : covering) EXPECT_EQ((id.level() - 2) % 2, 0) << id;
  ExpectCovers(cap, covering, cap);
}

TEST(SpherixRegionCovererTest, RectAndPolyline) {
  // The longitudes run from 3.1 through pi to -3.1, an inverted interval only about 0.083 radians
  // wide, not the long way round through zero.
  SpherixLatLngRect rect(SpherixLineInterval(0.3, 0.32), SpherixCircleInterval(3.1, -3.1));
  SpherixRegionCoverer coverer;
  coverer.SetMaxLevel(16);
  std::vector<SpherixCellId> covering;
  coverer.GetCovering(rect, &covering);
  ASSERT_FALSE(covering.empty());
  ExpectCovers(rect, covering, SpherixCap(rect.GetCenter().ToPoint(), SpherixAngle(0.05)));
  SpherixPolyline line({SpherixLatLng::FromDegrees(0, 0), SpherixLatLng::FromDegrees(1, 1)});
  coverer.GetCovering(line, &covering);
  ASSERT_FALSE(covering.empty());
  SpherixCellUnion u;
  std::vector<SpherixCellId> ids = covering;
  u.InitSwap(&ids);
  // A line has no area, so random samples would practically never hit it; eleven evenly spaced
  // points, both ends included, are tested instead.
  for (int k = 0; k <= 10; ++k) EXPECT_TRUE(u.Contains(line.Interpolate(k / 10.0)));
}

TEST(SpherixRegionCovererTest, FastCovering) {
  SpherixRegionCoverer coverer;
  coverer.SetMaxLevel(5);
  std::vector<SpherixCellId> covering;
  // A cap this small would by itself suggest far deeper cells, so the level check below shows that
  // the maximum of 5 is applied.
  coverer.GetFastCovering(SpherixCap(FromDegrees(1, 2), SpherixAngle(1e-6)), &covering);
  ASSERT_FALSE(covering.empty());
  EXPECT_LE(covering.size(), 4u);
  for (SpherixCellId id : covering) EXPECT_LE(id.level(), 5);
}

}  // namespace
