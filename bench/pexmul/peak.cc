// The machine's own ceiling for the kernels: sustained throughput of the
// integer multiply-add they are built on, with enough independent
// accumulators to hide its latency, counted as 2 operations per 8-bit
// product summed.
// Every benchmark runs at least 0.05 s per repetition (MinTime), which keeps
// the binary short under five repetitions.
#include <benchmark/benchmark.h>

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#include "pexmul/x86.h"

namespace {

// 12 independent VPMADDWD + VPADDD chains: 16 products per instruction pair.
__attribute__((target("avx2"))) int32_t MaddLoop(int64_t iterations) {
  __m256i acc[12];
  for (int i = 0; i < 12; ++i) acc[i] = _mm256_set1_epi32(i);
  const __m256i x = _mm256_set1_epi16(3);
  __m256i y = _mm256_set1_epi16(5);
  for (int64_t n = 0; n < iterations; ++n) {
    for (auto& a : acc) a = _mm256_add_epi32(a, _mm256_madd_epi16(x, y));
    asm volatile("" : "+x"(y));  // keeps the multiplies inside the loop
  }
  __m256i sum = acc[0];
  for (int i = 1; i < 12; ++i) sum = _mm256_add_epi32(sum, acc[i]);
  return _mm256_extract_epi32(sum, 0);
}

void BM_IntegerMultiplyAddPeak(benchmark::State& state) {
  if (!pexmul::x86::HasAvx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  const int64_t iterations = 1 << 20;
  for (auto _ : state) benchmark::DoNotOptimize(MaddLoop(iterations));
  const double ops = 2.0 * 16 * 12 * double(iterations);
  state.counters["Gop/s"] =
      benchmark::Counter(ops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_IntegerMultiplyAddPeak)->MinTime(0.05);

#elif defined(__aarch64__)
#include <arm_neon.h>

namespace {

// 12 independent UMLAL chains of 4 x 16-bit products each.
int32_t MlalLoop(int64_t iterations) {
  uint32x4_t acc[12];
  for (int i = 0; i < 12; ++i) acc[i] = vdupq_n_u32(i);
  uint16x4_t x = vdup_n_u16(3);
  const uint16x4_t y = vdup_n_u16(5);
  for (int64_t n = 0; n < iterations; ++n) {
    for (auto& a : acc) a = vmlal_u16(a, x, y);
    asm volatile("" : "+w"(x));
  }
  uint32x4_t sum = acc[0];
  for (int i = 1; i < 12; ++i) sum = vaddq_u32(sum, acc[i]);
  return static_cast<int32_t>(vgetq_lane_u32(sum, 0));
}

void BM_IntegerMultiplyAddPeak(benchmark::State& state) {
  const int64_t iterations = 1 << 20;
  for (auto _ : state) benchmark::DoNotOptimize(MlalLoop(iterations));
  const double ops = 2.0 * 4 * 12 * double(iterations);
  state.counters["Gop/s"] =
      benchmark::Counter(ops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_IntegerMultiplyAddPeak)->MinTime(0.05);

#endif
