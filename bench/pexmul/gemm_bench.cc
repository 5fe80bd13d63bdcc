// Full 8-bit products (pack, kernel, unpack) through the public entry, per
// layout and size, in Gop/s (2 x m x n x k operations), next to oneDNN's
// u8s8s32 product and Eigen's float product (eigen_peer.cc, built for the
// instruction set the library picks at run time) on the same shapes, all on
// one thread, plus multi-thread scaling.
// Every benchmark runs at least 0.05 s per repetition (MinTime), which keeps
// the binary short under five repetitions.
#include <benchmark/benchmark.h>

#include <dnnl.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "eigen_peer.h"
#include "pexmul/kernel.h"
#include "pexmul/pexmul.h"

namespace {

std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& x : v) x = static_cast<uint8_t>(rng());
  return v;
}

void SetOps(benchmark::State& state, int64_t m, int64_t n, int64_t k) {
  state.counters["Gop/s"] = benchmark::Counter(2.0 * m * n * k * 1e-9,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

// Args: layout (the three transpose flags as bits a, b, c), size, threads.
void BM_QuantizedGemm(benchmark::State& state) {
  const int layout = static_cast<int>(state.range(0));
  const int32_t size = static_cast<int32_t>(state.range(1));
  const int32_t threads = static_cast<int32_t>(state.range(2));
  const int32_t m = size, n = size, k = size;
  const auto a = Bytes(size_t(m) * k, 1);
  const auto b = Bytes(size_t(k) * n, 2);
  std::vector<uint8_t> c(size_t(m) * n);
  pexmul::SetMaxThreads(threads);
  for (auto _ : state) {
    pexmul::QuantizedGemm(layout & 4, layout & 2, layout & 1, m, n, k, a.data(), -128, size,
                          b.data(), -128, size, c.data(), 1000, 3, 21, size, 0);
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  SetOps(state, m, n, k);
  state.SetLabel(pexmul::SelectedKernelPath());
}

// Matrix-vector products take the one-column kernel.
void BM_QuantizedGemv(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const auto a = Bytes(size_t(size) * size, 1);
  const auto b = Bytes(size_t(size), 2);
  std::vector<uint8_t> c(static_cast<size_t>(size));
  pexmul::SetMaxThreads(1);
  for (auto _ : state) {
    pexmul::QuantizedGemm(true, false, false, size, 1, size, a.data(), -128, size, b.data(), -128,
                          size, c.data(), 1000, 3, 21, size, 0);
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  SetOps(state, size, 1, size);
}

// One row times a square matrix (m = 1, n = k = size).
void BM_QuantizedGemmOneRow(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const auto a = Bytes(size_t(size), 1);
  const auto b = Bytes(size_t(size) * size, 2);
  std::vector<uint8_t> c(static_cast<size_t>(size));
  pexmul::SetMaxThreads(1);
  for (auto _ : state) {
    pexmul::QuantizedGemm(false, false, false, 1, size, size, a.data(), -128, 1, b.data(), -128,
                          size, c.data(), 1000, 3, 21, 1, 0);
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  SetOps(state, 1, size, size);
  state.SetLabel(pexmul::SelectedKernelPath());
}

// oneDNN's 8-bit product on the same square shape: unsigned A, signed B,
// 32-bit results (no requantization), row-major, one thread.
void BM_OnednnU8s8s32(benchmark::State& state) {
  const int64_t size = state.range(0);
  const auto a = Bytes(size_t(size) * size, 1);
  const auto b = Bytes(size_t(size) * size, 2);
  std::vector<int32_t> c(size_t(size) * size);
  const int32_t c_offset = 0;
  omp_set_num_threads(1);
  for (auto _ : state) {
    dnnl_gemm_u8s8s32('N', 'N', 'F', size, size, size, 1.0f, a.data(), size, 0,
                      reinterpret_cast<const int8_t*>(b.data()), size, 0, 0.0f, c.data(), size,
                      &c_offset);
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  SetOps(state, size, size, size);
}

// Eigen's float products, where the processor runs the instructions they
// were built for.
template <void (*Product)(benchmark::State&)>
void BM_EigenPeer(benchmark::State& state) {
  if (!pexmul_bench::EigenPeerRuns()) {
    state.SkipWithError("the Eigen peer needs AVX2 and FMA");
    return;
  }
  Product(state);
}

// Layouts 1 to 7; layout 0 runs next to its peers (below).
void OtherLayoutsAndSizes(benchmark::internal::Benchmark* b) {
  for (int layout = 1; layout < 8; ++layout) {
    for (int size : {16, 64, 256, 1024}) b->Args({layout, size, 1});
  }
}

// The compared products size by size, ours next to oneDNN's and Eigen's,
// so that a change in the shared machine's load falls on both sides of a
// ratio rather than between them.
const bool kPairsRegistered = [] {
  for (int size : {16, 64, 256, 1024}) {
    benchmark::RegisterBenchmark("BM_QuantizedGemm", BM_QuantizedGemm)
        ->Args({0, size, 1})
        ->ArgNames({"layout", "size", "threads"})
        ->MinTime(0.05);
    benchmark::RegisterBenchmark("BM_OnednnU8s8s32", BM_OnednnU8s8s32)->Arg(size)->MinTime(0.05);
    benchmark::RegisterBenchmark("BM_EigenFloatGemm", BM_EigenPeer<pexmul_bench::EigenFloatGemm>)
        ->Arg(size)
        ->MinTime(0.05);
  }
  return true;
}();

void ThreadScaling(benchmark::internal::Benchmark* b) {
  for (int size : {256, 1024}) {
    for (int threads : {1, 2, 4, 8}) b->Args({4, size, threads});
  }
}

}  // namespace

BENCHMARK(BM_QuantizedGemm)->Apply(OtherLayoutsAndSizes)->ArgNames({"layout", "size", "threads"})->MinTime(0.05);
BENCHMARK(BM_QuantizedGemm)->Apply(ThreadScaling)->ArgNames({"layout", "size", "threads"})->UseRealTime()->MinTime(0.05);
BENCHMARK(BM_QuantizedGemv)->Arg(256)->Arg(1024)->MinTime(0.05);
BENCHMARK(BM_QuantizedGemmOneRow)->Arg(1024)->MinTime(0.05);
BENCHMARK_TEMPLATE(BM_EigenPeer, pexmul_bench::EigenFloatGemmOneRow)
    ->Name("BM_EigenFloatGemmOneRow")->Arg(1024)->MinTime(0.05);
