// The matrix multiply on the calling thread: each float mode against a
// reference, the modes that compute nothing, and the dispatch of the 8-bit
// modes to their kernels.
#include <cstring>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/matmul.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/tests/fake_quantized_kernels.h"
#include "research/sorvik/learning/nelvo/tests/matmul_reference.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::AlignedFloats;
using testing::FillRandom;
using testing::Operand;
using testing::KernelCall;

// Runs every product in a chosen mode on the calling thread.
class MatMulTest : public ::testing::Test {
 protected:
  // With a count of 1 a product stays on the caller, even {5, 100, 300}, whose 150,000
  // multiply-adds would be split between two workers at a count of 2 or more.
  void SetUp() override { num_threads_override = 1; }
  // Mode and thread count are globals that outlive a test, so both go back to 0 here, or the next
  // test in the process would inherit them.
  void TearDown() override {
    matmul_mode = 0;
    num_threads_override = 0;
  }
};

// A holds m rows of k elements and B holds n rows of k, so C(i, j) is the dot product of A's row i
// and B's row j, stored at c[i * n + j].
struct ProductShape {
  int m, n, k;
};

TEST_F(MatMulTest, EigenModesMatchTheDoubleProduct) {
  const ProductShape shapes[] = {{5, 100, 300}, {1, 1000, 200}, {7, 3, 1}, {16, 16, 64},
                                 {33, 17, 129}};
  for (int mode : {0, 3}) {
    for (const ProductShape& s : shapes) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " " << s.m << "x" << s.n << "x"
                                        << s.k);
      // C starts at -1 so that an element left unwritten, or added to instead of overwritten,
      // falls outside the error bound.
      std::vector<float> a(s.m * s.k), b(s.n * s.k), c(s.m * s.n, -1.0f);
      FillRandom(a.data(), a.size(), 1);
      FillRandom(b.data(), b.size(), 2);
      matmul_mode = mode;
      MatMul(Operand(s.m, s.k, a.data()), Operand(s.n, s.k, b.data()),
             Operand(s.m, s.n, c.data()));
      testing::ExpectNearDoubleProduct(a.data(), b.data(), c.data(), s.m, s.n, s.k);
    }
  }
}

// The summation order depends on where each row of B starts. With k = 7 and offset 1, row 0 has a
// head of 3 and one group of four; row 1 starts at float 8, on a boundary, so it has no head, one
// group of four and 3 trailing steps. With k = 64 every row keeps the alignment of the first.
TEST_F(MatMulTest, PlainModesFollowTheirSummationOrderBitForBit) {
  // Short rows (all head), rows that start on and off a 16-byte boundary,
  // and row lengths that move each row's alignment.
  const ProductShape shapes[] = {{3, 4, 1}, {2, 3, 5}, {4, 5, 6}, {3, 7, 7}, {5, 9, 33},
                                 {2, 6, 64}, {6, 3, 130}};
  for (int mode : {1, 2}) {
    for (const ProductShape& s : shapes) {
      for (int offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << " " << s.m << "x" << s.n << "x"
                                          << s.k << " B offset " << offset);
        // Only B's alignment is controlled, because the model's order does not depend on A's
        // address.
        std::vector<float> a(s.m * s.k), c(s.m * s.n, -1.0f);
        AlignedFloats b(s.n * s.k, offset);
        // The seeds are fixed, so each offset multiplies the same values and only the order of the
        // sums changes.
        FillRandom(a.data(), a.size(), 3);
        FillRandom(b.data(), s.n * s.k, 4);
        matmul_mode = mode;
        MatMul(Operand(s.m, s.k, a.data()), Operand(s.n, s.k, b.data()),
               Operand(s.m, s.n, c.data()));
        const std::vector<float> want =
            testing::PlainModelProduct(a.data(), b.data(), s.m, s.n, s.k, offset);
        ASSERT_EQ(0, std::memcmp(c.data(), want.data(), want.size() * sizeof(float)));
      }
    }
  }
}

TEST_F(MatMulTest, EmptyRowsGiveZerosAndUnknownModesLeaveC) {
  float a[2] = {1, 2}, b[3] = {3, 4, 5};
  for (int mode : {0, 1, 2}) {
    // The 7s show whether C was written: k = 0 must store zeros, the value of an empty sum, while
    // a mode outside 0 to 7 must return without touching C.
    std::vector<float> c(6, 7.0f);
    matmul_mode = mode;
    MatMul(Operand(2, 0, a), Operand(3, 0, b), Operand(2, 3, c.data()));
    EXPECT_EQ(c, std::vector<float>(6, 0.0f)) << "mode " << mode;
  }
  float a2[4] = {1, 2, 3, 4}, b2[4] = {5, 6, 7, 8};
  for (int mode : {8, -1}) {
    std::vector<float> c(4, 7.0f);
    matmul_mode = mode;
    MatMul(Operand(2, 2, a2), Operand(2, 2, b2), Operand(2, 2, c.data()));
    EXPECT_EQ(c, std::vector<float>(4, 7.0f)) << "mode " << mode;
  }
}

TEST_F(MatMulTest, TheShapeComesFromAAndBOnly) {
  // C described as n x m (as the Gemm operator fills it) and B's cols wrong:
  // the result is still m rows of n elements.
  float a[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3
  float b[9] = {1, 0, 0, 0, 1, 0, 1, 1, 1};  // 3 x 3
  float c[6] = {};
  MatMulOperand bo = Operand(3, 99, b);
  // m and k come from A and n from B's rows; taking k from B's 99 would read past its nine floats.
  // C(0, 2) is 1 + 2 + 3 = 6 and C(1, 2) is 4 + 5 + 6 = 15, small integers that float holds
  // exactly, so plain equality works.
  MatMul(Operand(2, 3, a), bo, Operand(3, 2, c));
  const float want[6] = {1, 2, 6, 4, 5, 15};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c[i], want[i]) << i;
}

TEST_F(MatMulTest, QuantizedModesReachTheirKernels) {
  testing::InstallFakeQuantizedKernels();
  float af[6] = {}, bf[8] = {}, cf[3] = {};
  uint8_t au[6] = {}, bu[8] = {}, cu[3] = {};
  MatMulOperand a = Operand(3, 2, af), b = Operand(4, 2, bf), c = Operand(3, 4, cf);
  // Six different limits, so a swapped pair or operand shows up in the recorded ranges.
  a.min = -1, a.max = 1, b.min = -2, b.max = 2, c.min = -3, c.max = 3;
  num_threads_override = 8;  // the 8-bit modes never use the pool
  for (int mode : {4, 5, 6, 7}) {
    matmul_mode = mode;
    MatMul(a, b, c);
  }
  // The float pointers stay set: once the 8-bit pointers are there too, modes 6 and 7 must choose
  // them.
  a.data_u8 = au, b.data_u8 = bu, c.data_u8 = cu;
  matmul_mode = 6;
  MatMul(a, b, c);
  // Four entries per list, one for each row of B, which is also one for each column of C.
  b.row_min = {0, 1, 2, 3}, b.row_max = {4, 5, 6, 7};
  c.row_min = {8, 9, 10, 11}, c.row_max = {12, 13, 14, 15};
  matmul_mode = 7;
  MatMul(a, b, c);
  b.row_max.clear();  // both lists are needed for the per-row kernel
  MatMul(a, b, c);

  const std::vector<float> ranges = {-1, 1, -2, 2, -3, 3};
  // A's single range comes first, then B's row minimums and maximums, then C's; the whole-matrix
  // ranges of B and C are not passed on.
  const std::vector<float> per_row = {-1, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  struct Want {
    const char* kernel;
    const void *a, *b, *c;
    std::vector<float> ranges;
    int mode;
  };
  // In call order: four float-pointer calls, then three with 8-bit data. The last is mode 7
  // falling back to the whole-matrix kernel after one list was emptied.
  const Want want[] = {
      {"fake", af, bf, cf, {}, -1},
      {"dynamic", af, bf, cf, {}, 5},
      {"from_float", af, bf, cf, ranges, 6},
      {"from_float", af, bf, cf, ranges, 7},
      {"uint8", au, bu, cu, ranges, 6},
      {"per_row", au, bu, cu, per_row, 7},
      {"uint8", au, bu, cu, ranges, 7},
  };
  const std::vector<KernelCall> calls = testing::RecordedKernelCalls();
  // Must stop the test on a mismatch, since the loop indexes want by the number of calls.
  ASSERT_EQ(calls.size(), sizeof(want) / sizeof(want[0]));
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].kernel, want[i].kernel);
    EXPECT_EQ(calls[i].m, 3);
    EXPECT_EQ(calls[i].n, 4);
    EXPECT_EQ(calls[i].k, 2);
    EXPECT_EQ(calls[i].a, want[i].a);
    EXPECT_EQ(calls[i].b, want[i].b);
    EXPECT_EQ(calls[i].c, want[i].c);
    EXPECT_EQ(calls[i].ranges, want[i].ranges);
    EXPECT_EQ(calls[i].mode, want[i].mode);
    EXPECT_TRUE(pthread_equal(calls[i].thread, pthread_self()));
  }
}

TEST(MatMulDeathTest, QuantizedModesWithoutKernelsAreFatal) {
  // The fixture does not unregister the fake kernels, so an earlier test may have left them
  // installed.
  SetQuantizedMatMulKernels(nullptr);
  float a[1] = {1}, b[1] = {1}, c[1] = {0};
  matmul_mode = 5;
  EXPECT_DEATH(MatMul(Operand(1, 1, a), Operand(1, 1, b), Operand(1, 1, c)),
               testing::FatalPattern("matmul", 60, "Check failed: quantized_kernels != nullptr "
                                                   "No 8-bit matrix-multiply kernels are linked."));
  // There is no fixture here to reset the mode, and the fatal call dies in a child process while
  // this one runs on.
  matmul_mode = 0;
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
