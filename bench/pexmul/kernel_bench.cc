// The 12x8 kernels alone over one packed run pair, per implementation, and
// the 48x8 group kernel, in Gop/s: the part of the product that the integer multiply-add peak bounds.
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
  if (!pexmul::KernelPathRuns(pexmul::KernelPath::Avx2)) {
    state.SkipWithError("no AVX2");
    return;
  }
  BM_Kernel12x8<pexmul::x86::Kernel12x8Avx2>(state);
}

void BM_Kernel12x8AvxVnni(benchmark::State& state) {
  if (!pexmul::KernelPathRuns(pexmul::KernelPath::AvxVnni)) {
    state.SkipWithError("no AVX-VNNI");
    return;
  }
  BM_Kernel12x8<pexmul::x86::Kernel12x8AvxVnni>(state);
}

void BM_Kernel12x8WideRhsAvx2(benchmark::State& state) {
  if (!pexmul::KernelPathRuns(pexmul::KernelPath::Avx2)) {
    state.SkipWithError("no AVX2");
    return;
  }
  BM_Kernel12x8<pexmul::x86::Kernel12x8WideRhsAvx2, pexmul::x86::WidenRhsPairs>(state);
}

void BM_Kernel12x8SignedQuadRhsAvxVnni(benchmark::State& state) {
  if (!pexmul::KernelPathRuns(pexmul::KernelPath::AvxVnni)) {
    state.SkipWithError("no AVX-VNNI");
    return;
  }
  BM_Kernel12x8<pexmul::x86::Kernel12x8SignedQuadRhsAvxVnni, pexmul::x86::WidenRhsSignedQuads>(
      state);
}

// The group kernel over 48 rows (four runs) and one 8-column run, both
// sides in the forms packing gives it, as the product runs it per depth
// chunk: starting from the row sums.
void BM_Kernel48x8RowQuadsAvx512Vnni(benchmark::State& state) {
  if (!pexmul::KernelPathRuns(pexmul::KernelPath::Avx512Vnni)) {
    state.SkipWithError("no AVX-512 VNNI");
    return;
  }
  const int32_t depth = static_cast<int32_t>(state.range(0));
  std::mt19937 rng(1);
  std::vector<uint8_t> lhs(48 * size_t(depth)), rhs(8 * size_t(depth));
  for (auto& x : lhs) x = static_cast<uint8_t>(rng());
  for (auto& x : rhs) x = static_cast<uint8_t>(rng());
  std::vector<uint8_t> row_quads(2 * lhs.size()), quad_rhs(rhs.size());
  pexmul::x86::WidenLhsRowQuads(lhs.data(), 48, 48, depth, depth, row_quads.data());
  pexmul::x86::WidenRhsSignedQuadsCompact(rhs.data(), depth / 2, quad_rhs.data());
  const std::vector<int32_t> sums(48, 1000);
  std::vector<int32_t> dst(48 * 8);
  for (auto _ : state) {
    pexmul::x86::Kernel48x8RowQuadsAvx512Vnni(dst.data(), 48, row_quads.data(), quad_rhs.data(), 48,
                                              depth, sums.data());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["Gop/s"] = benchmark::Counter(2.0 * 48 * 8 * depth * 1e-9,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Kernel12x8, pexmul::PortableKernel12x8)->Arg(512)->MinTime(0.05);
BENCHMARK_TEMPLATE(BM_Kernel12x8, pexmul::neon::Kernel12x8)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel12x8Avx2)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel12x8AvxVnni)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel12x8WideRhsAvx2)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel12x8SignedQuadRhsAvxVnni)->Arg(512)->MinTime(0.05);
BENCHMARK(BM_Kernel48x8RowQuadsAvx512Vnni)->Arg(256)->Arg(512)->MinTime(0.05);
