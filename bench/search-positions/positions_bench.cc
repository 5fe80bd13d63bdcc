// FindFeatureById over the two-shard test region (hexadecimal terms for large
// ids, confirmed hashed pairs for small ones) against a std::unordered_map
// from feature id to document: as the service runs it, over a loaded
// generation (index blocks through the generation's block cache, tiles in its
// tile cache), and over the index files read directly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "offline/search/query/positions.h"
#include "offline/search/query/testing/region_search.h"
#include "offline/search/service/testing/loaded_region.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

struct Region {
  RegionSearch search;
  std::vector<uint64_t> ids;
};

Region* OpenRegion() {
  static Region* region = [] {
    auto* r = new Region();
    auto search = RegionSearch::Open();
    if (!search.ok()) abort();
    r->search = std::move(*search);
    for (const RegionFeature& f : r->search.fixture->features()) r->ids.push_back(static_cast<uint64_t>(f.data.fprint()));
    return r;
  }();
  return region;
}

LoadedRegion* OpenGeneration() {
  static LoadedRegion* loaded = [] {
    auto made = LoadedRegion::Create();
    if (!made.ok()) abort();
    return std::move(made).value().release();
  }();
  return loaded;
}

void BM_FindFeatureById(benchmark::State& state) {
  Region* r = OpenRegion();
  LoadedRegion* g = OpenGeneration();
  size_t i = 0;
  for (auto _ : state) {
    DocId doc = 0;
    if (!FindFeatureById(g->handler->inverted_index(), g->handler->feature_source(), r->ids[i++ % r->ids.size()],
                         &doc)
             .ok()) {
      abort();
    }
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_FindFeatureById);

void BM_FindFeatureByIdFromFiles(benchmark::State& state) {
  Region* r = OpenRegion();
  size_t i = 0;
  for (auto _ : state) {
    DocId doc = 0;
    if (!FindFeatureById(*r->search.index, r->search.features.get(), r->ids[i++ % r->ids.size()], &doc).ok()) abort();
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_FindFeatureByIdFromFiles);

void BM_FeatureIdMap(benchmark::State& state) {
  Region* r = OpenRegion();
  std::unordered_map<uint64_t, DocId> map;
  for (const RegionFeature& f : r->search.fixture->features()) map[static_cast<uint64_t>(f.data.fprint())] = f.doc_id;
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
