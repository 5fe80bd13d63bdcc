// LRU lookup (pin and release) against a bare unordered_map lookup.
#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "benchmark/benchmark.h"
#include "util/cache/simple_lru_cache.h"

namespace {

// Times hits in the LRU cache and in an unordered_map holding the same keys. The xorshift
// generator behind the keys repeats no value within these counts, so each container gets n
// separate entries; both loops walk them in insertion order.
std::vector<uint64_t> Keys(size_t n) {
  std::vector<uint64_t> keys(n);
  uint64_t x = 88172645463325252ULL;
  for (auto& k : keys) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    k = x;
  }
  return keys;
}

void BM_LruLookup(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<uint64_t> keys = Keys(n);
  SimpleLRUCache<uint64_t, int> cache(static_cast<int64_t>(n));
  // Each entry costs 1 against a capacity of n, so no key has to be evicted.
  for (uint64_t k : keys) cache.Insert(k, new int(1), 1);
  size_t i = 0;
  for (auto _ : state) {
    // Lookups follow insertion order, so each one asks for the least recently used entry.
    const uint64_t k = keys[i++ % n];
    int* v = cache.Lookup(k);
    benchmark::DoNotOptimize(v);
    cache.Release(k, v);
  }
  cache.Clear();
}
BENCHMARK(BM_LruLookup)->Arg(70)->Arg(4096)->Arg(1 << 16);

void BM_UnorderedMapLookup(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<uint64_t> keys = Keys(n);
  std::unordered_map<uint64_t, int> map;
  for (uint64_t k : keys) map.emplace(k, 1);
  size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(keys[i++ % n]);
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(BM_UnorderedMapLookup)->Arg(70)->Arg(4096)->Arg(1 << 16);

}  // namespace
