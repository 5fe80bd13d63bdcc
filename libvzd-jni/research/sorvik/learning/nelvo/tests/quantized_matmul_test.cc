// The kernels of matmul modes 4 to 7 against naive models: the parameters,
// what reaches the 8-bit library, the 8-bit products bit for bit over shapes
// around the library's block edges and thread limits, the float forms, and
// the distance of every mode from the float product.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/matmul.h"
#include "research/sorvik/learning/nelvo/quantization.h"
#include "research/sorvik/learning/nelvo/quantized_matmul.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/testing/quantized_model.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::ModelDequantize;
using testing::ModelGemmParameters;
using testing::ModelParameters;

// Runs the matmul modes 4 to 7 and compares them with plain reference loops, mostly bit for bit.
// The mode, the thread count and the table of library calls are process-wide settings: a test sets
// them, calls MatMul, and the fixture puts them back so that nothing leaks into the next test.
// Some tests swap the 8-bit library for recording functions to see the arguments it would get;
// others run the real product on random codes or floats. The recorder's own globals are not reset
// by the fixture, so tests that use them clear the call list first.
class QuantizedMatMulTest : public ::testing::Test {
 protected:
  void SetUp() override { num_threads_override = 1; }
  void TearDown() override {
    matmul_mode = 0;
    num_threads_override = 0;
    SetEightBitGemmCalls(nullptr);
  }
};

// C is m x n and equals A times B transposed. A is stored as m rows of k and B as n rows of k, so
// element (i, j) of C is the dot product of row i of A and row j of B.
struct Shape {
  int32_t m, n, k;
};

std::vector<uint8_t> RandomCodes(size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  // Drawn as int because the standard does not allow uint8_t as the type of
  // uniform_int_distribution.
  std::uniform_int_distribution<int> dist(0, 255);
  std::vector<uint8_t> v(count);
  for (uint8_t& x : v) x = static_cast<uint8_t>(dist(rng));
  return v;
}

std::vector<float> RandomFloats(size_t count, float lo, float hi, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(lo, hi);
  std::vector<float> v(count);
  for (float& x : v) x = dist(rng);
  return v;
}

// The record only points at the caller's buffers, which must outlive the MatMul call. Tests leave
// either data or codes null to choose between the float and the 8-bit form. has_range is set even
// for the 0, 0 ranges given to modes 4 and 5, which measure their own.
MatMulOperand Record(int32_t rows, int32_t cols, float* data, uint8_t* codes, float min, float max) {
  MatMulOperand r;
  r.rows = rows;
  r.cols = cols;
  r.data = data;
  r.data_u8 = codes;
  r.has_range = true;
  r.min = min;
  r.max = max;
  return r;
}

// The real value range of A x B^T for codes over the given ranges (of one
// column of C, or all of it for column -1), in double: a result range that
// the codes fill without much saturation.
void ProductRange(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const Shape& s,
                  float a_min, float a_max, float b_min, float b_max, int32_t column, float* lo,
                  float* hi) {
  // The extremes start at infinities, so the first sum replaces both. An empty shape would leave
  // them infinite; the callers pass shapes with every dimension at least 1.
  double low = INFINITY, high = -INFINITY;
  // In the integer form's own terms: (code + offset) steps of each range.
  const double a_step = (a_max - a_min) / 255.0, b_step = (b_max - b_min) / 255.0;
  const int32_t a_offset = testing::ModelOperandOffset(a_min, a_max);
  const int32_t b_offset = testing::ModelOperandOffset(b_min, b_max);
  for (int32_t i = 0; i < s.m; ++i) {
    for (int32_t j = 0; j < s.n; ++j) {
      // Column j of C depends on row j of B alone, so for a per-row range the other rows can be
      // skipped.
      if (column >= 0 && j != column) continue;
      double sum = 0;
      for (int32_t l = 0; l < s.k; ++l) {
        sum += a_step * (a[size_t(i) * s.k + l] + a_offset) * b_step * (b[size_t(j) * s.k + l] + b_offset);
      }
      low = std::min(low, sum);
      high = std::max(high, sum);
    }
  }
  *lo = static_cast<float>(low);
  *hi = static_cast<float>(high + 1e-3);
}

// Codes strictly inside 0..255 for at least half the elements: the rounding
// shows rather than the clamp.
void ExpectMostlyInside(const std::vector<uint8_t>& codes) {
  // Tiny products are exempt: the single code of a 1 x 1 result sits at the end of its own range,
  // so it is expected to be 0 or 255.
  if (codes.size() < 16) return;
  const auto inside =
      std::count_if(codes.begin(), codes.end(), [](uint8_t v) { return v != 0 && v != 255; });
  // This checks the test data, not the kernel. If most expected codes were clamped, a wrong offset
  // or rounding could still match them.
  EXPECT_GE(inside * 2, static_cast<int64_t>(codes.size()));
}

TEST(QuantizedGemmParametersTest, RangesGiveTheirIntegers) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    float a_min, a_max, b_min, b_max, c_min, c_max;
    QuantizedGemmParameters want;
  };
  // The second row by hand: the steps of A and B are 2/255 and 6/255, so one unit of code product
  // is worth 12/65025. The result offset is 3 / (12/65025) = 16256.25, kept as 16256. The
  // multiplier is that unit over C's step of 6/255, or 2/255, times 2^21, which is 16448.25 and is
  // kept as 16448. The fifth row has -2 * 65025 = -130050 as its offset, while C's width of 0
  // drives the multiplier to its bound.
  const Case cases[] = {
      {0, 1, 0, 1, 0, 1, {0, 0, 0, 8224, 21}},
      {-1, 1, 0, 6, -3, 3, {-127, 0, 16256, 16448, 21}},
      // Mends: widths of 0 give finite integers and codes that saturate or
      // are 0; a multiplier beyond int32 is held at its bound.
      {0.5f, 0.5f, 0, 1, 0, 1, {kMax, 0, 0, 0, 21}},
      {0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 21}},
      {0, 1, 0, 1, 2, 2, {0, 0, -130050, kMax, 21}},
      {0, 1, 0, 1, 0, 1e-6f, {0, 0, 0, kMax, 21}},
      {-1, -1, 0, 1, -1, 1, {std::numeric_limits<int32_t>::min(), 0, kMax, 0, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a_min << " " << c.a_max << " " << c.b_min << " "
                                      << c.b_max << " " << c.c_min << " " << c.c_max);
    const QuantizedGemmParameters p =
        ComputeQuantizedGemmParameters(c.a_min, c.a_max, c.b_min, c.b_max, c.c_min, c.c_max);
    EXPECT_EQ(p.a_offset, c.want.a_offset);
    EXPECT_EQ(p.b_offset, c.want.b_offset);
    EXPECT_EQ(p.result_offset, c.want.result_offset);
    EXPECT_EQ(p.result_multiplier, c.want.result_multiplier);
    EXPECT_EQ(p.result_shift, 21);
  }
  // Equal to 1/65025, the square of a 1/255 step.
  EXPECT_EQ(ProductScale(1, 1), 1.5378702e-5f);
}

TEST(QuantizedGemmParametersTest, OperandOffsetIsTheOffsetQuantisationSubtracts) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> low(-40.0f, -0.001f), high(0.001f, 40.0f);
  for (int i = 0; i < 2000; ++i) {
    const float lo = low(rng), hi = high(rng);
    // Zero lies in the range, so its code is 0 less the offset.
    const float zero = 0.0f;
    uint8_t code = 0;
    QuantizeToUint8(&code, &zero, 1, lo, hi, 256);
    // The quantiser and the integer product have to agree on the offset. If they differed by one,
    // every code would stand for a value one step off in the sums, although each part looked right
    // alone.
    ASSERT_EQ(OperandOffset(lo, hi), -int32_t{code}) << lo << " " << hi;
    ASSERT_EQ(OperandOffset(lo, hi), testing::ModelOperandOffset(lo, hi));
  }
  std::uniform_real_distribution<float> any(-1e4f, 1e4f);
  for (int i = 0; i < 2000; ++i) {
    float lo = any(rng), hi = any(rng);
    // The draws come in no order, and a range needs its lower end first. These ranges need not
    // contain 0, so the offset is compared with the rounded scaled minimum instead of with the
    // code of zero.
    if (lo > hi) std::swap(lo, hi);
    const float scale = testing::ModelScale(lo, hi);
    ASSERT_EQ(OperandOffset(lo, hi), testing::ModelRound(scale * lo)) << lo << " " << hi;
  }
}

// What the kernels pass to the library; the product writes `fill` into C.
struct LibraryCall {
  // The fields follow the library's parameter order, so a, m and lda here describe its left
  // operand, which is the caller's B. max_threads is not an argument of the product: it is the
  // limit last set before it.
  bool ta, tb, tc;
  int32_t m, n, k;
  const uint8_t* a;
  int32_t a_offset, lda;
  const uint8_t* b;
  int32_t b_offset, ldb;
  uint8_t* c;
  int32_t c_offset, c_multiplier, c_shift, ldc, bit_depth;
  int32_t max_threads;
};
// Globals because the call table holds plain function pointers, which cannot carry any state of a
// test.
std::vector<LibraryCall> library_calls;
int32_t last_max_threads = 0;
uint8_t fill = 0;

void RecordMaxThreads(int32_t max_threads) { last_max_threads = max_threads; }
void RecordGemm(bool ta, bool tb, bool tc, int32_t m, int32_t n, int32_t k, const uint8_t* a,
                int32_t a_offset, int32_t lda, const uint8_t* b, int32_t b_offset, int32_t ldb,
                uint8_t* c, int32_t c_offset, int32_t c_multiplier, int32_t c_shift, int32_t ldc,
                int32_t bit_depth) {
  library_calls.push_back({ta, tb, tc, m, n, k, a, a_offset, lda, b, b_offset, ldb, c, c_offset,
                           c_multiplier, c_shift, ldc, bit_depth, last_max_threads});
  // Writes m * n bytes as one block, which fits only while C has no padding, that is while ldc
  // equals m as the library sees it.
  std::memset(c, fill, size_t(m) * n);
}
const EightBitGemmCalls kRecordingCalls = {&RecordMaxThreads, &RecordGemm};

// The row-major buffers are handed over as column-major ones: B's n rows of k read as a k x n
// matrix, A's as k x m, and C's as n x m. The library then has to form B transposed times A, which
// is C transposed and fills the same memory. With m = 3, n = 5, k = 4 it gets 5, 3 and 4, strides
// of 4 for both operands and 5 for the result.
TEST_F(QuantizedMatMulTest, TheLibraryGetsBAndAExchangedAndTheBitDepthOfTheMode) {
  SetEightBitGemmCalls(&kRecordingCalls);
  library_calls.clear();
  const Shape s{3, 5, 4};
  std::vector<float> af = RandomFloats(12, -1, 1, 1), bf = RandomFloats(20, 0, 2, 2), cf(15);
  std::vector<uint8_t> au(12), bu(20), cu(15);
  MatMulOperand a = Record(s.m, s.k, af.data(), nullptr, -1, 1);
  MatMulOperand b = Record(s.n, s.k, bf.data(), nullptr, 0, 2);
  MatMulOperand c = Record(s.m, s.n, cf.data(), nullptr, -4, 4);
  struct Step {
    int mode;
    bool codes;
    int32_t threads;
    int32_t bit_depth;
  };
  // Each step makes exactly one library call, so library_calls[i] belongs to steps[i]. Mode 7
  // differs from 6 in the bit depth alone, and a negative thread count must arrive unchanged.
  const Step steps[] = {{5, false, 3, 0}, {6, false, -2, 0}, {7, false, 1, 1},
                        {6, true, 4, 0},  {7, true, -2, 1}};
  for (const Step& step : steps) {
    matmul_mode = step.mode;
    num_threads_override = step.threads;
    // With null codes the kernel has to quantise the floats itself. With codes present it must use
    // them, although the float pointers stay set; the pointer checks on call 3 below confirm this
    // for mode 6.
    a.data_u8 = step.codes ? au.data() : nullptr;
    b.data_u8 = step.codes ? bu.data() : nullptr;
    c.data_u8 = step.codes ? cu.data() : nullptr;
    MatMul(a, b, c);
  }
  ASSERT_EQ(library_calls.size(), 5u);
  for (size_t i = 0; i < library_calls.size(); ++i) {
    SCOPED_TRACE(i);
    const LibraryCall& call = library_calls[i];
    EXPECT_TRUE(call.ta);
    EXPECT_FALSE(call.tb);
    EXPECT_FALSE(call.tc);
    EXPECT_EQ(call.m, s.n);
    EXPECT_EQ(call.n, s.m);
    EXPECT_EQ(call.k, s.k);
    EXPECT_EQ(call.lda, s.k);
    EXPECT_EQ(call.ldb, s.k);
    EXPECT_EQ(call.ldc, s.n);
    EXPECT_EQ(call.c_shift, 21);
    EXPECT_EQ(call.bit_depth, steps[i].bit_depth);
    EXPECT_EQ(call.max_threads, steps[i].threads);
  }
  // The 8-bit data themselves: B first.
  EXPECT_EQ(library_calls[3].a, bu.data());
  EXPECT_EQ(library_calls[3].b, au.data());
  EXPECT_EQ(library_calls[3].c, cu.data());
  const ModelParameters p = ModelGemmParameters(-1, 1, 0, 2, -4, 4);
  // The offsets change places together with the operands. Exchanging the pointers but not these
  // would still give plausible shapes and wrong products.
  EXPECT_EQ(library_calls[3].a_offset, p.b_offset);
  EXPECT_EQ(library_calls[3].b_offset, p.a_offset);
  EXPECT_EQ(library_calls[3].c_offset, p.result_offset);
  EXPECT_EQ(library_calls[3].c_multiplier, p.result_multiplier);
}

TEST_F(QuantizedMatMulTest, DynamicRangesAreMeasuredAndCComesFromTheCodes) {
  SetEightBitGemmCalls(&kRecordingCalls);
  library_calls.clear();
  // Any code that the library stub writes must show up in every element of cf, which proves that C
  // is built from codes and not from the float product used for measuring.
  fill = 77;
  const Shape s{4, 6, 5};
  std::vector<float> af = RandomFloats(20, -1.5f, 2.5f, 3), bf = RandomFloats(30, -3, -0.5f, 4);
  // Element 7 lies in row 1 of A (7 / 5), so all six sums of that row are NaN and the loop below
  // leaves them out of C's range as well.
  af[7] = std::nanf("");  // ignored by the measurement
  std::vector<float> cf(24, 123.0f);
  matmul_mode = 5;
  MatMul(Record(s.m, s.k, af.data(), nullptr, 0, 0), Record(s.n, s.k, bf.data(), nullptr, 0, 0),
         Record(s.m, s.n, cf.data(), nullptr, 0, 0));
  // The fixture does not reset this, so the test does.
  fill = 0;

  // The maxima start at FLT_MIN, the smallest positive normal float, and not at a negative value.
  // The model has to copy this, because it decides the range of data that is negative throughout.
  float a_min = FLT_MAX, a_max = FLT_MIN, b_min = FLT_MAX, b_max = FLT_MIN;
  for (float x : af) {
    if (std::isnan(x)) continue;
    a_min = std::min(a_min, x), a_max = std::max(a_max, x);
  }
  for (float x : bf) b_min = std::min(b_min, x);  // all negative: the maximum stays FLT_MIN
  float c_min = FLT_MAX, c_max = FLT_MIN;
  for (int32_t i = 0; i < s.m; ++i) {
    for (int32_t j = 0; j < s.n; ++j) {
      float sum = 0;
      // Summed with fused steps in increasing l, starting at 0. The dequantised C is compared
      // exactly and depends on c_min and c_max, so another order or a separate rounding could
      // break the match.
      for (int32_t l = 0; l < s.k; ++l) sum = std::fma(af[i * s.k + l], bf[j * s.k + l], sum);
      if (std::isnan(sum)) continue;
      c_min = std::min(c_min, sum), c_max = std::max(c_max, sum);
    }
  }
  ASSERT_EQ(library_calls.size(), 1u);
  const ModelParameters p = ModelGemmParameters(a_min, a_max, b_min, b_max, c_min, c_max);
  EXPECT_EQ(library_calls[0].b_offset, p.a_offset);
  EXPECT_EQ(library_calls[0].a_offset, p.b_offset);
  EXPECT_EQ(library_calls[0].c_offset, p.result_offset);
  EXPECT_EQ(library_calls[0].c_multiplier, p.result_multiplier);
  EXPECT_EQ(library_calls[0].bit_depth, 0);
  EXPECT_EQ(b_max, 1.1754944e-38f);
  // Every element of C is the code the library wrote, dequantised.
  EXPECT_EQ(cf, std::vector<float>(24, ModelDequantize(77, c_min, c_max)));
}

// Entries are {m, n, k}. Two tests walk the list, and a shape costs eight products in the first
// (four thread counts, whole and per-row ranges) and two in the second.
const Shape kShapes[] = {{1, 1, 1},      {1, 17, 1257},  {11, 13, 16},  {12, 12, 17},
                         {13, 11, 100},  {16, 17, 1257}, {17, 16, 13},  {100, 100, 100},
                         {100, 1, 300},  {1, 100, 1000}, {13, 100, 1000}, {2, 12, 11}};

TEST_F(QuantizedMatMulTest, EightBitProductsEqualTheNaiveModelBitForBit) {
  std::mt19937 rng(9);
  // Negating one draw and keeping the next puts 0 strictly inside each operand range.
  std::uniform_real_distribution<float> ends(0.05f, 3.0f);
  matmul_mode = 6;
  for (const Shape& s : kShapes) {
    const std::vector<uint8_t> a = RandomCodes(size_t(s.m) * s.k, s.m * 7 + s.k);
    std::vector<uint8_t> b = RandomCodes(size_t(s.n) * s.k, s.n * 11 + s.k);
    const float a_min = -ends(rng), a_max = ends(rng), b_min = -ends(rng), b_max = ends(rng);
    float c_min, c_max;
    ProductRange(a, b, s, a_min, a_max, b_min, b_max, -1, &c_min, &c_max);
    // Computed once, outside the thread loop, so every thread count must give the same bytes.
    const std::vector<uint8_t> want = testing::ModelGemmUint8(
        a, b, s.m, s.n, s.k, ModelGemmParameters(a_min, a_max, b_min, b_max, c_min, c_max));
    ExpectMostlyInside(want);

    // Per row: each row of B and column of C its own range.
    std::vector<float> br_min, br_max, cr_min, cr_max;
    for (int32_t j = 0; j < s.n; ++j) {
      br_min.push_back(-ends(rng));
      br_max.push_back(ends(rng));
    }
    // Each column's range follows from its row of B, widened by a share of
    // the whole range (a column of one element has a width of 0).
    const float margin = 0.05f * (c_max - c_min);
    for (int32_t j = 0; j < s.n; ++j) {
      float lo, hi;
      ProductRange(a, b, s, a_min, a_max, br_min[j], br_max[j], j, &lo, &hi);
      cr_min.push_back(lo - margin);
      cr_max.push_back(hi + margin);
    }
    const std::vector<uint8_t> want_per_row =
        testing::ModelGemmPerRow(a, b, s.m, s.n, s.k, a_min, a_max, br_min, br_max, cr_min, cr_max);
    ExpectMostlyInside(want_per_row);

    for (int32_t threads = 1; threads <= 4; ++threads) {
      SCOPED_TRACE(::testing::Message() << s.m << "x" << s.n << "x" << s.k << " threads "
                                        << threads);
      num_threads_override = threads;
      std::vector<uint8_t> c(size_t(s.m) * s.n, 0xCC);
      // The cast is needed because the record takes a mutable pointer even for an operand that is
      // only read.
      MatMulOperand ra = Record(s.m, s.k, nullptr, const_cast<uint8_t*>(a.data()), a_min, a_max);
      MatMulOperand rb = Record(s.n, s.k, nullptr, b.data(), b_min, b_max);
      MatMulOperand rc = Record(s.m, s.n, nullptr, c.data(), c_min, c_max);
      MatMul(ra, rb, rc);
      ASSERT_EQ(c, want);

      // Filling the row lists is what selects the per-row product; the whole-matrix ranges stay in
      // the records. B and C both need n entries, one for each row of B and its column of C.
      rb.row_min = br_min, rb.row_max = br_max;
      rc.row_min = cr_min, rc.row_max = cr_max;
      // Refilled so that bytes left by the first product cannot stand in for the second.
      std::fill(c.begin(), c.end(), 0xCC);
      MatMul(ra, rb, rc);
      ASSERT_EQ(c, want_per_row);
    }
  }
}

TEST_F(QuantizedMatMulTest, PerRowWithoutDepthLeavesC) {
  uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  const std::vector<float> lo = {0, 0}, hi = {1, 1};
  // Each shape has one dimension of 0. The first is the telling one: C still has four elements and
  // their empty sums would be 0, yet the kernel must not write them.
  for (const Shape& s : {Shape{2, 2, 0}, Shape{0, 2, 2}, Shape{2, 0, 2}}) {
    std::vector<uint8_t> c(4, 0xCC);
    QuantizedGemmPerRow(false, true, true, s.m, s.n, s.k, 1, a, s.k, b, s.k, 0, c.data(), s.n, 0,
                        1, lo, hi, lo, hi, 6);
    EXPECT_EQ(c, std::vector<uint8_t>(4, 0xCC)) << s.m << "x" << s.n << "x" << s.k;
  }
}

TEST(QuantizedMatMulDeathTest, MissingRowRangesAndOversizedOperandsAreFatal) {
  uint8_t a[4] = {}, b[4] = {}, c[4] = {};
  const std::vector<float> two = {0, 0}, one = {1};
  // Three of the lists have the two entries that n = 2 calls for and the last has one, which is
  // enough to stop the call.
  EXPECT_DEATH(QuantizedGemmPerRow(false, true, true, 2, 2, 2, 1, a, 2, b, 2, 0, c, 2, 0, 1, two,
                                   two, two, one, 6),
               "Per-row ranges for 2 rows of B.");
  float f[1] = {};
  // 65536 * 65536 is 2^32, which a 32-bit count would wrap to 0. The buffers hold a single float,
  // so the size check has to come before any element is read.
  EXPECT_DEATH(QuantizedGemmFromFloat(false, true, true, 65536, 1, 65536, 1, f, 65536, f, 65536,
                                      0, f, 1, 0, 1, 0, 1, 0, 1, 6),
               "An 8-bit operand of 65536 x 65536 elements.");
}

TEST_F(QuantizedMatMulTest, FromFloatIsQuantiseIntegerProductDequantise) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> ends(0.2f, 2.0f);
  for (int mode : {6, 7}) {
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " " << s.m << "x" << s.n << "x" << s.k);
      const float a_min = -ends(rng), a_max = ends(rng), b_min = -ends(rng), b_max = ends(rng);
      // Values a little beyond the ranges, which the quantiser clamps.
      std::vector<float> a = RandomFloats(size_t(s.m) * s.k, a_min * 1.1f, a_max * 1.1f, s.m + s.k);
      std::vector<float> b = RandomFloats(size_t(s.n) * s.k, b_min * 1.1f, b_max * 1.1f, s.n + s.k);
      float c_min, c_max;
      // The range is taken from the quantised operands, clamping included, since those codes are
      // what the integer product sees.
      ProductRange(testing::ModelQuantizeAll(a, a_min, a_max),
                   testing::ModelQuantizeAll(b, b_min, b_max), s, a_min, a_max, b_min, b_max, -1,
                   &c_min, &c_max);
      // The same model serves both modes, so mode 7 must be as exact as mode 6 despite its
      // different bit depth.
      const std::vector<float> want =
          testing::ModelGemmFromFloat(a, b, s.m, s.n, s.k, a_min, a_max, b_min, b_max, c_min, c_max);
      std::vector<float> c(size_t(s.m) * s.n, -9.0f);
      matmul_mode = mode;
      // Varies the thread count with the shape: k = 16 runs with one thread, 17 with two and 11
      // with four.
      num_threads_override = 1 + s.k % 4;
      MatMul(Record(s.m, s.k, a.data(), nullptr, a_min, a_max),
             Record(s.n, s.k, b.data(), nullptr, b_min, b_max),
             Record(s.m, s.n, c.data(), nullptr, c_min, c_max));
      // A byte comparison, stricter than ==, since it also tells 0 from -0.
      ASSERT_EQ(0, std::memcmp(c.data(), want.data(), want.size() * sizeof(float)));
    }
  }
}

// Mode 4 step by step: each matrix rounded to the 256-level grid of its
// measured range, the product fused from 0 in increasing l.
std::vector<float> ModelGrid(const std::vector<float>& x) {
  float lo = FLT_MAX, hi = FLT_MIN;
  for (float v : x) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  // 1.0039216 is 256/255, so the scale comes to about 255 / width, written in this form to
  // reproduce the float rounding. Over [-1, 1] it is about 127.5: 0.5 lies 191.25 steps above the
  // minimum, rounds to 191 and comes back as about 0.498.
  const float scale = 256.0f / ((hi - lo) * 1.0039216f);
  const float step = 1.0f / scale;
  std::vector<float> out;
  for (float v : x) {
    // A range of width 0 keeps the values (clamped): no infinite scale.
    float r = std::isfinite(scale) ? std::fma(std::round((v - lo) * scale), step, lo) : v;
    // Rounding can carry the top grid point slightly past hi, so the result is held within the
    // measured range.
    r = r < lo ? lo : r > hi ? hi : r;
    out.push_back(r);
  }
  return out;
}

std::vector<float> ModelFakeQuantized(const std::vector<float>& a, const std::vector<float>& b,
                                      const Shape& s) {
  const std::vector<float> ga = ModelGrid(a), gb = ModelGrid(b);
  std::vector<float> c(size_t(s.m) * s.n);
  for (int32_t i = 0; i < s.m; ++i) {
    for (int32_t j = 0; j < s.n; ++j) {
      float sum = 0;
      for (int32_t l = 0; l < s.k; ++l) sum = std::fma(ga[size_t(i) * s.k + l], gb[size_t(j) * s.k + l], sum);
      c[size_t(i) * s.n + j] = sum;
    }
  }
  // The product gets a grid of its own, measured from sums of operands that were already rounded,
  // so three roundings take part in the final values.
  return ModelGrid(c);
}

TEST_F(QuantizedMatMulTest, FakeQuantisedModeFollowsItsSteps) {
  struct Case {
    Shape s;
    float a_lo, a_hi, b_lo, b_hi;
  };
  const Case cases[] = {
      {{3, 4, 5}, -1, 1, -2, 3},
      {{17, 13, 100}, 0.5f, 4, -1, 1},
      {{5, 7, 9}, -3, -0.25f, -2, -1},  // all negative: grids end at FLT_MIN
      {{1, 30, 64}, -1, 1, 2, 2},        // B of width 0 keeps its values
  };
  matmul_mode = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.s.m << "x" << c.s.n << "x" << c.s.k);
    const std::vector<float> a = RandomFloats(size_t(c.s.m) * c.s.k, c.a_lo, c.a_hi, c.s.m);
    const std::vector<float> b = RandomFloats(size_t(c.s.n) * c.s.k, c.b_lo, c.b_hi, c.s.n);
    std::vector<float> got(size_t(c.s.m) * c.s.n, -9.0f);
    // The 0, 0 ranges are placeholders here, as mode 4 measures all three matrices itself.
    MatMul(Record(c.s.m, c.s.k, const_cast<float*>(a.data()), nullptr, 0, 0),
           Record(c.s.n, c.s.k, const_cast<float*>(b.data()), nullptr, 0, 0),
           Record(c.s.m, c.s.n, got.data(), nullptr, 0, 0));
    const std::vector<float> want = ModelFakeQuantized(a, b, c.s);
    ASSERT_EQ(0, std::memcmp(got.data(), want.data(), want.size() * sizeof(float)));
    for (float v : got) ASSERT_TRUE(std::isfinite(v));
  }
  // All negative: A's grid runs from -2 up to FLT_MIN, so -1 is not a grid
  // point and comes back as the nearest one; a grid ending at -1 would keep it.
  std::vector<float> a = {-2, -1}, b = {-1, -1};
  // B keeps its -1 because that is the lower end of its own range. The product is one positive
  // value, whose range has width 0, so the last rounding leaves it alone. Any distance from the
  // exact 3 therefore comes from A's -1 moving to a grid point.
  std::vector<float> c(1);
  MatMul(Record(1, 2, a.data(), nullptr, 0, 0), Record(1, 2, b.data(), nullptr, 0, 0),
         Record(1, 1, c.data(), nullptr, 0, 0));
  const std::vector<float> want = ModelFakeQuantized(a, b, {1, 1, 2});
  EXPECT_EQ(c[0], want[0]);
  EXPECT_NE(c[0], 3.0f);
}

// Every mode within the rounding of its operands and result: per element
// k (|B| hA + |A| hB + hA hB) + a result step, h being half a step.
TEST_F(QuantizedMatMulTest, EveryModeStaysWithinTheQuantisationBounds) {
  const Shape s{9, 14, 50};
  const float a_lo = -1.5f, a_hi = 2, b_lo = -0.5f, b_hi = 1;
  const std::vector<float> a = RandomFloats(size_t(s.m) * s.k, a_lo, a_hi, 31);
  const std::vector<float> b = RandomFloats(size_t(s.n) * s.k, b_lo, b_hi, 32);
  std::vector<double> exact(size_t(s.m) * s.n);
  double c_lo = INFINITY, c_hi = -INFINITY;
  for (int32_t i = 0; i < s.m; ++i) {
    for (int32_t j = 0; j < s.n; ++j) {
      double sum = 0;
      for (int32_t l = 0; l < s.k; ++l) sum += double(a[i * s.k + l]) * b[j * s.k + l];
      // Kept in double as the reference, so its own rounding is negligible beside the bounds.
      exact[i * s.n + j] = sum;
      c_lo = std::min(c_lo, sum), c_hi = std::max(c_hi, sum);
    }
  }
  const double ha = (a_hi - a_lo) / 255 / 2, hb = (b_hi - b_lo) / 255 / 2;
  // 1.5 covers |B|, which is at most 1, and 2 covers |A|. With ha about 0.00686 and hb about
  // 0.00294 the 50 terms allow roughly 0.81 in all.
  const double operand_bound = s.k * (1.5 * ha + 2 * hb + ha * hb);
  const double c_step = (c_hi - c_lo) / 255;
  for (int mode : {4, 5, 6, 7}) {
    SCOPED_TRACE(mode);
    matmul_mode = mode;
    // Prefilled far outside any bound, so an element the kernel skips fails.
    std::vector<float> c(size_t(s.m) * s.n, 1e9f);
    std::vector<uint8_t> codes(c.size());
    // C's range is that of the exact product. Where operand errors push a sum past an end in modes
    // 6 and 7, the clamp moves it back towards values the exact result can have.
    MatMulOperand rc = Record(s.m, s.n, c.data(), nullptr, float(c_lo), float(c_hi));
    MatMul(Record(s.m, s.k, const_cast<float*>(a.data()), nullptr, a_lo, a_hi),
           Record(s.n, s.k, const_cast<float*>(b.data()), nullptr, b_lo, b_hi), rc);
    // Modes 4 and 5 measure tighter ranges than the ones given here.
    for (size_t e = 0; e < c.size(); ++e) {
      ASSERT_LE(std::fabs(c[e] - exact[e]), operand_bound + 1.01 * c_step) << e;
    }
  }
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
