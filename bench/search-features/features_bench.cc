// Feature reads: GetFeature through the one-feature memo, from a cached tile
// and from a tile that is not open, against its parts alone (reading the
// group from the file, decompressing it, parsing the feature); and an index
// name lookup against a std::map of the same names.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/io/file_util.h"
#include "offline/search/feature/feature_source_cache.h"
#include "offline/search/feature/testing/feature_codings.h"
#include "offline/search/feature/testing/feature_tiles.h"
#include "offline/search/feature/testing/wire_tile_writer.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "util/coding/varint.h"
#include "zipko/zipko.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr int kTiles = 71;  // one more than the cache keeps: cycling misses every time
constexpr int kFeatures = 100;
constexpr LocalDocId kProbe = 50;
constexpr double kRad = 0.017453292519943295;

std::vector<std::string> IndexWords(int i) {
  std::vector<std::string> words;
  for (int w = 0; w < 24; ++w) words.push_back("word" + std::to_string((i * 7 + w * 13) % 97) + "x" + std::to_string(w));
  return words;
}

std::map<std::string, KeylessTrieEntry> NameEntries(int i) {
  std::map<std::string, KeylessTrieEntry> entries;
  uint32_t n = 0;
  for (const std::string& w : IndexWords(i)) entries[w] = {0.6f + 0.01f * static_cast<float>(n % 30), {n++ % 4}};
  return entries;
}

// A feature of realistic size: names, centre, viewport, index names,
// polyline, a number range, an address set and place details.
FeatureDataProto MakeFeature(int tile, int i) {
  FeatureDataProto f;
  f.set_fprint(0x5000000000LL + tile * 1000 + i);
  f.set_feature_type(0xB1);
  const double lat = 45 + 0.001 * i, lng = 7 + 0.001 * tile;
  f.mutable_center()->set_lat(static_cast<float>(lat));
  f.mutable_center()->set_lng(static_cast<float>(lng));
  const SpherixLatLng centre(static_cast<double>(f.center().lat()) * kRad, static_cast<double>(f.center().lng()) * kRad);
  f.set_viewport(EncodeViewport(centre, lat - 0.001, lng - 0.001, lat + 0.001, lng + 0.001));
  auto* name = f.add_original_name();
  name->set_text("Feature street " + std::to_string(i));
  name->set_language("en");
  f.set_names(EncodeKeylessTrie(NameEntries(i), IndexNamesCoder()));
  f.set_polyline(EncodePolyline(1, centre, {{lat - 0.001, lng}, {lat, lng + 0.0005}, {lat + 0.001, lng + 0.001}}));
  auto* range = f.add_number_range();
  range->add_number(1);
  range->add_number(99);
  range->add_value(0);
  range->add_value(400);
  AddressSetProto set;
  set.add_term_set(std::string(40, 'a'));
  set.add_address()->mutable_term_set_index()->set_index(0);
  f.add_extra_data(set.SerializeAsString());
  f.mutable_placesheet_details()->set_rating_tenths(41);
  f.set_score(0.5f);
  return f;
}

uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// Tiles 0 to kTiles - 1 of shard 0 in a temporary directory (zipko groups
// of the usual 4096 bytes).
struct Tiles {
  Tiles() {
    for (int t = 0; t < kTiles; ++t) {
      std::vector<std::string> features;
      for (int i = 1; i <= kFeatures; ++i) features.push_back(MakeFeature(t, i).SerializeAsString());
      auto stored = MakeStoredFeatureTile(features, FeatureTileDescriptor(), 0, false, 4096);
      if (!stored.ok()) std::abort();
      if (t == 0) {
        probe = features[kProbe - 1];
        stored0 = stored.value();
      }
      if (!common::WriteFile(common::DefaultSyscalls(), dir.Join(Name(t)), stored.value().data(), stored.value().size())
               .ok()) {
        std::abort();
      }
    }
  }
  static std::string Name(int t) { return "tile" + std::to_string(t); }

  // Without a string cache, so that every feature read reads its group.
  std::unique_ptr<FeatureSourceCache> MakeCache() const {
    auto mapper = std::make_unique<ShardTileFileMapper>();
    ShardDescriptorProto shard;
    for (int t = 0; t < kTiles; ++t) shard.add_feature_source_tile()->add_file_name(Name(t));
    if (!mapper->AddShard(0, std::make_unique<common::PosixFileManager>(dir.path()), shard,
                          std::vector<TileFileEntry>(kTiles))
             .ok()) {
      std::abort();
    }
    return std::make_unique<FeatureSourceCache>(std::make_unique<FeatureSourceFactory>(nullptr),
                                                std::make_unique<ShardTileLRUCache>(), std::move(mapper));
  }

  common::testing_support::ScopedTempDir dir;
  std::string probe;
  std::string stored0;
};

const Tiles& SharedTiles() {
  static const Tiles* tiles = new Tiles();
  return *tiles;
}

void BM_GetFeatureMemo(benchmark::State& state) {
  auto cache = SharedTiles().MakeCache();
  const DocId doc = MakeDocId(MakeShardTile(0, 0), kProbe);
  for (auto _ : state) {
    auto f = cache->GetFeature(doc);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_GetFeatureMemo);

// Three open tiles in turn, one local number at a time: 300 features in a
// cycle, more than the cache keeps of the recent ones, so each read is a
// read from its open tile.
void BM_GetFeatureCachedTile(benchmark::State& state) {
  auto cache = SharedTiles().MakeCache();
  LocalDocId local = 1;
  TileId tile = 0;
  for (auto _ : state) {
    auto f = cache->GetFeature(MakeDocId(MakeShardTile(0, tile), local));
    if (!f.ok()) std::abort();
    benchmark::DoNotOptimize(f);
    tile = static_cast<TileId>((tile + 1) % 3);
    if (tile == 0) local = local % kFeatures + 1;
  }
}
BENCHMARK(BM_GetFeatureCachedTile);

void BM_GetFeatureColdTile(benchmark::State& state) {
  auto cache = SharedTiles().MakeCache();
  TileId tile = 0;
  for (auto _ : state) {
    auto f = cache->GetFeature(MakeDocId(MakeShardTile(0, tile), kProbe));
    if (!f.ok()) std::abort();
    benchmark::DoNotOptimize(f);
    tile = static_cast<TileId>((tile + 1) % kTiles);
  }
}
BENCHMARK(BM_GetFeatureColdTile);

// The parts of one feature read: the group's bytes read from the file, the
// group decompressed, the feature parsed.
void BM_FeatureParts(benchmark::State& state) {
  const Tiles& tiles = SharedTiles();
  std::string data;
  FeatureSourceDescriptorProto descriptor;
  if (!SplitStoredTile(tiles.stored0, &data, &descriptor).ok()) std::abort();
  const uint32_t n = Word(data, data.size() - 4);
  const size_t footer = data.size() - (size_t{n} + 1) * 8;
  uint32_t g = 0;
  while (g < n && Word(data, footer + 4 * g) < kProbe) ++g;
  const uint32_t begin = Word(data, footer + 4 * (n + g));
  const uint32_t end = Word(data, footer + 4 * (n + g + 1));
  common::PosixFileManager files(tiles.dir.path());
  std::unique_ptr<common::Reader> reader = files.OpenReader(Tiles::Name(0));
  std::string group(end - begin, '\0');
  for (auto _ : state) {
    if (!reader->Read(begin, end - begin, &group[0]).ok()) std::abort();
    uint32_t length = 0;
    const char* body = Varint::Parse32WithLimit(group.data(), group.data() + group.size(), &length);
    std::string content;
    benchmark::DoNotOptimize(zipko::UncompressToString(body, length, &content));
    FeatureDataProto feature;
    benchmark::DoNotOptimize(feature.ParseFromString(tiles.probe));
    benchmark::DoNotOptimize(content);
  }
}
BENCHMARK(BM_FeatureParts);

void BM_GetIndexNames(benchmark::State& state) {
  auto cache = SharedTiles().MakeCache();
  auto feature = cache->GetFeature(MakeDocId(MakeShardTile(0, 0), kProbe)).value();
  const IndexNameQuery query{IndexWords(kProbe)[11], false};
  for (auto _ : state) {
    auto names = feature->GetIndexNames(query);
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_GetIndexNames);

void BM_IndexNamesMap(benchmark::State& state) {
  std::map<std::string, IndexNames> map;
  for (const auto& e : NameEntries(kProbe)) {
    IndexNames pairs;
    for (uint32_t n : e.second.names) pairs.emplace_back(n, e.second.rank);
    map[e.first] = pairs;
  }
  const std::string key = IndexWords(kProbe)[11];
  for (auto _ : state) {
    IndexNames names = map.find(key)->second;
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_IndexNamesMap);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
