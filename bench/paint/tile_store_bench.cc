/*
 * Times tile reads and frustum writes in the offline paint store, each near a simpler operation
 * that serves as a yardstick. The read benchmarks build a store by importing a region and its one
 * frustum through the client, then fetch the same tile repeatedly; cache size and neighbour budget
 * decide whether a fetch is a hit or a miss. The decrypting benchmark goes beneath the client and
 * reads that tile's group straight from the store's files. The write and deflate benchmarks start
 * from the same generated download, so their byte rates share one base.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>

#include "offline/common/compression/compression.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/paint/file_naming.h"
#include "offline/paint/frustum_database.h"
#include "offline/paint/offline_paint_client.h"
#include "offline/paint/testing/paint_testing.h"
#include "util/coding/varint.h"

namespace {

using namespace carmo_vzd_offline;
using common::testing_support::ScopedTempDir;
using paint::testing::Tile;

// Root (8, 10, 10) with zooms 8 to 12: 341 tiles of 1 KiB of mixed bytes.
paint::TileFrustumId BenchFrustum() {
  return paint::testing::Frustum(8, 10, 10, {8, 9, 10, 11, 12});
}

// The 341 tiles are 1 + 4 + 16 + 64 + 256 for the five zooms, so the count must follow the zoom
// list in BenchFrustum. In each tile 147 of the 1024 bytes are random and the rest count upwards,
// which leaves the data partly compressible. The fixed seed keeps the download identical between
// runs.
std::string Download() {
  std::mt19937 random(11);
  std::vector<std::string> tiles(341);
  for (std::string& t : tiles) {
    t.resize(1024);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>(i % 7 == 0 ? random() : i);
  }
  return paint::testing::CanonicalDownload(BenchFrustum(), 16, tiles);
}

// A store of one complete region over the frustum, in two roots (so that
// the frustum file is encrypted).
struct Store {
  // The directories are declared before the client, so they are destroyed after it.
  ScopedTempDir a, b, downloads;
  std::unique_ptr<paint::OfflinePaintClient> client;

  // Imports the region record, then its frustum, and then marks the region complete with the same
  // two keys. Any failure aborts, so no benchmark runs on a half-filled store.
  Store(int32_t cache_units, uint32_t budget) {
    client = std::make_unique<paint::OfflinePaintClient>(
        std::make_unique<common::PosixFileManager>(a.path()),
        std::make_unique<common::PosixFileManager>(b.path()), common::DefaultSyscalls(),
        cache_units, budget);
    paint::OfflinePaintRegion region;
    region.set_region_id("r");
    auto* g = region.add_frustum_groups();
    *g->mutable_frustum_id() = BenchFrustum();
    g->set_width(1);
    g->set_height(1);
    Process("region", paint::testing::RegionHeader(), region.SerializeAsString());
    Process("frustum", paint::testing::FrustumHeader(BenchFrustum()), Download());
    if (!client->OnRegionProcessed("r", {"region", "frustum"}).ok()) abort();
  }
  void Process(const std::string& key, const ResourceResponseHeader& header,
               const std::string& payload) {
    auto file = paint::testing::WriteResourceFile(downloads.path(), key, header, payload);
    if (!client->ProcessResourceFile(key, file.path, "", file.verification).ok()) abort();
  }
};

// A tile at the deepest zoom, four levels below the root: 165 / 16 and 170 / 16 both give 10,
// which places it under root (8, 10, 10).
const carmo_util::TileCoordinateProto kTile = Tile(12, 165, 170);

void BM_FetchTileHit(benchmark::State& state) {
  Store store(paint::OfflinePaintClient::kTileCacheUnits, paint::OfflinePaintClient::kNeighbourBudget);
  // This untimed fetch loads the tile, so the loop starts with it already cached.
  store.client->FetchTile(kTile);
  for (auto _ : state) benchmark::DoNotOptimize(store.client->FetchTile(kTile));
}
BENCHMARK(BM_FetchTileHit);

// The yardstick for a hit: a lookup among as many entries as the store has tiles, followed by a
// heap-allocated copy of 1 KiB.
void BM_UnorderedMapLookupAndCopy(benchmark::State& state) {
  std::unordered_map<std::string, std::string> map;
  for (int i = 0; i < 341; ++i) map["tile" + std::to_string(i)] = std::string(1024, 'x');
  const std::string key = "tile200";
  for (auto _ : state) {
    auto copy = std::make_unique<std::string>(map.find(key)->second);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_UnorderedMapLookupAndCopy);

// A cache of one unit and no neighbour budget: every fetch reads the group.
void BM_FetchTileMiss(benchmark::State& state) {
  Store store(1, 0);
  for (auto _ : state) benchmark::DoNotOptimize(store.client->FetchTile(kTile));
}
BENCHMARK(BM_FetchTileMiss);

// The floor of a miss: decrypting the group's record and inflating it.
void BM_DecryptAndInflateGroup(benchmark::State& state) {
  Store store(1, 0);
  common::PosixFileManager files(store.b.path());
  paint::PaintFrustumDatabase db(&files, true);
  common::PosixFileManager a_files(store.a.path());
  paint::PaintRegionDatabase regions(&a_files, &files, common::DefaultSyscalls());
  // The region database finds which frustum resource holds the tile, and that resource's metadata
  // then gives the group. All of this happens once, outside the timed loop.
  const auto resource = regions.FindFrustumForTile(kTile);
  paint::OfflineTileFrustumMetadata metadata;
  if (!resource.ok() || !db.GetFrustumMetadata(*resource, &metadata).ok()) abort();
  int32_t g, p;
  const paint::FrustumTileIndex index(
      metadata.frustum_id(),
      std::vector<int32_t>(metadata.group_tile_counts().begin(), metadata.group_tile_counts().end()));
  if (!index.LocateTile(kTile, &g, &p)) abort();
  const int64_t start = metadata.group_offsets(g);
  // The length is the distance to the next group's offset, so the offsets need one entry beyond
  // the last group.
  const int64_t length = metadata.group_offsets(g + 1) - start;
  for (auto _ : state) {
    // The reader is opened anew in each iteration, so opening the file is part of the measured
    // time.
    auto reader = paint::OpenStoredFrustum(files, *resource);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!(*reader)->Read(start, length, &bytes[0]).ok()) abort();
    uint32_t c, u;
    // A group record is two varints followed by the deflated stream. The first value is parsed
    // only to step past it; the second is the inflated size that InflateExactly is given. The
    // stream takes up whatever remains of the record.
    const char* after = Varint::Parse32WithLimit(bytes.data(), bytes.data() + bytes.size(), &c);
    const char* stream = Varint::Parse32WithLimit(after, bytes.data() + bytes.size(), &u);
    std::string group;
    if (!paint::InflateExactly(stream, bytes.data() + bytes.size() - stream, u, &group)) abort();
    benchmark::DoNotOptimize(group);
  }
}
BENCHMARK(BM_DecryptAndInflateGroup);

void BM_WriteFrustum(benchmark::State& state) {
  ScopedTempDir b, downloads;
  common::PosixFileManager files(b.path());
  paint::PaintFrustumDatabase db(&files, false);
  const std::string download = Download();
  auto file = paint::testing::WriteResourceFile(
      downloads.path(), "f", paint::testing::FrustumHeader(BenchFrustum()), download);
  for (auto _ : state) {
    // A stream is read through once, so each iteration opens its own. The key stays the same, so
    // writes after the first go to a resource that already exists.
    common::ResourceInputStream input(file.path, "", file.verification);
    if (!db.WriteFrustum(nullptr, "frustum", &input).ok()) abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * download.size());
}
BENCHMARK(BM_WriteFrustum);

void BM_DeflateLevel9(benchmark::State& state) {
  const std::string download = Download();
  for (auto _ : state) {
    benchmark::DoNotOptimize(common::ZlibCompress(download.data(), download.size()));
  }
  // The rate is over the input size, as in BM_WriteFrustum, which shows how much of a write
  // compression could account for.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * download.size());
}
BENCHMARK(BM_DeflateLevel9);

}  // namespace
