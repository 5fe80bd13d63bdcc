/*
 * Compares whole products, byte for byte, with a reference that requantizes exact integer sums.
 * Inputs and expected results are kept as logical row-major vectors; RunPublic stores them in the
 * requested orders, calls the public entry and converts the result back, while PerRowProduct
 * drives ThreadedGemm directly with a context of its own. The thread limit of the public entry is
 * process-wide state, so tests that set it put it back to 0 at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "pexmul/pexmul.h"
#include "pexmul/tests/test_util.h"

namespace pexmul {
namespace {

using pexmul_test::ExactSums;
using pexmul_test::RandomBytes;
using pexmul_test::ReferenceOutput;
using pexmul_test::Store;

struct Shape {
  int32_t m, n, k;
};

// Rows, columns and depths just below, at and above the block sizes: the
// 12-row and 8-column register blocks, 16-deep register blocks, several L1
// row blocks (100 x 50 x 300), two L2 row blocks (186 x 8 x 2000; the last
// one with fewer whole 48-row groups than the first: 300 x 9 x 2000), two L2
// column blocks (13 x 148 x 2000), two depth chunks of either family (801,
// 1257) and products large enough for 2 to 4 threads. One-row products
// (m = 1) around the 32-byte depth steps and the 4-column groups of their
// own path.
const std::vector<Shape> kShapes = {
    {1, 1, 1},      {11, 7, 15},    {12, 8, 16},    {13, 9, 17},     {25, 2, 33},
    {37, 1, 1257},  {60, 1, 1256},  {100, 50, 300}, {109, 23, 301},  {185, 8, 2000},
    {186, 8, 2000}, {13, 147, 2000}, {13, 148, 2000}, {30, 20, 800}, {30, 20, 801},
    {49, 24, 817},  {100, 100, 100}, {200, 33, 64},  {17, 100, 100}, {97, 1, 4000},
    {1, 2, 1},      {1, 5, 31},     {1, 7, 32},     {1, 9, 33},      {1, 64, 100},
    {1, 3, 2000},   {1, 300, 1000}, {300, 9, 2000},
};

// The output stage computes (sum + c_offset) x c_multiplier / 2^c_shift, rounds it and clamps it
// to 0..255.
struct Quantization {
  int32_t a_offset, b_offset, c_offset, c_multiplier, c_shift;
};

// Offsets like the runtime's (negated zero points) and a stage that maps
// the spread of the exact sums onto most of 0..255, some saturating.
Quantization QuantizationFor(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                             const Shape& s, uint32_t seed) {
  std::mt19937 rng(seed);
  auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Quantization q;
  q.a_offset = -range(100, 150);
  q.b_offset = -range(100, 150);
  q.c_shift = 21;
  const auto sums = ExactSums(a, b, s.m, s.n, s.k, std::vector<int32_t>(s.m, q.a_offset), q.b_offset);
  double mean = 0, square = 0;
  for (int64_t v : sums) mean += double(v) / sums.size();
  for (int64_t v : sums) square += (v - mean) * (v - mean) / sums.size();
  // The floor of 1 avoids a division by zero when all sums are equal, as in a 1 x 1 result.
  const double spread = std::max(std::sqrt(square), 1.0);
  // One standard deviation becomes about 90 output steps: a spread of 100,000 gives a multiplier
  // of 1887, and 100,000 x 1887 / 2^21 is about 90.
  q.c_multiplier = std::max<int32_t>(1, static_cast<int32_t>(std::lround(90.0 * (1 << 21) / spread)));
  // The offset is added before the multiplication, so the target of 128 is divided by the scale
  // first; a sum equal to the mean then comes out near 128.
  q.c_offset = static_cast<int32_t>(std::lround(128.0 * (1 << 21) / q.c_multiplier - mean));
  return q;
}

std::vector<uint8_t> Expected(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                              const Shape& s, const Quantization& q) {
  const auto sums = ExactSums(a, b, s.m, s.n, s.k, std::vector<int32_t>(s.m, q.a_offset), q.b_offset);
  std::vector<uint8_t> out(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) {
    out[i] = ReferenceOutput(sums[i], q.c_offset, q.c_multiplier, q.c_shift);
  }
  return out;
}

// Runs the public entry on the logical row-major A, B with the given storage
// orders and returns C as logical row-major.
std::vector<uint8_t> RunPublic(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                               const Shape& s, const Quantization& q, int layout,
                               int32_t bit_depth_setting = 0) {
  // Same bit order as the layout number in QuantizedGemm, so layout 5 means row-major A and C and
  // column-major B.
  const bool ta = layout & 4, tb = layout & 2, tc = layout & 1;
  const auto sa = Store(a, s.m, s.k, ta, 3);
  const auto sb = Store(b, s.k, s.n, tb, 5);
  // Each result line gets two bytes of padding, which exposes code that confuses the stride with
  // the line length.
  const int32_t ldc = (tc ? s.n : s.m) + 2;
  std::vector<uint8_t> c(size_t(ldc) * (tc ? s.m : s.n), 0xCC);
  QuantizedGemm(ta, tb, tc, s.m, s.n, s.k, sa.bytes.data(), q.a_offset, sa.stride, sb.bytes.data(),
                q.b_offset, sb.stride, c.data(), q.c_offset, q.c_multiplier, q.c_shift, ldc,
                bit_depth_setting);
  // Back in logical order, the results of all eight layouts can be compared with one expected
  // vector.
  std::vector<uint8_t> logical(size_t(s.m) * s.n);
  for (int32_t r = 0; r < s.m; ++r) {
    for (int32_t col = 0; col < s.n; ++col) {
      logical[size_t(r) * s.n + col] = pexmul_test::Load(c, ldc, tc, r, col);
    }
  }
  // Padding between the lines is never written.
  for (int32_t line = 0; line < (tc ? s.m : s.n); ++line) {
    for (int32_t i = tc ? s.n : s.m; i < ldc; ++i) {
      EXPECT_EQ(c[size_t(line) * ldc + i], 0xCC) << "padding written";
    }
  }
  return logical;
}

TEST(GemmTest, EveryLayoutAndThreadCountMatchesTheNaiveProduct) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(testing::Message() << s.m << "x" << s.n << "x" << s.k);
    const auto a = RandomBytes(size_t(s.m) * s.k, s.m * 31 + s.k);
    const auto b = RandomBytes(size_t(s.k) * s.n, s.n * 17 + s.k);
    const Quantization q = QuantizationFor(a, b, s, s.m + s.n + s.k);
    const auto expected = Expected(a, b, s, q);
    // Most results lie strictly inside 0..255, so the rounding shows.
    const auto inside = std::count_if(expected.begin(), expected.end(),
                                      [](uint8_t v) { return v != 0 && v != 255; });
    // Smaller results have too few elements for a share of at least one half to be expected.
    if (expected.size() >= 16) {
      EXPECT_GE(inside * 2, int64_t(expected.size()));
    }
    for (int32_t threads = 1; threads <= 4; ++threads) {
      SetMaxThreads(threads);
      for (int layout = 0; layout < 8; ++layout) {
        SCOPED_TRACE(testing::Message() << "threads " << threads << " layout " << layout);
        ASSERT_EQ(RunPublic(a, b, s, q, layout), expected);
      }
    }
  }
  // 0 returns to the configured processor count for the tests that follow.
  SetMaxThreads(0);
}

TEST(GemmTest, TheThreadLimitAppliesToLaterProducts) {
  SetMaxThreads(2);
  ExecutionContext* context = GetGlobalContext();
  EXPECT_EQ(context->max_threads, 2);
  const Shape s{100, 40, 100};
  const auto a = RandomBytes(size_t(s.m) * s.k, 11);
  const auto b = RandomBytes(size_t(s.k) * s.n, 12);
  const Quantization q = QuantizationFor(a, b, s, 13);
  // The process-wide pool may already hold workers from earlier tests, so the final check allows
  // for those and otherwise expects exactly one.
  const size_t workers_before = context->pool.workers.size();
  EXPECT_EQ(RunPublic(a, b, s, q, 4), Expected(a, b, s, q));
  // Two threads: the caller and one worker, created once and kept.
  EXPECT_EQ(context->pool.workers.size(), std::max<size_t>(workers_before, 1));
  SetMaxThreads(0);
}

// With zero offsets, multiplier 1 and shift 0 the output is the plain sum capped at 255. The sums
// can lie anywhere from 0 to 40 x 25 = 1000.
TEST(GemmTest, RawSumsWithoutOffsetsAreClamped) {
  const Shape s{20, 9, 40};
  const auto a = RandomBytes(size_t(s.m) * s.k, 1, 0, 5);
  const auto b = RandomBytes(size_t(s.k) * s.n, 2, 0, 5);
  const Quantization q{0, 0, 0, 1, 0};
  const auto got = RunPublic(a, b, s, q, 0);
  EXPECT_EQ(got, Expected(a, b, s, q));
  // Sums of 40 products of 0..5 reach past 255 for some elements.
  bool saturated = false;
  for (uint8_t v : got) saturated |= v == 255;
  EXPECT_TRUE(saturated);
}

// Each offset cancels its constant input, 77 - 77 and 200 - 200, so every accumulator is 0 and the
// result depends on the output stage alone.
TEST(GemmTest, ZeroPointFormLeavesOnlyTheStageOffset) {
  const Shape s{14, 10, 50};
  const std::vector<uint8_t> a(size_t(s.m) * s.k, 77), b(size_t(s.k) * s.n, 200);
  // (acc + 5) x 3 / 2 = 7.5 rounds to 8 where acc is 0.
  const Quantization q{-77, -200, 5, 3, 1};
  EXPECT_EQ(RunPublic(a, b, s, q, 5), std::vector<uint8_t>(size_t(s.m) * s.n, 8));
}

// Halves round up: 3 / 2 gives 2 and 1 / 2 gives 1. Negative values clamp to 0 and 256 to 255. The
// last case reaches 3 x 2^20 only once the product is added, and dividing that by 2^21 is again
// 1.5, giving 2.
TEST(GemmTest, RoundingOfTheEntry) {
  struct Case {
    uint8_t a, b;
    int32_t c_offset, shift;
    uint8_t out;
  };
  // x = a x b + c_offset, multiplier 1.
  const std::vector<Case> cases = {{1, 3, 0, 1, 2}, {1, 1, 0, 1, 1}, {1, 5, 0, 0, 5},
                                   {1, 0, -3, 1, 0}, {16, 16, 0, 0, 255}, {1, 1, -2, 0, 0},
                                   {3, 1, (3 << 20) - 3, 21, 2}};
  for (const Case& c : cases) {
    uint8_t out = 0xCC;
    QuantizedGemm(false, false, false, 1, 1, 1, &c.a, 0, 1, &c.b, 0, 1, &out, c.c_offset, 1,
                  c.shift, 1, 0);
    EXPECT_EQ(out, c.out) << int(c.a) << "x" << int(c.b) << " + " << c.c_offset << " >> " << c.shift;
  }
}

// A depth of 0 still has result elements, whose empty sums would come out as the offset 100 if
// they were written. The expected 0xCC shows that nothing is stored in that case either.
TEST(GemmTest, EmptyShapesLeaveTheResultAlone) {
  const std::vector<Shape> shapes = {{0, 5, 5}, {5, 0, 5}, {5, 5, 0}, {1, 5, 0}, {0, 0, 0}};
  const std::vector<uint8_t> a(100, 1), b(100, 1);
  for (const Shape& s : shapes) {
    std::vector<uint8_t> c(100, 0xCC);
    QuantizedGemm(false, false, false, s.m, s.n, s.k, a.data(), 0, 5, b.data(), 0, 5, c.data(),
                  100, 1, 0, 5, 0);
    EXPECT_EQ(c, std::vector<uint8_t>(100, 0xCC)) << s.m << "x" << s.n << "x" << s.k;
  }
}

// QuantizedGemmForLayout only checks the setting against 0 and 1 and does not use it afterwards,
// so both must give the same bytes.
TEST(GemmTest, BitDepthSettingsZeroAndOneAgree) {
  const Shape s{30, 12, 70};
  const auto a = RandomBytes(size_t(s.m) * s.k, 5);
  const auto b = RandomBytes(size_t(s.k) * s.n, 6);
  const Quantization q = QuantizationFor(a, b, s, 7);
  EXPECT_EQ(RunPublic(a, b, s, q, 3, 0), RunPublic(a, b, s, q, 3, 1));
}

// Settings 2 and -1 reach std::abort before any multiplication. The shift of 32 is stopped by a
// check whose message names the value.
TEST(GemmDeathTest, UnusableArgumentsEndTheProcess) {
  uint8_t byte = 1;
  EXPECT_DEATH(QuantizedGemm(false, false, false, 1, 1, 1, &byte, 0, 1, &byte, 0, 1, &byte, 0, 1,
                             0, 1, 2),
               "");
  EXPECT_DEATH(QuantizedGemm(false, false, false, 1, 1, 1, &byte, 0, 1, &byte, 0, 1, &byte, 0, 1,
                             0, 1, -1),
               "");
  EXPECT_DEATH(QuantizedGemm(false, false, false, 1, 1, 1, &byte, 0, 1, &byte, 0, 1, &byte, 0, 1,
                             32, 1, 0),
               "Check failed: .*result shift 32");
}

// Both callers share the process-wide context, and each product is large enough for all 3 threads,
// so without the global mutex they would compete for the same workers and scratch storage.
TEST(GemmTest, ConcurrentCallersBothGetTheirProducts) {
  SetMaxThreads(3);
  const Shape s{120, 40, 200};
  std::vector<uint8_t> a[2], b[2], expected[2], got[2];
  Quantization q[2];
  for (int i = 0; i < 2; ++i) {
    a[i] = RandomBytes(size_t(s.m) * s.k, 40 + i);
    b[i] = RandomBytes(size_t(s.k) * s.n, 50 + i);
    q[i] = QuantizationFor(a[i], b[i], s, 60 + i);
    expected[i] = Expected(a[i], b[i], s, q[i]);
  }
  std::vector<std::thread> callers;
  for (int i = 0; i < 2; ++i) {
    // The index is captured by value because the loop variable moves on while the thread runs.
    // Each thread writes only its own got[i], which is read after the join. The callers use
    // layouts 0 and 5.
    callers.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) got[i] = RunPublic(a[i], b[i], s, q[i], i * 5);
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(got[0], expected[0]);
  EXPECT_EQ(got[1], expected[1]);
  SetMaxThreads(0);
}

// The runtime's path: its own context, row-major LHS, per-row LHS offsets
// and per-row requantization.
struct PerRowProduct {
  Shape s;
  std::vector<uint8_t> a, b;  // logical row-major
  std::vector<int32_t> a_offsets, offsets, multipliers;
  int32_t b_offset;

  // Row r is requantized with its own offset and multiplier; the shift of 21 is common to all rows
  // and must match the one in Run.
  std::vector<uint8_t> Expected() const {
    const auto sums = ExactSums(a, b, s.m, s.n, s.k, a_offsets, b_offset);
    std::vector<uint8_t> out(sums.size());
    for (int32_t r = 0; r < s.m; ++r) {
      for (int32_t c = 0; c < s.n; ++c) {
        out[size_t(r) * s.n + c] = ReferenceOutput(sums[size_t(r) * s.n + c], offsets[r], multipliers[r], 21);
      }
    }
    return out;
  }

  // Calls ThreadedGemm without the global mutex, so a context must not be used by two calls at
  // once. The views and the pipeline are built from pointers into this object and local vectors,
  // which outlive the call.
  std::vector<uint8_t> Run(ExecutionContext* context) const {
    const auto sa = Store(a, s.m, s.k, true, 1);
    const auto sb = Store(b, s.k, s.n, false, 2);
    std::vector<uint8_t> c(size_t(s.m) * s.n, 0xCC);
    const MatrixView<const uint8_t, RowMajor> lhs{sa.bytes.data(), s.m, s.k, sa.stride};
    const MatrixView<const uint8_t, ColMajor> rhs{sb.bytes.data(), s.k, s.n, sb.stride};
    const MatrixView<uint8_t, ColMajor> result{c.data(), s.m, s.n, s.m};
    const VectorMap<int32_t, PerRow> lhs_offset{a_offsets.data(), s.m};
    const VectorDup<int32_t, PerColumn> rhs_offset{b_offset, s.n};
    const OutputPipeline<OutputStageQuantizeDownInt32ToUint8ScalePC<PerRow>> pipeline{
        {{offsets.data(), s.m}, {multipliers.data(), s.m}, 21}, {}};
    // The same choice by column count as in GemmWithOutputStages, but a one-row product is not
    // transposed here: 1 x 64 x 100 goes through the 12x8 kernel with a single row.
    if (s.n == 1) {
      DefaultKernel<Family12x1, DefaultL8R8BitDepthParams> kernel;
      ThreadedGemm<KernelFormat12x1, uint8_t, uint8_t, DefaultL8R8BitDepthParams>(
          context, kernel, lhs, rhs, result, lhs_offset, rhs_offset, pipeline);
    } else {
      DefaultKernel<Family12x8, DefaultL8R8BitDepthParams> kernel;
      ThreadedGemm<KernelFormat12x8, uint8_t, uint8_t, DefaultL8R8BitDepthParams>(
          context, kernel, lhs, rhs, result, lhs_offset, rhs_offset, pipeline);
    }
    std::vector<uint8_t> logical(c.size());
    for (int32_t r = 0; r < s.m; ++r) {
      // The result is column-major with no padding, so element (r, col) sits at r + col x m.
      for (int32_t col = 0; col < s.n; ++col) logical[size_t(r) * s.n + col] = c[r + size_t(col) * s.m];
    }
    return logical;
  }
};

PerRowProduct MakePerRow(const Shape& s, uint32_t seed) {
  PerRowProduct p;
  p.s = s;
  p.a = RandomBytes(size_t(s.m) * s.k, seed);
  p.b = RandomBytes(size_t(s.k) * s.n, seed + 1);
  std::mt19937 rng(seed + 2);
  auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  p.b_offset = -range(100, 150);
  // A different offset for each row shows up any row paired with its neighbour's offset.
  for (int32_t r = 0; r < s.m; ++r) p.a_offsets.push_back(-range(0, 255));
  const auto sums = ExactSums(p.a, p.b, s.m, s.n, s.k, p.a_offsets, p.b_offset);
  for (int32_t r = 0; r < s.m; ++r) {
    // Every row its own zero point and scale over the spread of all sums;
    // every seventh row far too wide, so that it saturates.
    double mean = 0, square = 0;
    for (int64_t v : sums) mean += double(v) / sums.size();
    for (int64_t v : sums) square += (v - mean) * (v - mean) / sums.size();
    // Dividing by a spread 50 times smaller makes the multiplier 50 times larger in rows 3, 10, 17
    // and so on, which pushes nearly all their values to 0 or 255.
    const double spread = std::max(std::sqrt(square), 1.0) * (r % 7 == 3 ? 0.02 : 1.0);
    const int32_t multiplier =
        std::max<int32_t>(1, static_cast<int32_t>(std::lround(range(60, 120) * double(1 << 21) / spread)));
    p.multipliers.push_back(multiplier);
    p.offsets.push_back(static_cast<int32_t>(std::lround(128.0 * (1 << 21) / multiplier - mean)));
  }
  return p;
}

TEST(GemmTest, PerRowPathMatchesTheNaiveProduct) {
  const std::vector<Shape> shapes = {{1, 1, 1},    {13, 1, 1257}, {300, 9, 2000}, {100, 50, 300},
                                     {61, 1, 900}, {49, 24, 817}, {200, 1, 3000}};
  // One context serves every shape, so workers and scratch storage left by one product are reused
  // by the next, larger or smaller.
  ExecutionContext context;
  for (const Shape& s : shapes) {
    const PerRowProduct p = MakePerRow(s, s.m * 3 + s.k);
    const auto expected = p.Expected();
    const auto inside = std::count_if(expected.begin(), expected.end(),
                                      [](uint8_t v) { return v != 0 && v != 255; });
    if (expected.size() >= 16) {
      EXPECT_GE(inside * 2, int64_t(expected.size()));
    }
    for (int32_t threads = 1; threads <= 4; ++threads) {
      context.max_threads = threads;
      EXPECT_EQ(p.Run(&context), expected) << s.m << "x" << s.n << "x" << s.k << " on " << threads;
    }
  }
}

TEST(GemmTest, ColumnBlocksWiderThanATasksOwnAreReadAtTheirOffsets) {
  // 580 columns of depth 1000: column blocks of 296 and 284; each task
  // steps through its block in 152 and 144 columns.
  const PerRowProduct p = MakePerRow({100, 580, 1000}, 99);
  ExecutionContext context;
  context.max_threads = 1;
  const auto single = p.Run(&context);
  // Checking the single-threaded bytes against the reference first lets the threaded runs below be
  // compared with them alone.
  EXPECT_EQ(single, p.Expected());
  context.max_threads = 4;
  // Makes sure the product really is split four ways: (100 + 15) / 16 allows 7 threads by rows and
  // 58,000,000 >> 16 allows 885 by work, so the limit of 4 decides.
  EXPECT_EQ(ChooseThreadCount(4, 100, 580, 1000), 4);
  EXPECT_EQ(p.Run(&context), single);
  context.max_threads = 3;
  EXPECT_EQ(p.Run(&context), single);
}

// Installs a thread starter for the scope of a test.
class StarterOverride {
 public:
  // thread_starter returns a reference to one process-wide function pointer, so the assignment
  // affects every pool until the destructor puts the saved starter back.
  explicit StarterOverride(WorkerPool::ThreadStarter starter) : saved_(WorkerPool::thread_starter()) {
    WorkerPool::thread_starter() = starter;
  }
  ~StarterOverride() { WorkerPool::thread_starter() = saved_; }

 private:
  WorkerPool::ThreadStarter saved_;
};

std::atomic<int> start_calls{0};

int FailAllButOne(pthread_t* thread, void* (*entry)(void*), void* arg) {
  // fetch_add returns the value before the addition, so only the first call after a reset to 0
  // starts a thread.
  if (start_calls.fetch_add(1) >= 1) return EAGAIN;
  return pthread_create(thread, nullptr, entry, arg);
}

TEST(GemmTest, SharesOfWorkersThatCannotStartRunOnTheCaller) {
  const PerRowProduct p = MakePerRow({150, 40, 300}, 5);
  start_calls = 0;
  const StarterOverride failing(FailAllButOne);
  {
    ExecutionContext context;
    // Four threads mean the caller and three workers. The first start succeeds and the second
    // fails, so EnsureWorkers counts down the two missing workers itself and returns 1; the bytes
    // must still be complete.
    context.max_threads = 4;
    EXPECT_EQ(p.Run(&context), p.Expected());
    EXPECT_EQ(context.pool.workers.size(), 1u);
  }
}

// Every path against the portable one, bit for bit, each forced in turn:
// the shapes above in every layout, one thread (the vector unpack of a
// column-major result) and three (the row-by-row unpack of the tasks),
// and the runtime's per-row product. Paths the machine cannot run skip.
class KernelPathGemmTest : public testing::TestWithParam<KernelPath> {};

TEST_P(KernelPathGemmTest, GivesThePortablePathsBytes) {
  const KernelPath path = GetParam();
  // Forcing a path the processor lacks could execute unsupported instructions, so the check comes
  // before any product.
  if (!KernelPathRuns(path)) {
    if (path == KernelPath::Avx512Vnni) GTEST_SKIP() << pexmul_test::kNoAvx512Vnni;
    GTEST_SKIP() << "this machine cannot run the " << KernelPathTable(path).name << " path";
  }
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(testing::Message() << s.m << "x" << s.n << "x" << s.k);
    const auto a = RandomBytes(size_t(s.m) * s.k, s.m * 13 + s.k);
    const auto b = RandomBytes(size_t(s.k) * s.n, s.n * 29 + s.k);
    const Quantization q = QuantizationFor(a, b, s, s.m + 2 * s.n + s.k);
    const auto expected = Expected(a, b, s, q);
    for (int32_t threads : {1, 3}) {
      SetMaxThreads(threads);
      for (int layout = 0; layout < 8; ++layout) {
        SCOPED_TRACE(testing::Message() << "threads " << threads << " layout " << layout);
        std::vector<uint8_t> portable;
        {
          // The inner braces end the portable override before the next one is created, so the two
          // are not in force together.
          ScopedKernelPathForTesting force(KernelPath::Portable);
          portable = RunPublic(a, b, s, q, layout);
        }
        // The portable result is checked first, so a failure further down points at the forced
        // path and not at the baseline.
        ASSERT_EQ(portable, expected);
        ScopedKernelPathForTesting force(path);
        ASSERT_EQ(RunPublic(a, b, s, q, layout), portable);
        // Confirms that the forced path is the one selected; otherwise the comparison could pass
        // by running the portable code twice.
        ASSERT_STREQ(SelectedKernelPath(), KernelPathTable(path).name);
      }
    }
  }
  SetMaxThreads(0);
  ExecutionContext context;
  for (const Shape& s : std::vector<Shape>{{13, 1, 1257}, {300, 9, 2000}, {49, 24, 817}, {1, 64, 100}}) {
    const PerRowProduct p = MakePerRow(s, s.m + s.k);
    for (int32_t threads : {1, 3}) {
      context.max_threads = threads;
      std::vector<uint8_t> portable;
      {
        ScopedKernelPathForTesting force(KernelPath::Portable);
        portable = p.Run(&context);
      }
      ScopedKernelPathForTesting force(path);
      EXPECT_EQ(p.Run(&context), portable) << s.m << "x" << s.n << "x" << s.k << " on " << threads;
    }
  }
}

// Portable is left out because it is the baseline inside each test.
INSTANTIATE_TEST_SUITE_P(EveryPath, KernelPathGemmTest,
                         testing::Values(KernelPath::Avx512Vnni, KernelPath::AvxVnni, KernelPath::Avx2,
                                         KernelPath::Neon),
                         [](const testing::TestParamInfo<KernelPath>& info) {
                           // The table's name becomes the test's suffix, so it must be unique and
                           // made of characters GoogleTest accepts in test names.
                           return std::string(KernelPathTable(info.param).name);
                         });

}  // namespace
}  // namespace pexmul
