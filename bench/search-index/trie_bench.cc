// Lookups (FindPrefix of present keys) and full iteration of a block trie of
// 1M keys read through a CachingReader, against binary search in a sorted
// std::vector<std::string> and std::map lookups of the same keys.
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "offline/common/io/caching_reader.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/block_trie.h"
#include "offline/search/index/write_tracker.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Times lookups and full walks over one set of random keys held in three containers. The fixture
// fills a block trie, a sorted vector and a map from the same keys, and gives the trie and the map
// equal values, so the walks over those two add up the same bytes. Shared() builds it on first
// use, before the caller's timed loop. Lookups cycle through a fixed sample of present keys, while
// walks report their rate per key.
constexpr size_t kKeys = 1000000;
// What the search handler shares across shards.
constexpr int64_t kCacheBytes = 4 << 20;

struct Fixture {
  Fixture() : cache(kCacheBytes) {
    std::mt19937 rng(7);
    std::vector<std::string> all;
    // Draws a tenth more than needed to make up for duplicates, which are common among short keys:
    // there are only 17576 of three letters.
    while (all.size() < kKeys + kKeys / 10) {
      std::string key(3 + rng() % 10, 'a');
      for (char& c : key) c = static_cast<char>('a' + rng() % 26);
      all.push_back(std::move(key));
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // The minimum keeps resize from padding with empty strings when fewer than kKeys distinct keys
    // remain.
    all.resize(std::min(all.size(), kKeys));
    // Copied before the next sort, because std::lower_bound needs plain byte order while the trie
    // builder is fed in trie order.
    sorted = all;
    std::sort(all.begin(), all.end(),
              [](const std::string& a, const std::string& b) { return TrieOrderLess(a, b); });
    common::StringWriter out;
    WriteTracker tracker(&out);
    BlockTrieBuilder builder(&tracker, 8192);
    for (const std::string& k : all) {
      // The value is the key's first four letters, or all three of a three-letter key: "abcdef"
      // stores "abcd". The map gets the same.
      builder.Add(k, k.data(), std::min<size_t>(k.size(), 4));
      map.emplace(k, k.substr(0, 4));
    }
    // Has to come before TakeContents, which hands the written bytes to the reader.
    builder.Finish();
    trie = BlockTrie::Create(std::make_unique<common::CachingReader>(
        &cache, std::make_unique<common::StringReader>(
                    std::make_unique<StringDataMemBlock>(out.TakeContents()))));
    probes = sorted;
    std::shuffle(probes.begin(), probes.end(), rng);
    probes.resize(4096);
  }

  // Declared before trie, whose reader points to it, so it is built earlier and destroyed later.
  common::CachingReaderCache cache;
  std::unique_ptr<BlockTrie> trie;
  std::vector<std::string> sorted;
  std::map<std::string, std::string> map;
  std::vector<std::string> probes;
};

Fixture& Shared() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

void BM_BlockTrieFindPrefix(benchmark::State& state) {
  Fixture& f = Shared();
  size_t i = 0;
  std::string completion;
  std::unique_ptr<MemBlock> value;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.trie->FindPrefix(f.probes[i++ % f.probes.size()], &completion, &value));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockTrieFindPrefix);

void BM_SortedVectorBinarySearch(benchmark::State& state) {
  Fixture& f = Shared();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& key = f.probes[i++ % f.probes.size()];
    // The probes come from this vector, so the result always points at the key itself.
    benchmark::DoNotOptimize(std::lower_bound(f.sorted.begin(), f.sorted.end(), key));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortedVectorBinarySearch);

void BM_MapFind(benchmark::State& state) {
  Fixture& f = Shared();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.map.find(f.probes[i++ % f.probes.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFind);

void BM_BlockTrieIterateAll(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    size_t n = 0;
    for (auto it = f.trie->NewIterator(""); !it->Done(); it->Next()) n += it->value().size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * f.sorted.size());
}
BENCHMARK(BM_BlockTrieIterateAll)->Unit(benchmark::kMillisecond);

void BM_SortedVectorIterateAll(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    size_t n = 0;
    // The vector holds no values, so this walk adds up key lengths instead.
    for (const std::string& k : f.sorted) n += k.size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * f.sorted.size());
}
BENCHMARK(BM_SortedVectorIterateAll)->Unit(benchmark::kMillisecond);

void BM_MapIterateAll(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    size_t n = 0;
    for (const auto& e : f.map) n += e.second.size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * f.map.size());
}
BENCHMARK(BM_MapIterateAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
