// The 12x8 kernel alone over one packed run pair, per implementation, in
// Gop/s: the part of the product that the integer multiply-add peak bounds.
// Every benchmark runs at least 0.05 s per repetition (MinTime), which keeps
// the binary short under five repetitions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pexmul/kernel.h"
#include "pexmul/neon.h"
#include "pexmul/x86.h"

namespace {

// With a widening the RHS run is widened before timing, as the product
// does once per packed RHS block on x86, and the kernel reads that form.
using Widening = void (*)(const uint8_t*, int64_t, uint8_t*);
template <pexmul::Kernel12x8Fn Kernel, Widening kWiden = nullptr>
void BM_Kernel12x8(benchmark::State& state) {
  const int64_t depth = state.range(0);
  std::mt19937 rng(1);
  std::vector<uint8_t> lhs(12 * depth), rhs(8 * depth);
  for (auto& x : lhs) x = static_cast<uint8_t>(rng());
  for (auto& x : rhs) x = static_cast<uint8_t>(rng());
  if (kWiden != nullptr) {
    std::vector<uint8_t> wide(16 * depth);
    kWiden(rhs.data(), depth / 2, wide.data());
    rhs.swap(wide);
  }
  std::vector<int32_t> dst(96);
  for (auto _ : state) {
    Kernel(dst.data(), 12, lhs.data(), rhs.data(), 0, depth);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["Gop/s"] = benchmark::Counter(2.0 * 96 * depth * 1e-9,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Kernel12x8Avx2(benchmark::State& state) {
  if (!pexmul::x86::HasAvx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  BM_Kernel12x8<pexmul::x86::Kernel12x8Avx2>(state);
}

void BM_Kernel12x8AvxVnni(benchmark::State& state) {
  if (!pexmul::x86::HasAvxVnni()) {
    state.SkipWithError("no AVX-VNNI");
    return;
  }
  BM_Kernel12x8<pexmul::x86::Kernel12x8AvxVnni>(state);
}

void BM_Kernel12x8WideRhsAvx2(benchmark::State& state) {
  if (!pexmul::x86::HasAvx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  BM_Kernel12x8<pexmul::x86::Kernel12x8WideRhsAvx2, pexmul::x86::WidenRhsPairs>(state);
}

void BM_Kernel12x8SignedQuadRhsAvxVnni(benchmark::State& state) {
  if (!pexmul::x86::HasAvxVnni()) {
    state.SkipWithError("no AVX-VNNI");
    return;
  }
  BM_Kernel12x8<pexmul::x86::Kernel12x8SignedQuadRhsAvxVnni, pexmul::x86::WidenRhsSignedQuads>(
      state);
}

// The octet kernel reads both sides widened (once per packed block each).
void BM_Kernel12x8SignedOctetsAvx512Vnni(benchmark::State& state) {
  if (!pexmul::x86::HasAvx512Vnni()) {
    state.SkipWithError("no AVX-512 VNNI");
    return;
  }
  const int64_t depth = state.range(0);
  std::mt19937 rng(1);
  std::vector<uint8_t> lhs(12 * depth), rhs(8 * depth);
  for (auto& x : lhs) x = static_cast<uint8_t>(rng());
  for (auto& x : rhs) x = static_cast<uint8_t>(rng());
  std::vector<uint8_t> wide_lhs(24 * depth), wide_rhs(16 * depth);
  pexmul::x86::WidenLhsSignedOctets(lhs.data(), depth / 2, wide_lhs.data());
  pexmul::x86::WidenRhsSignedOctets(rhs.data(), depth / 2, wide_rhs.data());
  std::vector<int32_t> dst(96);
  for (auto _ : state) {
    pexmul::x86::Kernel12x8SignedOctetsAvx512Vnni(dst.data(), 12, wide_lhs.data(), wide_rhs.data(),
                                                  0, depth);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["Gop/s"] = benchmark::Counter(2.0 * 96 * depth * 1e-9,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Kernel12x8, pexmul::PortableKernel12x8)->Arg(512)->MinTime(0.05);
BENCHMARK_TEMPLATE(BM_Kernel12x8, pexmul::neon::Kernel12x8)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel12x8Avx2)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel12x8AvxVnni)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel12x8WideRhsAvx2)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel12x8SignedQuadRhsAvxVnni)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel12x8SignedOctetsAvx512Vnni)->Arg(512)->MinTime(0.05);
