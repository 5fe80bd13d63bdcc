// The blocked product drivers: single-threaded, and multi-threaded with the
// result rows split over the context's workers and the calling thread.
#ifndef PEXMUL_GEMM_H_
#define PEXMUL_GEMM_H_

#include <algorithm>
#include <cstdint>

#include "pexmul/block_sizes.h"
#include "pexmul/compute.h"
#include "pexmul/kernel.h"
#include "pexmul/kernel_format.h"
#include "pexmul/matrix.h"
#include "pexmul/output.h"
#include "pexmul/pack.h"
#include "pexmul/pool.h"
#include "pexmul/x86.h"

namespace pexmul {

// How a side is read: the LHS is rows x depth, the RHS depth x cols.
template <MapOrder Order>
constexpr SideOrder LhsSideOrder() {
  return Order == RowMajor ? SideOrder::DepthContiguous : SideOrder::WidthContiguous;
}
template <MapOrder Order>
constexpr SideOrder RhsSideOrder() {
  return Order == ColMajor ? SideOrder::DepthContiguous : SideOrder::WidthContiguous;
}

template <typename Format, MapOrder Order>
void PackLhs(PackedSide& side, const MatrixView<const uint8_t, Order>& lhs) {
  constexpr SideOrder kOrder = LhsSideOrder<Order>();
  if (side.widened_pairs && kOrder == SideOrder::WidthContiguous &&
      SelectedWideRhsPath()->pack_lhs_width_contiguous != nullptr) {
    SelectedWideRhsPath()->pack_lhs_width_contiguous(lhs.data, lhs.stride, lhs.rows, lhs.cols,
                                                     side.l2_width, side.l2_depth, side.l1_depth,
                                                     side.widened(), side.sums());
    return;
  }
  PackSide<Format::Lhs::kWidth, kOrder>(side,
                                        SideSource<kOrder>{lhs.data, lhs.rows, lhs.cols, lhs.stride});
  if (side.widened_pairs) {
    SelectedWideRhsPath()->widen_lhs(side.data(), lhs.rows, side.l2_width, side.l2_depth,
                                     side.l1_depth, side.widened());
  }
}

// Whether the packed RHS of this format also holds its pairs widened for the
// running machine's kernel (8-wide runs on x86 with AVX2), and the LHS too.
template <typename Format>
bool WidenedRhsPairs() {
  return FamilyOf<Format>::kValue == Family12x8 && SelectedWideRhsPath() != nullptr;
}
template <typename Format>
bool WidenedLhsPairs() {
  return WidenedRhsPairs<Format>() && SelectedWideRhsPath()->widen_lhs != nullptr;
}

template <typename Format, MapOrder Order>
void PackRhs(PackedSide& side, const MatrixView<const uint8_t, Order>& rhs) {
  constexpr SideOrder kOrder = RhsSideOrder<Order>();
  if (side.widened_pairs && kOrder == SideOrder::DepthContiguous &&
      SelectedWideRhsPath()->pack_rhs_depth_contiguous != nullptr) {
    SelectedWideRhsPath()->pack_rhs_depth_contiguous(rhs.data, rhs.stride, rhs.cols, rhs.rows,
                                                     side.l2_width, side.l2_depth, side.l1_depth,
                                                     side.widened(), side.sums());
    return;
  }
  PackSide<Format::Rhs::kWidth, kOrder>(side,
                                        SideSource<kOrder>{rhs.data, rhs.cols, rhs.rows, rhs.stride});
  if (side.widened_pairs) {
    const uint64_t bytes = PackedSide::packed_bytes(side.l2_width, side.l2_depth);
    SelectedWideRhsPath()->widen(side.data(), static_cast<int64_t>(bytes / 16), side.widened());
  }
}

// RHS bytes of one packed block with the group kernel: half the L2 cache
// of the processors that run it (1 MB and more), so that fewer column
// blocks make the LHS be packed again for each.
constexpr int64_t kGroupRhsBlockBytes = 512 * 1024;

// With the group kernel, LHS blocks hold whole groups of four 12-row runs
// (all but the last block of the rows), so that no block ends in a
// narrower group, and RHS blocks up to kGroupRhsBlockBytes.
template <typename Format>
BlockSizes BlockSizesFor(int32_t rows, int32_t cols, int32_t depth, int32_t thread_factor) {
  BlockSizes bs = ComputeBlockSizes<FamilyOf<Format>::kValue>(rows, cols, depth, thread_factor);
  if (WidenedLhsPairs<Format>() && SelectedWideRhsPath()->group_kernel != nullptr) {
    bs.l2_rows = std::min(RoundUp(bs.l2_rows, kGroupRows), RoundUp(rows, 12));
    bs.l1_rows = bs.l2_rows;
    const int32_t max_cols = static_cast<int32_t>(std::max<int64_t>(kGroupRhsBlockBytes / bs.l2_depth, 8));
    bs.l2_cols = std::max(bs.l2_cols, RoundUp(CeilDiv(cols, CeilDiv(cols, max_cols)), 8));
    bs.l1_cols = bs.l2_cols;
  }
  return bs;
}

template <typename Format, typename LhsScalar, typename RhsScalar, typename BitDepthParams,
          MapOrder LhsOrder, MapOrder RhsOrder, MapOrder ResultOrder, typename LhsOffset,
          typename RhsOffset, typename Pipeline>
void SerialGemm(ExecutionContext* context, const KernelBase& kernel,
                const MatrixView<const LhsScalar, LhsOrder>& lhs,
                const MatrixView<const RhsScalar, RhsOrder>& rhs,
                const MatrixView<uint8_t, ResultOrder>& result, const LhsOffset& lhs_offset,
                const RhsOffset& rhs_offset, const Pipeline& pipeline) {
  const int32_t rows = result.rows;
  const int32_t cols = result.cols;
  const int32_t depth = lhs.cols;
  const BlockSizes bs = BlockSizesFor<Format>(rows, cols, depth, 1);

  Allocator& allocator = context->allocator;
  PackedSide packed_lhs(&allocator, bs.l1_rows, bs.l1_depth, bs.l2_rows, bs.l2_depth,
                        WidenedLhsPairs<Format>());
  PackedSide packed_rhs(&allocator, bs.l1_cols, bs.l1_depth, bs.l2_cols, bs.l2_depth,
                        WidenedRhsPairs<Format>());
  AccumulatorBlock acc(&allocator, &bs);
  allocator.Commit();
  ComputeState state{kernel, bs, acc, packed_lhs, packed_rhs};

  // Column blocks outside, row blocks inside: each RHS block (the larger
  // one) is packed once, the LHS blocks once per column block, or once in
  // all when the rows fit one block.
  const bool lhs_packed_once = bs.l2_rows >= rows;
  if (lhs_packed_once) PackLhs<Format>(packed_lhs, lhs);
  for (int32_t c = 0; c < cols; c += bs.l2_cols) {
    const int32_t cs = std::min(cols - c, bs.l2_cols);
    PackRhs<Format>(packed_rhs, rhs.ColBlock(c, cs));
    for (int32_t r = 0; r < rows; r += bs.l2_rows) {
      const int32_t rs = std::min(rows - r, bs.l2_rows);
      if (!lhs_packed_once) PackLhs<Format>(packed_lhs, lhs.RowBlock(r, rs));
      ComputeBlock<Format>(state, 0, RoundUp(cs, Format::Rhs::kWidth), rs);
      UnpackBlock<UnpackForm::Vector>(result, ResultBlock{r, c, rs, cs}, acc, depth,
                                      packed_lhs.sums(), packed_rhs.sums(), lhs_offset,
                                      rhs_offset, pipeline);
    }
  }
  allocator.Decommit();
}

// One slice of result rows against the packed RHS of one column block.
template <typename Format, typename LhsScalar, typename RhsScalar, typename BitDepthParams,
          MapOrder LhsOrder, MapOrder RhsOrder, MapOrder ResultOrder, typename LhsOffset,
          typename RhsOffset, typename Pipeline>
class GemmWithPackedRhsTask : public Task {
 public:
  GemmWithPackedRhsTask(const KernelBase& kernel_, const MatrixView<const LhsScalar, LhsOrder>& lhs_,
                        const PackedSide& packed_rhs_,
                        const MatrixView<uint8_t, ResultOrder>& result_,
                        const ResultBlock& result_block_, const LhsOffset* lhs_offset_,
                        const RhsOffset* rhs_offset_, const Pipeline* output_pipeline_)
      : kernel(kernel_),
        lhs(lhs_),
        packed_rhs(packed_rhs_),
        result(result_),
        result_block(result_block_),
        lhs_offset(lhs_offset_),
        rhs_offset(rhs_offset_),
        output_pipeline(output_pipeline_) {}

  void Run() override {
    constexpr int32_t kRhsWidth = Format::Rhs::kWidth;
    const int32_t rows = result_block.rows;
    const int32_t cols = result_block.cols;
    const int32_t depth = lhs.cols;
    const BlockSizes bs = BlockSizesFor<Format>(rows, cols, depth, 1);

    Allocator& allocator = *local_allocator;
    PackedSide packed_lhs(&allocator, bs.l1_rows, bs.l1_depth, bs.l2_rows, bs.l2_depth,
                          WidenedLhsPairs<Format>());
    AccumulatorBlock acc(&allocator, &bs);
    allocator.Commit();
    ComputeState state{kernel, bs, acc, packed_lhs, packed_rhs};

    for (int32_t c = 0; c < cols; c += bs.l2_cols) {
      const int32_t cs = std::min(cols - c, bs.l2_cols);
      for (int32_t r = 0; r < rows; r += bs.l2_rows) {
        const int32_t rs = std::min(rows - r, bs.l2_rows);
        PackLhs<Format>(packed_lhs, lhs.RowBlock(r, rs));
        ComputeBlock<Format>(state, c, RoundUp(cs, kRhsWidth), rs);
        const ResultBlock block{result_block.start_row + r, result_block.start_col + c, rs, cs};
        UnpackBlock<UnpackForm::SingleRow>(result, block, acc, depth, packed_lhs.sums(),
                                           packed_rhs.sums() + c, *lhs_offset, *rhs_offset,
                                           *output_pipeline);
      }
    }
    allocator.Decommit();
  }

  const KernelBase& kernel;
  const MatrixView<const LhsScalar, LhsOrder> lhs;
  PackedSide packed_rhs;
  const MatrixView<uint8_t, ResultOrder> result;
  const ResultBlock result_block;
  const LhsOffset* lhs_offset;
  const RhsOffset* rhs_offset;
  const Pipeline* output_pipeline;
};

// End of the row slice of thread i of threads: rows * (i + 1) / threads
// rounded up to a multiple of 12, at most rows.
inline int32_t SliceEnd(int32_t rows, int32_t i, int32_t threads) {
  const int64_t end = (int64_t{rows} * (i + 1) / threads + 11) / 12 * 12;
  return static_cast<int32_t>(std::min<int64_t>(end, rows));
}

template <typename Format, typename LhsScalar, typename RhsScalar, typename BitDepthParams,
          MapOrder LhsOrder, MapOrder RhsOrder, MapOrder ResultOrder, typename LhsOffset,
          typename RhsOffset, typename Pipeline>
void ThreadedGemm(ExecutionContext* context, const KernelBase& kernel,
                  const MatrixView<const LhsScalar, LhsOrder>& lhs,
                  const MatrixView<const RhsScalar, RhsOrder>& rhs,
                  const MatrixView<uint8_t, ResultOrder>& result, const LhsOffset& lhs_offset,
                  const RhsOffset& rhs_offset, const Pipeline& pipeline) {
  CheckOutputPipeline(pipeline);
  const int32_t rows = result.rows;
  const int32_t cols = result.cols;
  const int32_t depth = lhs.cols;
  const int32_t threads = ChooseThreadCount(context->max_threads, rows, cols, depth);
  if (threads == 1) {
    SerialGemm<Format, LhsScalar, RhsScalar, BitDepthParams>(context, kernel, lhs, rhs, result,
                                                             lhs_offset, rhs_offset, pipeline);
    return;
  }
  const int32_t workers = threads - 1;
  // Slices without a started worker run on this thread.
  const int32_t available = std::min(context->pool.EnsureWorkers(workers), workers);

  const BlockSizes bs = BlockSizesFor<Format>(rows, cols, depth, workers);
  Allocator& allocator = context->allocator;
  PackedSide packed_rhs(&allocator, bs.l1_cols, bs.l1_depth, bs.l2_cols, bs.l2_depth,
                        WidenedRhsPairs<Format>());
  allocator.Commit();

  using TaskType = GemmWithPackedRhsTask<Format, LhsScalar, RhsScalar, BitDepthParams, LhsOrder,
                                         RhsOrder, ResultOrder, LhsOffset, RhsOffset, Pipeline>;
  for (int32_t c = 0; c < cols; c += bs.l2_cols) {
    const int32_t cs = std::min(cols - c, bs.l2_cols);
    PackRhs<Format>(packed_rhs, rhs.ColBlock(c, cs));
    context->pool.idle_counter.Reset(static_cast<uint64_t>(available));
    int32_t start = 0;
    for (int32_t i = 0; i < threads; ++i) {
      const int32_t end = SliceEnd(rows, i, threads);
      auto* task = new TaskType(kernel, lhs.RowBlock(start, end - start), packed_rhs, result,
                                ResultBlock{start, c, end - start, cs}, &lhs_offset, &rhs_offset,
                                &pipeline);
      if (i < available) {
        context->pool.HandTaskToWorker(i, task);
      } else {
        task->local_allocator = &context->task_allocator;
        task->Run();
        delete task;
      }
      start = end;
    }
    context->pool.idle_counter.Wait();
  }
  allocator.Decommit();
}

}  // namespace pexmul

#endif  // PEXMUL_GEMM_H_
