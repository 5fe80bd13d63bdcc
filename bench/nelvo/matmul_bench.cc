// The float matrix multiply against its ceilings: mode 0 next to OpenBLAS
// sgemm on one thread and a direct Eigen product of the same shapes, the machine's
// float multiply-add peak, and, for the matrix-vector product, the memory
// bandwidth of reading B once (a memcpy of B's bytes); and split products
// next to unsplit ones from 100,000 multiply-adds up, to show where the
// two-thread pool pays.
// Every benchmark runs at least 0.05 s per repetition (MinTime), which keeps
// the binary short under five repetitions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "blas_peer.h"
#include "copy_baseline.h"
#include "research/sorvik/learning/nelvo/matmul.h"
#include "research/sorvik/learning/nelvo/settings.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace sorvik {
namespace nelvo {
namespace {

struct Operands {
  Operands(int m, int n, int k) : a(int64_t{m} * k), b(int64_t{n} * k), c(int64_t{m} * n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (float& v : a) v = dist(rng);
    for (float& v : b) v = dist(rng);
    this->m = m, this->n = n, this->k = k;
  }
  MatMulOperand Operand(std::vector<float>* v, int rows, int cols) const {
    MatMulOperand operand;
    operand.rows = rows;
    operand.cols = cols;
    operand.data = v->data();
    return operand;
  }
  std::vector<float> a, b, c;
  int m, n, k;
};

void SetFlops(benchmark::State& state, int m, int n, int k) {
  state.counters["GFLOP/s"] = benchmark::Counter(2.0 * m * n * k * 1e-9,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// Shapes from the matrix-vector product of a classifier head to 1024^3.
void GemmShapes(benchmark::internal::Benchmark* b) {
  b->Args({1, 1000, 1024})->Args({64, 64, 64})->Args({256, 256, 256})->Args({196, 256, 1152})
      ->Args({1024, 1024, 1024});
}

void RunMatMul(benchmark::State& state, int32_t threads) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1)),
            k = static_cast<int>(state.range(2));
  Operands o(m, n, k);
  const MatMulOperand a = o.Operand(&o.a, m, k), b = o.Operand(&o.b, n, k),
                      c = o.Operand(&o.c, m, n);
  matmul_mode = 0;
  num_threads_override = threads;
  for (auto _ : state) {
    MatMul(a, b, c);
    const float* const result = o.c.data();
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  num_threads_override = 0;
  SetFlops(state, m, n, k);
}

void BM_MatMulMode0(benchmark::State& state) { RunMatMul(state, 1); }
BENCHMARK(BM_MatMulMode0)->Apply(GemmShapes)->MinTime(0.05);

void BM_DirectEigen(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1)),
            k = static_cast<int>(state.range(2));
  Operands o(m, n, k);
  using RowMajor = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  Eigen::Map<const RowMajor> a(o.a.data(), m, k), b(o.b.data(), n, k);
  Eigen::Map<RowMajor> c(o.c.data(), m, n);
  for (auto _ : state) {
    c.noalias() = a * b.transpose();
    const float* const result = o.c.data();
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  SetFlops(state, m, n, k);
}
BENCHMARK(BM_DirectEigen)->Apply(GemmShapes)->MinTime(0.05);

void BM_BlasSgemm(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1)),
            k = static_cast<int>(state.range(2));
  Operands o(m, n, k);
  for (auto _ : state) {
    nelvo_bench::BlasProductABt(m, n, k, o.a.data(), o.b.data(), o.c.data());
    const float* const result = o.c.data();
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  SetFlops(state, m, n, k);
}
BENCHMARK(BM_BlasSgemm)->Apply(GemmShapes)->MinTime(0.05);

// The matrix-vector product reads B (1000 x 1024 floats) once: its ceiling is
// the memory bandwidth.
void BM_GemvBandwidthBaseline(benchmark::State& state) {
  orv_bench::CopyBaseline(state, std::string(size_t{1000} * 1024 * sizeof(float), '\1'));
}
BENCHMARK(BM_GemvBandwidthBaseline)->MinTime(0.05);

// Split (thread count 2) against unsplit from the threshold up; m x n x k
// multiply-adds: 1e5, 1e6, 1e7, 1e8.
void SplitShapes(benchmark::internal::Benchmark* b) {
  b->Args({8, 50, 250})->Args({10, 100, 1000})->Args({100, 100, 1000})
      ->Args({400, 250, 1000})->Args({1, 1000, 1000});
}
void BM_MatMulUnsplit(benchmark::State& state) { RunMatMul(state, 1); }
BENCHMARK(BM_MatMulUnsplit)->Apply(SplitShapes)->UseRealTime()->MinTime(0.05);
void BM_MatMulSplit(benchmark::State& state) { RunMatMul(state, 2); }
BENCHMARK(BM_MatMulSplit)->Apply(SplitShapes)->UseRealTime()->MinTime(0.05);

// The machine's float multiply-add ceiling on one core: 12 independent
// fused chains, 2 operations per lane and step.
#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) float FmaLoop(int64_t iterations) {
  __m256 acc[12];
  for (int i = 0; i < 12; ++i) acc[i] = _mm256_set1_ps(static_cast<float>(i));
  const __m256 x = _mm256_set1_ps(0.999f);
  __m256 y = _mm256_set1_ps(0.5f);
  for (int64_t n = 0; n < iterations; ++n) {
    for (auto& a : acc) a = _mm256_fmadd_ps(a, x, y);
    asm volatile("" : "+x"(y));
  }
  __m256 sum = acc[0];
  for (int i = 1; i < 12; ++i) sum = _mm256_add_ps(sum, acc[i]);
  return _mm256_cvtss_f32(sum);
}
constexpr int kLanes = 8;
bool HasFma() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
#elif defined(__aarch64__)
float FmaLoop(int64_t iterations) {
  float32x4_t acc[12];
  for (int i = 0; i < 12; ++i) acc[i] = vdupq_n_f32(static_cast<float>(i));
  float32x4_t x = vdupq_n_f32(0.999f);
  const float32x4_t y = vdupq_n_f32(0.5f);
  for (int64_t n = 0; n < iterations; ++n) {
    for (auto& a : acc) a = vfmaq_f32(y, a, x);
    asm volatile("" : "+w"(x));
  }
  float32x4_t sum = acc[0];
  for (int i = 1; i < 12; ++i) sum = vaddq_f32(sum, acc[i]);
  return vgetq_lane_f32(sum, 0);
}
constexpr int kLanes = 4;
bool HasFma() { return true; }
#endif

#if defined(__x86_64__) || defined(__aarch64__)
void BM_FloatMultiplyAddPeak(benchmark::State& state) {
  if (!HasFma()) {
    state.SkipWithError("no fused multiply-add");
    return;
  }
  const int64_t iterations = 1 << 20;
  for (auto _ : state) {
    const float result = FmaLoop(iterations);
    benchmark::DoNotOptimize(result);
  }
  state.counters["GFLOP/s"] = benchmark::Counter(2.0 * kLanes * 12 * double(iterations) * 1e-9,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FloatMultiplyAddPeak)->MinTime(0.05);
#endif

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
