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

#include "pexmul/kernel.h"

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
  if (!pexmul::DetectedCpuFeatures().avx2) {
    state.SkipWithError("no AVX2");
    return;
  }
  const int64_t iterations = 1 << 20;
  for (auto _ : state) benchmark::DoNotOptimize(MaddLoop(iterations));
  const double ops = 2.0 * 16 * 12 * double(iterations);
  state.counters["Gop/s"] =
      benchmark::Counter(ops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

// The floor of the group kernel: its 24 independent 512-bit VPDPBUSD per
// quad of depths (each 128 operations) with nothing else, for the same
// work as the 48x8 kernel over `depth` depths.
#define PEXMUL_DOT(c) "vpdpbusd %%zmm31, %%zmm30, %%zmm" #c "\n\t"
__attribute__((target("avx512f,avx512bw,avx512vnni"))) void ByteQuadLoop(int64_t quads) {
  asm volatile("vpxord %%zmm30, %%zmm30, %%zmm30\n\t"
               "vpxord %%zmm31, %%zmm31, %%zmm31\n\t"
               "1:\n\t" PEXMUL_DOT(0) PEXMUL_DOT(1) PEXMUL_DOT(2) PEXMUL_DOT(3) PEXMUL_DOT(4)
                   PEXMUL_DOT(5) PEXMUL_DOT(6) PEXMUL_DOT(7) PEXMUL_DOT(8) PEXMUL_DOT(9) PEXMUL_DOT(10)
                       PEXMUL_DOT(11) PEXMUL_DOT(12) PEXMUL_DOT(13) PEXMUL_DOT(14) PEXMUL_DOT(15)
                           PEXMUL_DOT(16) PEXMUL_DOT(17) PEXMUL_DOT(18) PEXMUL_DOT(19) PEXMUL_DOT(20)
                               PEXMUL_DOT(21) PEXMUL_DOT(22) PEXMUL_DOT(23)
               "dec %0\n\t"
               "jnz 1b\n\t"
               : "+r"(quads)
               :
               : "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                 "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18",
                 "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm30", "xmm31");
}
#undef PEXMUL_DOT

void BM_ByteQuadPeakAvx512Vnni(benchmark::State& state) {
  if (!pexmul::DetectedCpuFeatures().avx512f || !pexmul::DetectedCpuFeatures().avx512vnni) {
    state.SkipWithError("no AVX-512 VNNI");
    return;
  }
  const int64_t depth = state.range(0);
  for (auto _ : state) ByteQuadLoop(depth / 4);
  state.counters["Gop/s"] = benchmark::Counter(2.0 * 48 * 8 * depth * 1e-9,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_IntegerMultiplyAddPeak)->MinTime(0.05);
BENCHMARK(BM_ByteQuadPeakAvx512Vnni)->Arg(256)->Arg(512)->MinTime(0.05);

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
