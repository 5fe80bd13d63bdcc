// The floor a parse or serialize benchmark is read against: copying the
// same bytes with memcpy.
#ifndef BENCH_COMMON_COPY_BASELINE_H_
#define BENCH_COMMON_COPY_BASELINE_H_

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace orv_bench {

inline void CopyBaseline(benchmark::State& state, const std::string& bytes) {
  std::string copy(bytes.size(), '\0');
  for (auto _ : state) {
    std::memcpy(&copy[0], bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

}  // namespace orv_bench

#endif  // BENCH_COMMON_COPY_BASELINE_H_
