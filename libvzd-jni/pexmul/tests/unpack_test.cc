/*
 * Checks the last stage of a product, which turns 32-bit accumulators into result bytes: add the
 * offset terms, add the stage offset, multiply, divide by a power of two with rounding, and clamp
 * to 0..255. Two table tests pin the scalar steps. The large test then feeds random blocks to the
 * portable, NEON and x86 forms and compares whole destination buffers, padding included, with a
 * 64-bit reference formula. The table tests come first in the reasoning too: they also verify the
 * rounding that the reference relies on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "pexmul/kernel.h"
#include "pexmul/output.h"
#include "pexmul/x86.h"
#include "pexmul/tests/test_util.h"

namespace pexmul {
namespace {

TEST(UnpackTest, RoundingToNearestTiesAwayFromZero) {
  struct Case {
    int64_t y;
    int32_t shift;
    int64_t z;
  };
  // Halves move away from zero: 3 / 2 = 1.5 gives 2 and -3 / 2 gives -2. With shift 21 the half is
  // 1 << 20, so one less than that gives 0. The last case is exact: -2^31 * (2^31 - 1) / 2^31.
  const std::vector<Case> cases = {
      {1, 1, 1},   {3, 1, 2},   {-1, 1, -1},  {-3, 1, -2},          {2, 1, 1},
      {-2, 1, -1}, {5, 0, 5},   {-5, 0, -5},  {3 << 20, 21, 2},     {(1 << 20) - 1, 21, 0},
      {-(3 << 20), 21, -2},     {-(1 << 20), 21, -1},               {-((1 << 20) - 1), 21, 0},
      {INT32_MIN, 0, INT32_MIN}, {int64_t{INT32_MIN} * INT32_MAX, 31, -int64_t{INT32_MAX}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundingDivideByPowerOfTwo(c.y, c.shift), c.z) << c.y << " >> " << c.shift;
    // The reference is held to the same table, so an error shared by it and the library cannot
    // hide in the random test.
    EXPECT_EQ(pexmul_test::RoundShiftReference(c.y, c.shift), c.z) << c.y << " >> " << c.shift;
  }
}

TEST(UnpackTest, RequantizeSaturatesAndMultipliesIn64Bits) {
  struct Case {
    int32_t x, offset, multiplier, shift;
    uint8_t out;
  };
  // The stage offset is added before the multiplication: (100 + 28) * 2 / 2 = 128. Clamping comes
  // last, so 250 + 6 = 256 ends as 255.
  const std::vector<Case> cases = {
      {3, 0, 1, 1, 2},           {-3, 0, 1, 1, 0},      {256, 0, 1, 0, 255},
      {-1, 0, 1, 0, 0},          {INT32_MIN, 0, 1, 0, 0}, {255, 0, 1, 0, 255},
      {250, 6, 1, 0, 255},       {100, 28, 2, 1, 128},
      // (70000) x 40000 = 2.8e9 does not fit 32 bits; formed in 64 bits it
      // saturates to 255 instead of wrapping to a negative value.
      {70000, 0, 40000, 21, 255}, {-70000, 0, 40000, 21, 0},
      // Adding the stage offset wraps in 32 bits as the arithmetic says.
      {INT32_MAX, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Requantize(c.x, c.offset, c.multiplier, c.shift), c.out)
        << c.x << " " << c.offset << " " << c.multiplier << " " << c.shift;
  }
}

// Unpacks a random accumulator block into a column-major destination with
// both forms and the reference formula.
struct UnpackCase {
  // start_row places the block in the destination and indexes the per-row offsets and multipliers;
  // accumulators and LHS sums are indexed from the block's own first row.
  int32_t start_row, rows, cols;
  int32_t shift;
  bool per_row;
};

template <SimdPath Path, UnpackForm Form, typename LhsOffset, typename Stage>
std::vector<uint8_t> Unpack(const UnpackCase& c, const std::vector<int32_t>& acc_values,
                            const std::vector<int32_t>& lhs_sums, const std::vector<int32_t>& rhs_sums,
                            int32_t depth, const LhsOffset& lhs_offset,
                            const VectorDup<int32_t, PerColumn>& rhs_offset, const Stage& stage,
                            int32_t total_rows) {
  // Rows round up to 12 and columns to 8, which fixes the accumulator layout: 17 rows give a
  // column stride of 24. acc_values must be laid out the same way, as it is copied in whole.
  BlockSizes bs{12, 8, 16, RoundUp(c.rows, 12), RoundUp(c.cols, 8), 16};
  Allocator allocator;
  AccumulatorBlock acc(&allocator, &bs);
  // The block is reserved before Commit and its data touched only afterwards, until Decommit.
  allocator.Commit();
  std::copy(acc_values.begin(), acc_values.end(), acc.data());
  // The block goes to column 1 of cols + 2, so a filled column lies on each side and a stray write
  // changes a 0xCC byte.
  std::vector<uint8_t> dst(size_t(total_rows) * (c.cols + 2), 0xCC);
  const MatrixView<uint8_t, ColMajor> view{dst.data(), total_rows, c.cols + 2, total_rows};
  const OutputPipeline<Stage> pipeline{stage, OutputStageSaturatingCastToUint8{}};
  UnpackBlock<Form, Path>(view, ResultBlock{c.start_row, 1, c.rows, c.cols}, acc, depth,
                          lhs_sums.data(), rhs_sums.data(), lhs_offset, rhs_offset, pipeline);
  allocator.Decommit();
  return dst;
}

// The x86 column forms called one by one, each where the processor runs
// it (the product's vector form picks the widest).
using ColumnFn = void (*)(const neon::UnpackColumnArgs&);
// A form the processor cannot run is left out, since calling it would execute an unsupported
// instruction; the list may be empty.
std::vector<std::pair<const char*, ColumnFn>> X86ColumnForms() {
  std::vector<std::pair<const char*, ColumnFn>> forms;
  if (KernelPathRuns(KernelPath::Avx2)) forms.push_back({"avx2", x86::UnpackColumnAvx2});
  if (KernelPathRuns(KernelPath::Avx512Vnni)) forms.push_back({"avx512", x86::UnpackColumnAvx512});
  return forms;
}

template <typename LhsOffset, typename Stage>
std::vector<uint8_t> UnpackColumns(ColumnFn fn, const UnpackCase& c, const std::vector<int32_t>& acc,
                                   const std::vector<int32_t>& lhs_sums,
                                   const std::vector<int32_t>& rhs_sums, int32_t depth,
                                   const LhsOffset& lhs_offset,
                                   const VectorDup<int32_t, PerColumn>& rhs_offset, const Stage& stage,
                                   int32_t total_rows) {
  std::vector<uint8_t> dst(size_t(total_rows) * (c.cols + 2), 0xCC);
  for (int32_t j = 0; j < c.cols; ++j) {
    // dst already points at the block's first row in column j + 1, the column UnpackBlock starts
    // from in Unpack. start_row is still passed, for the lookup of per-row values.
    fn(ColumnArgs(acc.data() + size_t(j) * RoundUp(c.rows, 12), lhs_sums.data(), lhs_offset,
                  rhs_offset.value, rhs_sums[j], depth, stage, c.start_row, c.rows,
                  dst.data() + c.start_row + size_t(j + 1) * total_rows));
  }
  return dst;
}

TEST(UnpackTest, VectorAndSingleRowFormsAgreeWithTheFormula) {
  std::vector<UnpackCase> cases;
  // Row counts on and around multiples of 4 and 16 reach both the vector loops and the leftover
  // rows: the AVX2 form takes 8 rows at a time, so 17 rows are two steps and one single row.
  for (int32_t rows : {1, 3, 4, 5, 15, 16, 17, 20, 35, 48, 64, 100}) {
    for (bool per_row : {false, true}) {
      cases.push_back({0, rows, 3, 21, per_row});
      cases.push_back({24, rows, 2, per_row ? 0 : 31, per_row});
    }
  }
  // A start row that is no multiple of 12, and 9 columns, which round up to 16.
  cases.push_back({7, 33, 9, 1, true});
  for (const UnpackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start_row << " rows " << c.rows << " shift "
                                    << c.shift << " per-row " << c.per_row);
    const int32_t total_rows = c.start_row + c.rows + 5;
    const int32_t l2_rows = RoundUp(c.rows, 12);
    // The seed comes from the shape, so a failing case repeats with the same data.
    std::mt19937 rng(c.rows * 7 + c.start_row);
    auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    const int32_t depth = range(1, 3000);
    std::vector<int32_t> acc(size_t(l2_rows) * RoundUp(c.cols, 8));
    // 65025 is 255 * 255, the largest byte product. At depth 3000 the bound is 195,075,000, which
    // fits 32 bits.
    for (auto& v : acc) v = range(0, depth * 65025);
    std::vector<int32_t> lhs_sums(l2_rows), rhs_sums(c.cols);
    for (auto& v : lhs_sums) v = range(0, depth * 255);
    for (auto& v : rhs_sums) v = range(0, depth * 255);
    std::vector<int32_t> lhs_offsets(total_rows), offsets(total_rows), multipliers(total_rows);
    for (int32_t r = 0; r < total_rows; ++r) {
      lhs_offsets[r] = range(-255, 0);
      offsets[r] = range(-100000, 100000);
      // Without a shift nothing scales the product down, so the multipliers stay small; negative
      // ones are included in both ranges.
      multipliers[r] = c.shift == 0 ? range(-2, 3) : range(-(1 << 20), 1 << 22);
    }
    const VectorDup<int32_t, PerColumn> rhs_offset{range(-255, 0), c.cols};

    std::vector<uint8_t> results[4];
    std::vector<std::vector<uint8_t>> x86_results;
    // Starts with the same 0xCC fill as the outputs, so comparing whole vectors also checks the
    // bytes around the block.
    std::vector<uint8_t> expected(size_t(total_rows) * (c.cols + 2), 0xCC);
    // Generic because single-value and per-row parameters are different types, each instantiating
    // its own unpacking code.
    auto expect = [&](auto lhs_offset, auto stage) {
      results[0] = Unpack<SimdPath::Portable, UnpackForm::SingleRow>(
          c, acc, lhs_sums, rhs_sums, depth, lhs_offset, rhs_offset, stage, total_rows);
      results[1] = Unpack<SimdPath::Neon, UnpackForm::Vector>(
          c, acc, lhs_sums, rhs_sums, depth, lhs_offset, rhs_offset, stage, total_rows);
      results[2] = Unpack<SimdPath::Neon, UnpackForm::SingleRow>(
          c, acc, lhs_sums, rhs_sums, depth, lhs_offset, rhs_offset, stage, total_rows);
      // AVX2 where the processor has it, else the single-row form.
      results[3] = Unpack<SimdPath::X86, UnpackForm::Vector>(
          c, acc, lhs_sums, rhs_sums, depth, lhs_offset, rhs_offset, stage, total_rows);
      for (const auto& form : X86ColumnForms()) {
        x86_results.push_back(UnpackColumns(form.second, c, acc, lhs_sums, rhs_sums, depth,
                                            lhs_offset, rhs_offset, stage, total_rows));
      }
      for (int32_t j = 0; j < c.cols; ++j) {
        for (int32_t r = 0; r < c.rows; ++r) {
          const int32_t R = c.start_row + r;
          // Expands the sum of (a + lhs_offset) * (b + rhs_offset) over the depth. For depth 1, a
          // = 3, b = 5 and offsets -1 and -2: 15 - 6 - 5 + 2 = 6, which is 2 * 3. The 64-bit sum
          // is cut to 32 bits only inside ReferenceOutput.
          const int64_t x = int64_t{acc[r + size_t(j) * l2_rows]} +
                            int64_t{lhs_sums[r]} * rhs_offset.value +
                            int64_t{lhs_offset(R)} * rhs_sums[j] +
                            int64_t{depth} * lhs_offset(R) * rhs_offset.value;
          expected[R + size_t(j + 1) * total_rows] = pexmul_test::ReferenceOutput(
              x, stage.OffsetAt(R), stage.MultiplierAt(R), c.shift);
        }
      }
    };
    if (c.per_row) {
      expect(VectorMap<int32_t, PerRow>{lhs_offsets.data(), total_rows},
             OutputStageQuantizeDownInt32ToUint8ScalePC<PerRow>{
                 {offsets.data(), total_rows}, {multipliers.data(), total_rows}, c.shift});
    } else {
      // Element 0 serves every row here, so the reference sees the same value through OffsetAt and
      // MultiplierAt.
      expect(VectorDup<int32_t, PerRow>{lhs_offsets[0], total_rows},
             OutputStageQuantizeDownInt32ToUint8Scale{offsets[0], multipliers[0], c.shift});
    }
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], expected);
    EXPECT_EQ(results[2], expected);
    EXPECT_EQ(results[3], expected);
    for (size_t i = 0; i < x86_results.size(); ++i) {
      // Results were pushed in the order of X86ColumnForms, so index i names the form that failed.
      EXPECT_EQ(x86_results[i], expected) << X86ColumnForms()[i].first;
    }
  }
}

}  // namespace
}  // namespace pexmul
