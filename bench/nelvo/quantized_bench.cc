// The 8-bit road against its floors and its float alternative: quantising
// and dequantising next to a memcpy of the same float bytes; mode 6 end to
// end (quantise, pexmul, dequantise) and the per-row 8-bit product next to
// mode 0 (Eigen, one thread) on shapes from 64 to 1024 and a convolution
// layer's 3136 x 64 x 576; and both 8-bit forms on 1 to 4 threads.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "research/sorvik/learning/nelvo/matmul.h"
#include "research/sorvik/learning/nelvo/quantization.h"
#include "research/sorvik/learning/nelvo/settings.h"

namespace sorvik {
namespace nelvo {
namespace {

// The generator is seeded by the caller, so a given seed yields the same values on each run and
// timings compare like with like. The values lie in [-1, 1), inside the -1 to 1 range that the
// matrix operands are quantised over.
std::vector<float> RandomFloats(int64_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(static_cast<size_t>(count));
  for (float& x : v) x = dist(rng);
  return v;
}

void Counts(benchmark::internal::Benchmark* b) { b->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 22); }

void BM_QuantizeToUint8(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  const std::vector<float> src = RandomFloats(count, 1);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    // The range is narrower than the data: about one input in ten falls outside -0.9 to 0.9, so
    // the timing includes out-of-range values.
    QuantizeToUint8(dst.data(), src.data(), count, -0.9f, 0.9f, 256);
    benchmark::ClobberMemory();
  }
  // The float side is counted, four bytes per element, so this rate can be read directly against
  // the memcpy benchmark.
  state.SetBytesProcessed(int64_t{state.iterations()} * count * 4);
}
BENCHMARK(BM_QuantizeToUint8)->Apply(Counts);

void BM_DequantizeFromUint8(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> src(static_cast<size_t>(count));
  // The multiplier is odd, so any 256 consecutive elements cover every byte value once after the
  // cast wraps.
  for (int32_t i = 0; i < count; ++i) src[i] = static_cast<uint8_t>(i * 37);
  std::vector<float> dst(src.size());
  for (auto _ : state) {
    DequantizeFromUint8(dst.data(), src.data(), count, -0.9f, 0.9f, 256);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t{state.iterations()} * count * 4);
}
BENCHMARK(BM_DequantizeFromUint8)->Apply(Counts);

// The floor of both: the float side's bytes copied.
void BM_MemcpyFloatBytes(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::vector<float> src = RandomFloats(count, 2);
  std::vector<float> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(float));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t{state.iterations()} * count * 4);
}
BENCHMARK(BM_MemcpyFloatBytes)->Apply(Counts);

// Owns the float matrices and their codes: a is m x k, b is n x k and c is m x n. The members are
// initialised in declaration order, and the code vectors take their sizes from a, b and c, so they
// must stay declared after them.
struct Operands {
  Operands(int32_t m, int32_t n, int32_t k)
      : m(m), n(n), k(k), a(RandomFloats(int64_t{m} * k, 3)), b(RandomFloats(int64_t{n} * k, 4)),
        c(static_cast<size_t>(int64_t{m} * n)), a_codes(a.size()), b_codes(b.size()),
        c_codes(c.size()) {
    QuantizeToUint8(a_codes.data(), a.data(), static_cast<int32_t>(a.size()), -1, 1, 256);
    QuantizeToUint8(b_codes.data(), b.data(), static_cast<int32_t>(b.size()), -1, 1, 256);
  }
  // Builds a view that holds raw pointers into the vectors, so the Operands object must outlive it
  // and the vectors must not be resized. A null vector becomes a null pointer, and the range is
  // symmetric around zero.
  MatMulOperand Record(int32_t rows, int32_t cols, std::vector<float>* data,
                       std::vector<uint8_t>* codes, float end) const {
    MatMulOperand r;
    r.rows = rows;
    r.cols = cols;
    r.data = data == nullptr ? nullptr : data->data();
    r.data_u8 = codes == nullptr ? nullptr : codes->data();
    r.min = -end;
    r.max = end;
    return r;
  }
  int32_t m, n, k;
  std::vector<float> a, b, c;
  std::vector<uint8_t> a_codes, b_codes, c_codes;
};

void SetOps(benchmark::State& state, const Operands& o) {
  // Counts one multiply and one add per inner step; 64 x 64 x 64 gives 524,288 operations. The
  // leading 2.0 makes the product a double, as 2 x 1024 x 1024 x 1024 would overflow int32_t.
  state.counters["GOP/s"] = benchmark::Counter(2.0 * o.m * o.n * o.k * 1e-9,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

// m, n, k and the thread count.
void Shapes(benchmark::internal::Benchmark* b) {
  for (int s : {64, 256, 1024}) b->Args({s, s, s, 1});
  b->Args({3136, 64, 576, 1});
  for (int threads = 1; threads <= 4; ++threads) {
    b->Args({1024, 1024, 1024, threads})->Args({3136, 64, 576, threads});
  }
  // The work may run on several threads, so wall time is measured instead of the calling thread's
  // CPU time.
  b->UseRealTime();
}

void RunMode(benchmark::State& state, int32_t mode, bool per_row) {
  Operands o(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
             static_cast<int32_t>(state.range(2)));
  // The mode and thread count are shared settings, not arguments of MatMul, so they are set before
  // the loop and put back to 0 after it for whichever benchmark runs next.
  matmul_mode = mode;
  num_threads_override = static_cast<int32_t>(state.range(3));
  const float c_end = 0.3f * o.k;
  MatMulOperand a = o.Record(o.m, o.k, &o.a, nullptr, 1);
  MatMulOperand b = o.Record(o.n, o.k, &o.b, nullptr, 1);
  MatMulOperand c = o.Record(o.m, o.n, &o.c, nullptr, c_end);
  // The codes were filled in the Operands constructor, so quantising the inputs is not timed here.
  // Both b and c get n row ranges: for c that is one per column, since its columns correspond to
  // the rows of b.
  if (per_row) {
    a.data_u8 = o.a_codes.data(), b.data_u8 = o.b_codes.data(), c.data_u8 = o.c_codes.data();
    b.row_min.assign(o.n, -1.0f), b.row_max.assign(o.n, 1.0f);
    c.row_min.assign(o.n, -c_end), c.row_max.assign(o.n, c_end);
  }
  for (auto _ : state) {
    MatMul(a, b, c);
    benchmark::ClobberMemory();
  }
  SetOps(state, o);
  matmul_mode = 0;
  num_threads_override = 0;
}

// Mode 0 on one thread: the float product the 8-bit modes replace.
void BM_Mode0Eigen(benchmark::State& state) { RunMode(state, 0, false); }
BENCHMARK(BM_Mode0Eigen)->Apply(Shapes);

void BM_Mode6FromFloat(benchmark::State& state) { RunMode(state, 6, false); }
BENCHMARK(BM_Mode6FromFloat)->Apply(Shapes);

void BM_Mode6PerRow(benchmark::State& state) { RunMode(state, 6, true); }
BENCHMARK(BM_Mode6PerRow)->Apply(Shapes);

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
