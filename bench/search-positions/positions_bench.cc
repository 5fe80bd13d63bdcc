// FindFeatureById over the two-shard test region (hexadecimal terms for large
// ids, confirmed hashed pairs for small ones) against a std::unordered_map
// from feature id to document: as the service runs it, over a loaded
// generation (index blocks through the generation's block cache, tiles in its
// tile cache), and over the index files read directly. The test region's term
// trie is one block; the deep rows look ids up in an index of 300k ids whose
// trie has three levels of 8192-byte blocks, against a map of the same ids:
// over the ids of a few leaves (kept decoded, as a region's recent tiles) and
// over all of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "offline/search/index/block_trie.h"
#include "offline/search/index/testing/index_files.h"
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

constexpr size_t kDeepIds = 300000;
constexpr int kDeepTiles = 64;
// The ids of about ten leaves: fewer blocks than the trie keeps decoded.
constexpr size_t kHotIds = 4096;

struct DeepIndex {
  std::unique_ptr<InvertedIndex> index;
  std::unordered_map<uint64_t, DocId> map;
  std::vector<uint64_t> hot;  // ids adjacent in trie order, shuffled
  std::vector<uint64_t> all;  // ids drawn from every leaf
};

DeepIndex* OpenDeepIndex() {
  static DeepIndex* deep = [] {
    auto* d = new DeepIndex();
    std::mt19937_64 rng(11);
    std::vector<uint64_t> ids;
    while (ids.size() < kDeepIds) {
      const uint64_t id = rng();
      if (id > 2250) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<TestPosting> postings;
    for (size_t i = 0; i < ids.size(); ++i) {
      const TileId tile = static_cast<TileId>(i % kDeepTiles);
      const LocalDocId local = static_cast<LocalDocId>(i / kDeepTiles + 1);  // DocId 0 is none
      postings.push_back({HexFprintTerm(ids[i]), tile, 0, {local}});
      d->map[ids[i]] = MakeDocId(MakeShardTile(0, tile), local);
    }
    d->index = OpenTestIndex(0, BuildTestIndexFile(MakeTestDescriptor({{"fprint"}}, kDeepTiles), std::move(postings)));
    if (d->index == nullptr) abort();
    std::vector<std::pair<std::string, uint64_t>> by_term;
    for (uint64_t id : ids) by_term.emplace_back(HexFprintTerm(id), id);
    std::sort(by_term.begin(), by_term.end(),
              [](const auto& a, const auto& b) { return TrieOrderLess(a.first, b.first); });
    for (size_t i = 0; i < kHotIds; ++i) d->hot.push_back(by_term[by_term.size() / 2 + i].second);
    std::shuffle(d->hot.begin(), d->hot.end(), rng);
    std::shuffle(ids.begin(), ids.end(), rng);
    d->all.assign(ids.begin(), ids.begin() + kHotIds);
    return d;
  }();
  return deep;
}

void LookUpDeep(benchmark::State& state, const std::vector<uint64_t>& ids) {
  DeepIndex* d = OpenDeepIndex();
  size_t i = 0;
  for (auto _ : state) {
    DocId doc = 0;
    if (!FindFeatureById(*d->index, nullptr, ids[i++ % ids.size()], &doc).ok() || doc == 0) abort();
    benchmark::DoNotOptimize(doc);
  }
}

void MapDeep(benchmark::State& state, const std::vector<uint64_t>& ids) {
  DeepIndex* d = OpenDeepIndex();
  size_t i = 0;
  for (auto _ : state) {
    auto it = d->map.find(ids[i++ % ids.size()]);
    benchmark::DoNotOptimize(it->second);
  }
}

void BM_FindFeatureByIdDeepTrie(benchmark::State& state) { LookUpDeep(state, OpenDeepIndex()->hot); }
BENCHMARK(BM_FindFeatureByIdDeepTrie);

void BM_FindFeatureByIdDeepTrieEveryLeaf(benchmark::State& state) { LookUpDeep(state, OpenDeepIndex()->all); }
BENCHMARK(BM_FindFeatureByIdDeepTrieEveryLeaf);

void BM_FeatureIdMapDeepTrie(benchmark::State& state) { MapDeep(state, OpenDeepIndex()->hot); }
BENCHMARK(BM_FeatureIdMapDeepTrie);

void BM_FeatureIdMapDeepTrieEveryLeaf(benchmark::State& state) { MapDeep(state, OpenDeepIndex()->all); }
BENCHMARK(BM_FeatureIdMapDeepTrieEveryLeaf);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
