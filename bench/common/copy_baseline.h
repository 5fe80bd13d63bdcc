// The floor a parse or serialize benchmark is read against: copying the
// same bytes with memcpy. Source and destination sit at a fixed placement
// (both 64-byte aligned, in blocks of their own) so that the figure does not
// move with where the allocator happened to put a string.
#ifndef BENCH_COMMON_COPY_BASELINE_H_
#define BENCH_COMMON_COPY_BASELINE_H_

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace orv_bench {

inline void CopyBaseline(benchmark::State& state, const void* data, size_t size) {
  constexpr size_t kAlignment = 64;
  const size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment + kAlignment;
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  const std::unique_ptr<void, Free> from(std::aligned_alloc(kAlignment, rounded));
  const std::unique_ptr<void, Free> to(std::aligned_alloc(kAlignment, rounded));
  std::memcpy(from.get(), data, size);
  std::memset(to.get(), 0, rounded);
  char* const out = static_cast<char*>(to.get());
  const char* const in = static_cast<const char*>(from.get());
  for (auto _ : state) {
    std::memcpy(out, in, size);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

inline void CopyBaseline(benchmark::State& state, const std::string& bytes) {
  CopyBaseline(state, bytes.data(), bytes.size());
}

}  // namespace orv_bench

#endif  // BENCH_COMMON_COPY_BASELINE_H_
