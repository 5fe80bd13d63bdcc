/*
 * Times Eigen's single-precision products, square by square and one row by a square, and reports
 * operations per second. Each benchmark fills its inputs before the timed loop and passes its
 * shape to SetOps afterwards.
 */
#include "eigen_peer.h"

#include <Eigen/Core>

namespace pexmul_bench {
namespace {

void SetOps(benchmark::State& state, int64_t m, int64_t n, int64_t k) {
  state.counters["Gop/s"] = benchmark::Counter(2.0 * m * n * k * 1e-9,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Built for the baseline instruction set: the caller asks before running
// any of this file's AVX2 code.
__attribute__((target("arch=x86-64"))) bool EigenPeerRuns() {
#if defined(__AVX2__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return true;
#endif
}

void EigenFloatGemm(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Eigen::MatrixXf a = Eigen::MatrixXf::Random(size, size);
  Eigen::MatrixXf b = Eigen::MatrixXf::Random(size, size);
  Eigen::MatrixXf c(size, size);
  for (auto _ : state) {
    // With noalias the product goes straight into c; plain assignment would evaluate it into a
    // temporary first and time the extra copy.
    c.noalias() = a * b;
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  SetOps(state, size, size, size);
}

void EigenFloatGemmOneRow(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Eigen::RowVectorXf a = Eigen::RowVectorXf::Random(size);
  Eigen::MatrixXf b = Eigen::MatrixXf::Random(size, size);
  Eigen::RowVectorXf c(size);
  for (auto _ : state) {
    c.noalias() = a * b;
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  SetOps(state, 1, size, size);
}

}  // namespace pexmul_bench
