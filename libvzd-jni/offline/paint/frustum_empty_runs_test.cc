// Frustums that name many more tiles than they carry: the empty tiles of
// missing groups are placed as runs, and what is stored and read back is
// what placing them one at a time gives.
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "alloc/allocation_probe.h"
#include "gtest/gtest.h"
#include "offline/common/io/string_reader.h"
#include "offline/paint/frustum_database.h"
#include "offline/paint/frustum_streams.h"
#include "offline/paint/testing/paint_testing.h"

namespace carmo_vzd_offline {
namespace paint {
namespace {

using common::Status;
using orv_testing::AllocationProbe;
using testing::CanonicalDownload;
using testing::DownloadForm;
using testing::Frustum;
using testing::Record;

constexpr int32_t kLevelTiles = 1 << 22;  // one level 11 below its root: 4^11

OfflineTileFrustumHeader Header(const TileFrustumId& frustum, int group_size) {
  OfflineTileFrustumHeader header;
  *header.mutable_frustum_id() = frustum;
  header.set_group_size(group_size);
  return header;
}

TileGroup OneTile(const std::string& payload, int32_t index, bool last) {
  TileGroup group;
  group.add_tiles(payload);
  if (index >= 0) group.set_group_index(index);
  if (last) group.set_last_group(true);
  return group;
}

struct NamedDownload {
  const char* what;
  std::string download;
};

// The level of 4^11 tiles in download groups of one, every group missing but
// the last (empty or holding data), or but ten data groups spread over it.
// Each is canonical, so it is also what its stored form reads back as.
std::vector<NamedDownload> SparseDownloads() {
  const OfflineTileFrustumHeader header = Header(Frustum(0, 0, 0, {11}), 1);
  const int32_t last = kLevelTiles - 1;
  std::vector<TileGroup> spread;
  for (int k = 0; k < 10; ++k) {
    const int32_t g = k == 9 ? last : k * (last / 9);
    spread.push_back(OneTile("D" + std::to_string(k), g == 0 ? -1 : g, g == last));
  }
  return {
      {"all missing", DownloadForm(header, {OneTile("", -1, true)})},
      {"data last", DownloadForm(header, {OneTile("D", last, true)})},
      {"ten spread", DownloadForm(header, spread)},
  };
}

OfflineTileFrustumMetadata Trailer(const std::string& stored) {
  common::StringReader reader(std::make_unique<StringDataMemBlock>(stored));
  OfflineTileFrustumMetadata metadata;
  EXPECT_TRUE(ReadStoredTrailer(reader, &metadata).ok());
  return metadata;
}

TEST(FrustumEmptyRunsTest, SparseDownloadsStoreAndReadBackInLittleMemory) {
  for (const NamedDownload& d : SparseDownloads()) {
    AllocationProbe probe;
    bool ok;
    const std::string stored =
        testing::StoreFrustum(d.download, PaintFrustumDatabase::kMaxGroupTiles,
                              PaintFrustumDatabase::kMaxGroupBytes, &ok);
    ASSERT_TRUE(ok) << d.what;
    EXPECT_EQ(testing::RestoreDownload(stored, &ok), d.download) << d.what;
    EXPECT_TRUE(ok) << d.what;
    // The trailer still lists every stored group of 400 tiles.
    const OfflineTileFrustumMetadata metadata = Trailer(stored);
    ASSERT_EQ(metadata.group_tile_counts_size(), 10486) << d.what;
    EXPECT_EQ(metadata.group_tile_counts(10485), 304) << d.what;
    if (AllocationProbe::Available()) {
      // Tile by tile, the download groups' starts alone took 16 MiB.
      EXPECT_LT(probe.peak_bytes(), 1 << 20) << d.what;
    }
  }
}

TEST(FrustumEmptyRunsTest, MissingGroupsAreCountedAsRuns) {
  const FrustumTileIndex input(Frustum(0, 0, 0, {11}), 1);
  EXPECT_EQ(input.GroupCount(), kLevelTiles);
  EXPECT_EQ(input.RunCount(), 1u);
  struct Case {
    int32_t max_tiles;
    std::vector<TileCountRun> counts;
    int32_t emitted_index;  // of the group holding the data
  } cases[] = {
      {400, {{400, 10485}, {304, 1}}, 10485},
      {1, {{1, kLevelTiles}}, kLevelTiles - 1},
      {0, {{1, kLevelTiles}}, kLevelTiles - 1},  // a limit below 1 closes every group at once
      {kLevelTiles, {{kLevelTiles, 1}}, 0},
  };
  for (const Case& c : cases) {
    std::vector<TileGroup> emitted;
    auto regrouper = FrustumRegrouperFactory().CreateRegrouper(
        &input, c.max_tiles, 0, [&emitted](const std::string& bytes, int32_t, bool) {
          emitted.emplace_back();
          EXPECT_TRUE(emitted.back().ParseFromString(bytes));
          return Status();
        });
    const std::string group = OneTile("D", kLevelTiles - 1, true).SerializeAsString();
    ASSERT_TRUE(regrouper->AddGroup(group.data(), static_cast<int32_t>(group.size())).ok());
    EXPECT_EQ(regrouper->GroupTileCounts(), c.counts) << c.max_tiles;
    ASSERT_EQ(emitted.size(), 1u) << c.max_tiles;
    const int32_t tiles = c.counts.back().tiles;
    ASSERT_EQ(emitted[0].tiles_size(), tiles) << c.max_tiles;
    EXPECT_EQ(emitted[0].tiles(tiles - 1), "D") << c.max_tiles;
    EXPECT_EQ(emitted[0].group_index(), c.emitted_index) << c.max_tiles;
    EXPECT_TRUE(emitted[0].last_group());
  }
}

TEST(FrustumEmptyRunsTest, GroupingsWhoseTrailerWouldOutgrowTheBudgetAreRefusedAtTheHeader) {
  struct Case {
    uint32_t max_tiles;
    std::vector<int> zooms;  // below a root at zoom 0
    bool stored;
  } cases[] = {
      {64, {11}, true},        // 2^22 / 64 = 2^16 groups: the budget itself
      {63, {11}, false},
      {1, {11}, false},
      {16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},       // 21,847 groups
      {16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},  // 87,383
      {1, {0, 1, 2, 3, 4, 5, 6, 7}, true},            // 21,845 groups of one
      {0x80000000u, {11}, false},                     // read as a limit below 1
  };
  for (const Case& c : cases) {
    const OfflineTileFrustumHeader header = Header(Frustum(0, 0, 0, c.zooms), 1);
    const std::string head = Record(header.SerializeAsString());
    AllocationProbe probe;
    std::string stored;
    FrustumRegrouperFactory factory;
    zentrik::serix::io::StringOutputStream out(&stored);
    FrustumCopyingOutputStream stream(&factory, c.max_tiles, 0x40000, &out);
    const bool header_taken = stream.Write(head.data(), static_cast<int>(head.size()));
    if (!c.stored) {
      EXPECT_FALSE(header_taken) << c.max_tiles;
      EXPECT_EQ(stream.status().code(), 2) << c.max_tiles;
      EXPECT_EQ(stream.status().logged_code(), 1072) << c.max_tiles;
      if (AllocationProbe::Available()) {
        EXPECT_LT(probe.peak_bytes(), 64 << 10) << c.max_tiles;
      }
      continue;
    }
    ASSERT_TRUE(header_taken) << c.max_tiles;
    const std::string last = Record(OneTile("", -1, true).SerializeAsString());
    ASSERT_TRUE(stream.Write(last.data(), static_cast<int>(last.size()))) << c.max_tiles;
    EXPECT_TRUE(stream.finished());
    ASSERT_TRUE(stream.ReleaseOutput());
    int64_t groups = 0;
    for (int z : c.zooms) groups += ((int64_t{1} << (2 * z)) + c.max_tiles - 1) / c.max_tiles;
    EXPECT_EQ(Trailer(stored).group_tile_counts_size(), groups) << c.max_tiles;
    EXPECT_LE(groups, FrustumCopyingOutputStream::kMaxStoredGroups);
  }
}

// Payloads of a frustum's tiles in ordinal order: data only along a
// "coastline" in every level (tiles near the diagonal j = i / 2 + side / 4),
// so that long runs of empty download groups lie between; sizes 1 to 3000.
std::vector<std::string> CoastlineTiles(const TileFrustumId& frustum, uint32_t seed) {
  const FrustumTileIndex ordinals(frustum, 1);
  const carmo_util::TileCoordinateProto& root = frustum.root_tile();
  std::vector<std::string> tiles(ordinals.TileCount());
  uint32_t state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  for (int32_t o = 0; o < ordinals.TileCount(); ++o) {
    carmo_util::TileCoordinateProto tile;
    EXPECT_TRUE(ordinals.TileAt(o, 0, &tile));
    const int d = tile.zoom() - root.zoom();
    const int64_t i = tile.x() - (int64_t{root.x()} << d);
    const int64_t j = tile.y() - (int64_t{root.y()} << d);
    const int64_t coast = i / 2 + (int64_t{1} << d) / 4;
    if (j < coast - 1 || j > coast + 1) continue;
    tiles[o].resize(next() % 3000 + 1);
    for (char& c : tiles[o]) c = static_cast<char>('a' + next() % 8);
  }
  return tiles;
}

// The download form that lists every group, all-empty ones too: its empty
// tiles are placed one at a time, as the regrouper always placed them.
std::string DenseDownload(const TileFrustumId& frustum, int group_size,
                          const std::vector<std::string>& tiles) {
  const FrustumTileIndex index(frustum, group_size);
  std::vector<TileGroup> groups(index.GroupCount());
  int32_t o = 0;
  for (TileGroup& g : groups) {
    const int32_t size = index.GroupSize(static_cast<int32_t>(&g - groups.data()));
    for (int32_t i = 0; i < size; ++i) g.add_tiles(tiles[o++]);
  }
  groups.back().set_last_group(true);
  return DownloadForm(Header(frustum, group_size), groups);
}

uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(FrustumEmptyRunsTest, ARealShapedFrustumStoresAsItAlwaysHas) {
  // Root zoom 8 with every level down to 15: 21,845 tiles in download groups
  // of 4, 3% of them holding data.
  const TileFrustumId frustum = Frustum(8, 130, 87, {8, 9, 10, 11, 12, 13, 14, 15});
  const std::vector<std::string> tiles = CoastlineTiles(frustum, 96);
  const std::string download = CanonicalDownload(frustum, 4, tiles);
  bool ok;
  const std::string stored = testing::StoreFrustum(download, PaintFrustumDatabase::kMaxGroupTiles,
                                                   PaintFrustumDatabase::kMaxGroupBytes, &ok);
  ASSERT_TRUE(ok);
  // The bytes the tile-by-tile regrouper wrote for this frustum.
  EXPECT_EQ(stored.size(), 514185u);
  EXPECT_EQ(Crc(stored), 12536948u);
  EXPECT_EQ(testing::RestoreDownload(stored, &ok), download);
  EXPECT_TRUE(ok);
  EXPECT_EQ(testing::StoreFrustum(DenseDownload(frustum, 4, tiles),
                                  PaintFrustumDatabase::kMaxGroupTiles,
                                  PaintFrustumDatabase::kMaxGroupBytes, &ok),
            stored);
}

TEST(FrustumEmptyRunsTest, RunsStoreAsTilesPlacedOneAtATime) {
  std::mt19937 random(96);
  const TileFrustumId frustums[] = {
      Frustum(5, 3, 9, {5, 6, 7, 8, 9}),
      Frustum(4, 1, 1, {8, 5, 4, 7}),
      Frustum(6, 0, 63, {10}),
  };
  for (int round = 0; round < 36; ++round) {
    const TileFrustumId& frustum = frustums[round % 3];
    const int group_size = static_cast<int>(random() % 7) + 1;
    const uint32_t max_tiles = round % 4 == 0 ? 400 : static_cast<uint32_t>(random() % 40) + 1;
    const uint32_t max_bytes = round % 3 == 0 ? 0 : round % 3 == 1 ? 2000 : 0x40000;
    std::vector<std::string> tiles = CoastlineTiles(frustum, static_cast<uint32_t>(round));
    if (round % 5 == 4) tiles.assign(tiles.size(), std::string());
    const std::string sparse = CanonicalDownload(frustum, group_size, tiles);
    bool ok;
    const std::string stored = testing::StoreFrustum(sparse, max_tiles, max_bytes, &ok);
    ASSERT_TRUE(ok) << round;
    EXPECT_EQ(testing::StoreFrustum(DenseDownload(frustum, group_size, tiles), max_tiles,
                                    max_bytes, &ok),
              stored)
        << round;
    EXPECT_EQ(testing::RestoreDownload(stored, &ok), sparse) << round;
    EXPECT_TRUE(ok) << round;
  }
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
