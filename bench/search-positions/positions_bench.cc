// FindFeatureById over the two-shard test region (hexadecimal terms for large
// ids, confirmed hashed pairs for small ones) against a std::unordered_map
// from feature id to document.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "offline/search/feature/testing/region_fixture.h"
#include "offline/search/query/multi_shard_inverted_index.h"
#include "offline/search/query/positions.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

struct Region {
  std::unique_ptr<RegionFixture> fixture;
  std::unique_ptr<InvertedIndex> index;
  std::unique_ptr<FeatureSourceCache> features;
  std::vector<uint64_t> ids;
};

Region* OpenRegion() {
  static Region* region = [] {
    auto* r = new Region();
    auto fixture = RegionFixture::Create();
    if (!fixture.ok()) abort();
    r->fixture = std::move(*fixture);
    std::vector<std::unique_ptr<InvertedIndex>> shards;
    for (uint16_t s = 0; s < RegionFixture::kShards; ++s) {
      auto index = r->fixture->OpenIndex(s);
      if (!index.ok()) abort();
      shards.push_back(std::move(*index));
    }
    r->index = MakeMultiShardInvertedIndex(std::move(shards));
    auto features = r->fixture->MakeFeatureSourceCache();
    if (!features.ok()) abort();
    r->features = std::move(*features);
    for (const RegionFeature& f : r->fixture->features()) r->ids.push_back(static_cast<uint64_t>(f.data.fprint()));
    return r;
  }();
  return region;
}

void BM_FindFeatureById(benchmark::State& state) {
  Region* r = OpenRegion();
  size_t i = 0;
  for (auto _ : state) {
    DocId doc = 0;
    if (!FindFeatureById(*r->index, r->features.get(), r->ids[i++ % r->ids.size()], &doc).ok()) abort();
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_FindFeatureById);

void BM_FeatureIdMap(benchmark::State& state) {
  Region* r = OpenRegion();
  std::unordered_map<uint64_t, DocId> map;
  for (const RegionFeature& f : r->fixture->features()) map[static_cast<uint64_t>(f.data.fprint())] = f.doc_id;
  size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(r->ids[i++ % r->ids.size()]);
    benchmark::DoNotOptimize(it->second);
  }
}
BENCHMARK(BM_FeatureIdMap);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
