// Hash64 throughput against copying the same bytes.
#include <string.h>

#include <string>

#include "benchmark/benchmark.h"
#include "util/hash/hash.h"

namespace {

// Times two hash functions and memcpy on pseudo-random bytes that are the same on every run. Each
// benchmark makes its input before the loop and reports bytes per second, so hash and copy figures
// can be set side by side.
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245 + 12345;
    // The top byte is taken because the low bits of such a generator repeat after short cycles;
    // the lowest just alternates.
    c = static_cast<char>(x >> 24);
  }
  return s;
}

void BM_Hash64(benchmark::State& state) {
  const std::string data = Bytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Hash64(data.data(), data.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Hash64)->RangeMultiplier(4)->Range(16, 1 << 20);

void BM_Memcpy(benchmark::State& state) {
  const std::string data = Bytes(static_cast<size_t>(state.range(0)));
  std::string out(data.size(), '\0');
  for (auto _ : state) {
    memcpy(&out[0], data.data(), data.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Memcpy)->RangeMultiplier(4)->Range(16, 1 << 20);

void BM_SeededHash32(benchmark::State& state) {
  const std::string data = Bytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SeededHash32(data.data(), data.size(), 7));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// Steps of 16 give four sizes: 16, 256, 4096 and 65536.
BENCHMARK(BM_SeededHash32)->RangeMultiplier(16)->Range(16, 1 << 16);

}  // namespace
