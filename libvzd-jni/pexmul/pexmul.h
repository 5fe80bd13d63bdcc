// Public entry of the 8-bit matrix multiply: C = requantized (A + a_offset)
// x (B + b_offset), A m x k, B k x n, C m x n, each stored column-major
// (flag false) or row-major (flag true).
#ifndef PEXMUL_PEXMUL_H_
#define PEXMUL_PEXMUL_H_

#include <cstdint>
#include <cstdlib>

#include "pexmul/gemm.h"
#include "pexmul/kernel.h"
#include "pexmul/matrix.h"
#include "pexmul/one_row.h"
#include "pexmul/output.h"
#include "pexmul/pool.h"

namespace pexmul {

// The whole product runs under one process-wide mutex, in the process-wide
// context (created on first use, never destroyed).
void QuantizedGemm(bool transpose_a, bool transpose_b, bool transpose_c, int32_t m, int32_t n,
                   int32_t k, const uint8_t* a, int32_t a_offset, int32_t lda, const uint8_t* b,
                   int32_t b_offset, int32_t ldb, uint8_t* c, int32_t c_offset,
                   int32_t c_multiplier, int32_t c_shift, int32_t ldc, int32_t bit_depth_setting);

// Thread limit of later products (0: as many as processors configured).
void SetMaxThreads(int32_t max_threads);

// The process-wide context; the caller holds the global mutex.
ExecutionContext* GetGlobalContext();

template <MapOrder LhsOrder, MapOrder RhsOrder, MapOrder ResultOrder, typename LhsOffset,
          typename RhsOffset, typename Pipeline>
void GemmWithOutputStages(ExecutionContext* context,
                          const MatrixView<const uint8_t, LhsOrder>& lhs,
                          const MatrixView<const uint8_t, RhsOrder>& rhs,
                          const MatrixView<uint8_t, ResultOrder>& result,
                          const LhsOffset& lhs_offset, const RhsOffset& rhs_offset,
                          const Pipeline& pipeline) {
  if (result.rows == 0 || result.cols == 0 || lhs.cols == 0) return;
  if (result.cols == 1) {
    DefaultKernel<Family12x1, DefaultL8R8BitDepthParams> kernel;
    ThreadedGemm<KernelFormat12x1, uint8_t, uint8_t, DefaultL8R8BitDepthParams>(
        context, kernel, lhs, rhs, result, lhs_offset, rhs_offset, pipeline);
  } else {
    DefaultKernel<Family12x8, DefaultL8R8BitDepthParams> kernel;
    ThreadedGemm<KernelFormat12x8, uint8_t, uint8_t, DefaultL8R8BitDepthParams>(
        context, kernel, lhs, rhs, result, lhs_offset, rhs_offset, pipeline);
  }
}

// The same storage read as its transpose.
constexpr MapOrder TransposedOrder(MapOrder order) { return order == ColMajor ? RowMajor : ColMajor; }

template <MapOrder LhsOrder, MapOrder RhsOrder, MapOrder ResultOrder>
void QuantizedGemmForLayout(ExecutionContext* context, int32_t m, int32_t n, int32_t k,
                            const uint8_t* a, int32_t a_offset, int32_t lda, const uint8_t* b,
                            int32_t b_offset, int32_t ldb, uint8_t* c, int32_t c_offset,
                            int32_t c_multiplier, int32_t c_shift, int32_t ldc,
                            int32_t bit_depth_setting) {
  if (bit_depth_setting != 0 && bit_depth_setting != 1) std::abort();
  const OutputPipeline<OutputStageQuantizeDownInt32ToUint8Scale> pipeline{
      OutputStageQuantizeDownInt32ToUint8Scale{c_offset, c_multiplier, c_shift},
      OutputStageSaturatingCastToUint8{}};
  if (OneRowApplies(m, n, k, RhsOrder)) {
    OneRowGemm(MatrixView<const uint8_t, LhsOrder>{a, m, k, lda},
               MatrixView<const uint8_t, ColMajor>{b, k, n, ldb},
               MatrixView<uint8_t, ResultOrder>{c, m, n, ldc}, a_offset, b_offset, pipeline);
    return;
  }
  if (m == 1 && n > 1) {
    // One row otherwise: computed as its transpose, C' = B' x A', which takes
    // the matrix-vector kernel instead of 12-row blocks padded from one row.
    // The offsets are uniform and the output stage is per element, so every
    // value (an exact integer sum before the output stage) is the same.
    const MatrixView<const uint8_t, TransposedOrder(RhsOrder)> lhs{b, n, k, ldb};
    const MatrixView<const uint8_t, TransposedOrder(LhsOrder)> rhs{a, k, 1, lda};
    const MatrixView<uint8_t, TransposedOrder(ResultOrder)> result{c, n, 1, ldc};
    const VectorDup<int32_t, PerRow> lhs_offset{b_offset, n};
    const VectorDup<int32_t, PerColumn> rhs_offset{a_offset, 1};
    GemmWithOutputStages(context, lhs, rhs, result, lhs_offset, rhs_offset, pipeline);
    return;
  }
  const MatrixView<const uint8_t, LhsOrder> lhs{a, m, k, lda};
  const MatrixView<const uint8_t, RhsOrder> rhs{b, k, n, ldb};
  const MatrixView<uint8_t, ResultOrder> result{c, m, n, ldc};
  const VectorDup<int32_t, PerRow> lhs_offset{a_offset, m};
  const VectorDup<int32_t, PerColumn> rhs_offset{b_offset, n};
  GemmWithOutputStages(context, lhs, rhs, result, lhs_offset, rhs_offset, pipeline);
}

}  // namespace pexmul

#endif  // PEXMUL_PEXMUL_H_
