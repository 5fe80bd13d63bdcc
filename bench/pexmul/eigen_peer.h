// Eigen's float products on the 8-bit products' shapes, in a source built
// (on x86) for AVX2 and FMA: call them only when EigenPeerRuns().
#ifndef BENCH_PEXMUL_EIGEN_PEER_H_
#define BENCH_PEXMUL_EIGEN_PEER_H_

#include <benchmark/benchmark.h>

namespace pexmul_bench {

// True when the processor runs the instructions the products were built for.
bool EigenPeerRuns();
// size x size times size x size (state.range(0) = size).
void EigenFloatGemm(benchmark::State& state);
// One row of `size` times a size x size matrix.
void EigenFloatGemmOneRow(benchmark::State& state);

}  // namespace pexmul_bench

#endif  // BENCH_PEXMUL_EIGEN_PEER_H_
