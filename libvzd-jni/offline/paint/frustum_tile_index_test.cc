#include "offline/paint/frustum_tile_index.h"

#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "offline/paint/testing/paint_testing.h"

namespace carmo_vzd_offline {
namespace paint {
namespace {

using testing::Frustum;
using testing::Tile;

std::tuple<int, int, int> Coordinates(const carmo_util::TileCoordinateProto& t) {
  return {t.zoom(), t.x(), t.y()};
}

// Every group's start, then the ordinal after the last grouped tile.
std::vector<int32_t> GroupStarts(const FrustumTileIndex& index) {
  std::vector<int32_t> starts;
  for (int32_t g = 0; g <= index.GroupCount(); ++g) starts.push_back(index.GroupStart(g));
  return starts;
}

TEST(FrustumTileIndexTest, FixedGroupsOfTwoLevels) {
  const FrustumTileIndex index(Frustum(10, 5, 7, {10, 11}), 4);
  EXPECT_EQ(index.level_starts(), (std::vector<int32_t>{0, 1, 5}));
  EXPECT_EQ(GroupStarts(index), (std::vector<int32_t>{0, 1, 5}));
  int32_t g, p;
  ASSERT_TRUE(index.LocateTile(Tile(11, 10, 14), &g, &p));
  EXPECT_EQ(std::make_pair(g, p), std::make_pair(1, 0));
  ASSERT_TRUE(index.LocateTile(Tile(11, 11, 15), &g, &p));
  EXPECT_EQ(std::make_pair(g, p), std::make_pair(1, 2));
}

TEST(FrustumTileIndexTest, ExplicitCounts) {
  const FrustumTileIndex index(Frustum(10, 5, 7, {10, 11}), std::vector<int32_t>{1, 2, 2});
  EXPECT_EQ(GroupStarts(index), (std::vector<int32_t>{0, 1, 3, 5}));
  carmo_util::TileCoordinateProto tile;
  ASSERT_TRUE(index.TileAt(2, 1, &tile));
  EXPECT_EQ(Coordinates(tile), std::make_tuple(11, 10, 15));
}

TEST(FrustumTileIndexTest, HilbertOrderOfTheSecondLevel) {
  const FrustumTileIndex index(Frustum(3, 0, 0, {5}), 16);
  const std::vector<std::pair<int, int>> order = {
      {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 2},
      {2, 2}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {2, 1}, {2, 0}, {3, 0}};
  for (int p = 0; p < 16; ++p) {
    carmo_util::TileCoordinateProto tile;
    ASSERT_TRUE(index.TileAt(0, p, &tile));
    EXPECT_EQ(std::make_pair(tile.x(), tile.y()), order[p]) << p;
  }
}

TEST(FrustumTileIndexTest, ZoomListStopsBelowTheRoot) {
  const FrustumTileIndex index(Frustum(10, 0, 0, {12, 9, 13}), 4);
  EXPECT_EQ(index.level_starts(), (std::vector<int32_t>{0, 16}));
  int32_t g, p;
  EXPECT_FALSE(index.LocateTile(Tile(13, 0, 0), &g, &p));
  EXPECT_TRUE(index.LocateTile(Tile(12, 3, 3), &g, &p));
}

TEST(FrustumTileIndexTest, TilesThatAreNotLocated) {
  const FrustumTileIndex fixed(Frustum(10, 5, 7, {10, 11}), 4);
  const FrustumTileIndex short_counts(Frustum(10, 5, 7, {10, 11}), std::vector<int32_t>{1, 2});
  struct Case {
    const FrustumTileIndex* index;
    carmo_util::TileCoordinateProto tile;
  } cases[] = {
      {&fixed, Tile(12, 20, 28)},       // zoom not listed
      {&fixed, Tile(11, 12, 14)},       // outside the root's area
      {&fixed, Tile(11, 9, 14)},        // left of it
      {&fixed, Tile(10, 5, 6)},         // another root
      {&short_counts, Tile(11, 10, 15)},  // ordinal 4, beyond the counts
  };
  for (const Case& c : cases) {
    int32_t g, p;
    EXPECT_FALSE(c.index->LocateTile(c.tile, &g, &p)) << c.tile.x() << "," << c.tile.y();
  }
}

TEST(FrustumTileIndexTest, LocateTileInvertsTileAt) {
  for (const FrustumTileIndex& index :
       {FrustumTileIndex(Frustum(7, 100, 33, {7, 9, 8, 12}), 5),
        FrustumTileIndex(Frustum(7, 100, 33, {9, 12}), std::vector<int32_t>{3, 13, 200, 7})}) {
    int tiles = 0;
    for (int32_t g = 0; g < index.GroupCount(); ++g) {
      for (int32_t p = 0; p < index.GroupSize(g); ++p, ++tiles) {
        carmo_util::TileCoordinateProto tile;
        ASSERT_TRUE(index.TileAt(g, p, &tile));
        int32_t g2, p2;
        ASSERT_TRUE(index.LocateTile(tile, &g2, &p2));
        EXPECT_EQ(std::make_pair(g2, p2), std::make_pair(g, p));
      }
    }
    EXPECT_GT(tiles, 20);
    carmo_util::TileCoordinateProto tile;
    EXPECT_FALSE(index.TileAt(index.GroupCount(), 0, &tile));
    EXPECT_FALSE(index.TileAt(0, -1, &tile));
    EXPECT_EQ(index.GroupSize(-1), -1);
  }
}

TEST(FrustumTileIndexTest, GroupsAreHeldAsRunsOfEqualSize) {
  // 1 + 4 + ... + 4^10 tiles in groups of 3: per level full groups and a rest.
  const FrustumTileIndex fixed(Frustum(0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 3);
  EXPECT_LE(fixed.RunCount(), 22u);
  EXPECT_EQ(fixed.GroupStart(fixed.GroupCount()), 1398101);  // (4^11 - 1) / 3
  // The level of 4^10 tiles starts at (4^10 - 1) / 3; the level of 4^9 before
  // it ends in a group of 1, as does every level (4^d = 1 modulo 3).
  const int32_t first_of_last_level = fixed.GroupCount() - (((1 << 20) + 2) / 3);
  EXPECT_EQ(fixed.GroupStart(first_of_last_level), 349525);
  EXPECT_EQ(fixed.GroupSize(first_of_last_level - 1), 1);
  EXPECT_EQ(fixed.GroupSize(first_of_last_level), 3);
  EXPECT_EQ(fixed.GroupSize(fixed.GroupCount() - 1), 1);
  EXPECT_EQ(fixed.GroupStart(fixed.GroupCount() + 1), -1);
  EXPECT_EQ(fixed.GroupStart(-1), -1);
  carmo_util::TileCoordinateProto tile;
  ASSERT_TRUE(fixed.TileAt(first_of_last_level + 5, 2, &tile));
  int32_t g, p;
  ASSERT_TRUE(fixed.LocateTile(tile, &g, &p));
  EXPECT_EQ(std::make_pair(g, p), std::make_pair(first_of_last_level + 5, 2));

  // Equal neighbouring counts make one run; the list still ends at the first
  // count that does not fit.
  std::vector<int32_t> counts(10000, 400);
  counts.push_back(3);
  counts.push_back(400);
  counts.push_back(1 << 22);
  const FrustumTileIndex stored(Frustum(0, 0, 0, {11}), counts);
  EXPECT_EQ(stored.RunCount(), 3u);
  EXPECT_EQ(stored.GroupCount(), 10002);
  EXPECT_EQ(stored.GroupStart(10001), 4000003);
  EXPECT_EQ(stored.GroupStart(10002), 4000403);
  EXPECT_EQ(stored.GroupSize(10000), 3);
  ASSERT_TRUE(FrustumTileIndex(Frustum(0, 0, 0, {11}), 1).TileAt((1 << 22) - 1, 0, &tile));
  EXPECT_FALSE(stored.LocateTile(tile, &g, &p));  // the last ordinal, beyond the counts
}

TEST(FrustumTileIndexTest, UnsupportedFrustumsHaveNoTiles) {
  const TileFrustumId cases[] = {
      Frustum(31, 0, 0, {31}),        // root zoom beyond the grid's bits
      Frustum(10, 1024, 0, {10}),     // root outside its grid
      Frustum(10, -1, 0, {10}),
      Frustum(10, 0, 0, {10, 26}),    // level difference 16
      Frustum(10, 0, 0, {10, 11, 10}),  // a level twice
      Frustum(5, 0, 0, {5, 16, 17}),  // more tiles than one frustum may hold
  };
  for (const TileFrustumId& frustum : cases) {
    EXPECT_FALSE(FrustumTileIndex::IsSupported(frustum)) << frustum.root_tile().zoom();
    const FrustumTileIndex index(frustum, 4);
    EXPECT_EQ(index.TileCount(), 0);
    EXPECT_EQ(index.GroupCount(), 0);
  }
  EXPECT_TRUE(FrustumTileIndex::IsSupported(Frustum(10, 1023, 0, {10, 20})));
  // A group size below 1 makes no groups.
  EXPECT_EQ(FrustumTileIndex(Frustum(10, 5, 7, {10, 11}), 0).GroupCount(), 0);
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
