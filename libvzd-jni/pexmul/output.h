// Unpacking: turns the raw int32 sums of an L2 block into result bytes. It
// adds the terms the zero-point offsets contribute (from the line sums of
// packing), requantizes and saturates to 0..255.
#ifndef PEXMUL_OUTPUT_H_
#define PEXMUL_OUTPUT_H_

#include <cstdint>
#include <tuple>

#include "base/logging.h"

#include "pexmul/compute.h"
#include "pexmul/kernel.h"
#include "pexmul/matrix.h"
#include "pexmul/neon.h"
#include "pexmul/simd_path.h"

namespace pexmul {

// One offset, multiplier and shift for the whole result.
struct OutputStageQuantizeDownInt32ToUint8Scale {
  int32_t result_offset;
  int32_t result_multiplier;
  int32_t result_shift;

  static constexpr bool kPerRow = false;
  int32_t OffsetAt(int32_t) const { return result_offset; }
  int32_t MultiplierAt(int32_t) const { return result_multiplier; }
};

// An offset and a multiplier per result row.
template <VectorShape Shape>
struct OutputStageQuantizeDownInt32ToUint8ScalePC;

template <>
struct OutputStageQuantizeDownInt32ToUint8ScalePC<PerRow> {
  VectorMap<int32_t, PerRow> result_offsets;
  VectorMap<int32_t, PerRow> result_multipliers;
  int32_t result_shift;

  static constexpr bool kPerRow = true;
  int32_t OffsetAt(int32_t row) const { return result_offsets(row); }
  int32_t MultiplierAt(int32_t row) const { return result_multipliers(row); }
};

struct OutputStageSaturatingCastToUint8 {};

template <typename QuantizeStage>
using OutputPipeline = std::tuple<QuantizeStage, OutputStageSaturatingCastToUint8>;

constexpr int32_t kMaxResultShift = 31;

// Shifts outside 0..31 are unusable: the process ends.
template <typename Pipeline>
void CheckOutputPipeline(const Pipeline& pipeline) {
  const int32_t shift = std::get<0>(pipeline).result_shift;
  CHECK(shift >= 0 && shift <= kMaxResultShift) << "result shift " << shift;
}

inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrappingMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Step 1: the raw sum plus the offset terms, 32-bit wrapping.
inline int32_t AddOffsetTerms(int32_t acc, int32_t lhs_sum, int32_t rhs_sum, int32_t lhs_offset,
                              int32_t rhs_offset, int32_t depth) {
  int32_t x = WrappingAdd(acc, WrappingMul(lhs_sum, rhs_offset));
  x = WrappingAdd(x, WrappingMul(lhs_offset, rhs_sum));
  return WrappingAdd(x, WrappingMul(WrappingMul(depth, lhs_offset), rhs_offset));
}

// Steps 2 to 4: (x + offset) wraps in 32 bits, the product with the
// multiplier is formed in 64 bits so that it cannot wrap, then divided by
// 2^shift rounding to nearest with ties away from zero, then clamped.
inline int64_t RoundingDivideByPowerOfTwo(int64_t y, int32_t shift) {
  const int64_t mask = (int64_t{1} << shift) - 1;
  const int64_t remainder = y & mask;
  const int64_t threshold = (mask >> 1) + (y < 0 ? 1 : 0);
  return (y >> shift) + (remainder > threshold ? 1 : 0);
}

inline uint8_t Requantize(int32_t x, int32_t offset, int32_t multiplier, int32_t shift) {
  const int64_t z =
      RoundingDivideByPowerOfTwo(int64_t{WrappingAdd(x, offset)} * multiplier, shift);
  return static_cast<uint8_t>(z < 0 ? 0 : z > 255 ? 255 : z);
}

// Per-row values from row on, or null where one value holds for all rows.
template <VectorShape Shape>
const int32_t* RowValues(const VectorDup<int32_t, Shape>&, int32_t) {
  return nullptr;
}
inline const int32_t* RowValues(const VectorMap<int32_t, PerRow>& v, int32_t row) {
  return v.data + row;
}
inline const int32_t* RowOffsets(const OutputStageQuantizeDownInt32ToUint8Scale&, int32_t) {
  return nullptr;
}
inline const int32_t* RowOffsets(const OutputStageQuantizeDownInt32ToUint8ScalePC<PerRow>& s,
                                 int32_t row) {
  return s.result_offsets.data + row;
}
inline const int32_t* RowMultipliers(const OutputStageQuantizeDownInt32ToUint8Scale&, int32_t) {
  return nullptr;
}
inline const int32_t* RowMultipliers(const OutputStageQuantizeDownInt32ToUint8ScalePC<PerRow>& s,
                                     int32_t row) {
  return s.result_multipliers.data + row;
}

// The arguments of the column forms for rows start_row .. start_row +
// rows - 1 of one result column.
template <typename LhsOffset, typename QuantizeStage>
neon::UnpackColumnArgs ColumnArgs(const int32_t* acc_col, const int32_t* lhs_sums,
                                  const LhsOffset& lhs_offset, int32_t rhs_offset, int32_t rhs_sum,
                                  int32_t depth, const QuantizeStage& stage, int32_t start_row,
                                  int32_t rows, uint8_t* dst) {
  neon::UnpackColumnArgs a;
  a.acc = acc_col;
  a.lhs_sums = lhs_sums;
  a.lhs_offsets = RowValues(lhs_offset, start_row);
  a.lhs_offset = lhs_offset(start_row);
  a.rhs_offset = rhs_offset;
  a.rhs_sum = rhs_sum;
  a.depth = depth;
  a.result_offsets = RowOffsets(stage, start_row);
  a.result_multipliers = RowMultipliers(stage, start_row);
  a.result_offset = stage.OffsetAt(start_row);
  a.result_multiplier = stage.MultiplierAt(start_row);
  a.result_shift = stage.result_shift;
  a.dst = dst;
  a.rows = rows;
  return a;
}

// The vector form handles runs of rows of a column-major destination (NEON,
// or on x86 the column form of the selected kernel path where it has one);
// the single-row form everything. Both give identical bytes.
enum class UnpackForm { Vector, SingleRow };

template <UnpackForm Form, SimdPath Path = kDefaultPath, MapOrder DstOrder, typename LhsOffset,
          typename RhsOffset, typename QuantizeStage>
void UnpackBlock(const MatrixView<uint8_t, DstOrder>& dst, const ResultBlock& block,
                 const AccumulatorBlock& acc, int32_t depth, const int32_t* lhs_sums,
                 const int32_t* rhs_sums, const LhsOffset& lhs_offset, const RhsOffset& rhs_offset,
                 const OutputPipeline<QuantizeStage>& pipeline) {
  const QuantizeStage& stage = std::get<0>(pipeline);
  const int32_t l2_rows = acc.block_sizes->l2_rows;
  const int32_t* acc_data = acc.data();
  UnpackColumnFn column_form = nullptr;
  if (Form == UnpackForm::Vector && DstOrder == ColMajor) {
    if (Path == SimdPath::Neon) column_form = neon::UnpackColumn;
    if (Path == SimdPath::X86) column_form = SelectedUnpackColumn();
  }
  for (int32_t c = 0; c < block.cols; ++c) {
    const int32_t col = block.start_col + c;
    const int32_t* acc_col = acc_data + int64_t{c} * l2_rows;
    if (column_form != nullptr) {
      column_form(ColumnArgs(acc_col, lhs_sums, lhs_offset, rhs_offset(col), rhs_sums[c], depth,
                             stage, block.start_row, block.rows, dst.At(block.start_row, col)));
      continue;
    }
    const int32_t rhs_off = rhs_offset(col);
    const int32_t rhs_sum = rhs_sums[c];
    for (int32_t r = 0; r < block.rows; ++r) {
      const int32_t row = block.start_row + r;
      const int32_t lhs_off = lhs_offset(row);
      const int32_t x = AddOffsetTerms(acc_col[r], lhs_sums[r], rhs_sum, lhs_off, rhs_off, depth);
      *dst.At(row, col) =
          Requantize(x, stage.OffsetAt(row), stage.MultiplierAt(row), stage.result_shift);
    }
  }
}

}  // namespace pexmul

#endif  // PEXMUL_OUTPUT_H_
