// One result row (m = 1) against a column-major RHS, without packing: the
// raw dot product and sum of each RHS column (the selected path's
// OneRowDotsFn, where it has one), then the same offset terms and output
// stage as the unpack step, so every byte equals what the blocked product
// gives.
#ifndef PEXMUL_ONE_ROW_H_
#define PEXMUL_ONE_ROW_H_

#include <cstdint>
#include <vector>

#include "pexmul/kernel.h"
#include "pexmul/matrix.h"
#include "pexmul/output.h"

namespace pexmul {

// Whether the one-row form runs for this shape on this machine.
inline bool OneRowApplies(int32_t m, int32_t n, int32_t k, MapOrder rhs_order) {
  return m == 1 && n > 1 && k > 0 && rhs_order == ColMajor &&
         SelectedOneRowDots() != nullptr;
}

template <MapOrder LhsOrder, MapOrder ResultOrder, typename Pipeline>
void OneRowGemm(const MatrixView<const uint8_t, LhsOrder>& lhs,
                const MatrixView<const uint8_t, ColMajor>& rhs,
                const MatrixView<uint8_t, ResultOrder>& result, int32_t lhs_offset,
                int32_t rhs_offset, const Pipeline& pipeline) {
  CheckOutputPipeline(pipeline);
  const auto& stage = std::get<0>(pipeline);
  const int32_t depth = lhs.cols;
  const int32_t cols = result.cols;
  std::vector<uint8_t> row(static_cast<size_t>(depth));
  int32_t row_sum = 0;
  for (int32_t d = 0; d < depth; ++d) {
    row[d] = *lhs.At(0, d);
    row_sum = WrappingAdd(row_sum, row[d]);
  }
  std::vector<int32_t> dots(static_cast<size_t>(cols)), sums(static_cast<size_t>(cols));
  SelectedOneRowDots()(row.data(), rhs.data, rhs.stride, depth, cols, dots.data(), sums.data());
  for (int32_t c = 0; c < cols; ++c) {
    const int32_t x = AddOffsetTerms(dots[c], row_sum, sums[c], lhs_offset, rhs_offset, depth);
    *result.At(0, c) =
        Requantize(x, stage.OffsetAt(0), stage.MultiplierAt(0), stage.result_shift);
  }
}

}  // namespace pexmul

#endif  // PEXMUL_ONE_ROW_H_
