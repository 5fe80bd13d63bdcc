// The compute stage: walks an L2 block register block by register block and
// has the kernel accumulate into the block's int32 result buffer.
#ifndef PEXMUL_COMPUTE_H_
#define PEXMUL_COMPUTE_H_

#include <algorithm>
#include <cstdint>

#include "pexmul/allocator.h"
#include "pexmul/block_sizes.h"
#include "pexmul/kernel.h"
#include "pexmul/pack.h"

namespace pexmul {

// l2_rows x l2_cols int32 values, column-major: (r, c) at r + c * l2_rows.
// Reserved after the packed blocks of the same allocator.
struct AccumulatorBlock {
  Allocator* allocator;
  Allocator::BlockHandle handle;
  const BlockSizes* block_sizes;

  AccumulatorBlock(Allocator* alloc, const BlockSizes* sizes)
      : allocator(alloc),
        handle(alloc->Reserve<int32_t>(uint64_t(sizes->l2_rows) * uint64_t(sizes->l2_cols))),
        block_sizes(sizes) {}

  int32_t* data() const { return allocator->ResolveAs<int32_t>(handle); }
};

// Rows of the group kernel's register block: four 12-row runs.
constexpr int32_t kGroupRows = 48;

struct ComputeState {
  const KernelBase& kernel;
  const BlockSizes& block_sizes;
  AccumulatorBlock& result;
  PackedSide& lhs;
  PackedSide& rhs;
};

inline void ComputeDepthRun(ComputeState& state, int32_t start_row, int32_t start_col,
                            int32_t rhs_col, int32_t start_depth, int32_t run_depth) {
  PositionAtRun(state.lhs, start_row, start_depth);
  PositionAtRun(state.rhs, rhs_col, start_depth);
  const int32_t l2_rows = state.block_sizes.l2_rows;
  int32_t* dst = state.result.data() + (int64_t{start_col} * l2_rows + start_row);
  if (state.rhs.widened_pairs) {
    // Widened once at packing for all row blocks; only the x86 kernels read it.
    const uint8_t* lhs = state.lhs.widened_pairs ? state.lhs.widened_current() : state.lhs.current();
    SelectedWideRhsPath()->kernel(dst, l2_rows, lhs, state.rhs.widened_current(),
                                start_depth, run_depth);
    return;
  }
  state.kernel.Run(dst, 1, l2_rows, state.lhs.current(), state.rhs.current(), start_depth,
                   run_depth);
}

// After kernels that summed a * (b - 128): 128 times each row's LHS sum
// (over every depth of the block) onto that row of columns 0 .. n-1, in
// wrapping 32-bit arithmetic as the kernels sum.
inline void AddBackRhsOffset(int32_t* acc, int32_t rows, int32_t n, const int32_t* lhs_sums) {
  for (int32_t c = 0; c < n; ++c) {
    uint32_t* column = reinterpret_cast<uint32_t*>(acc) + int64_t{c} * rows;
    for (int32_t r = 0; r < rows; ++r) column[r] += static_cast<uint32_t>(lhs_sums[r]) << 7;
  }
}

// The group kernel's walk over the groups that hold the first `rows` rows
// of the block (the rows packed): per depth chunk, each group of up to 48
// of those rows (kept in L1) against every 8-column RHS run.
inline void ComputeBlockByGroups(ComputeState& state, int32_t f, int32_t n, int32_t rows_in_use) {
  const BlockSizes& bs = state.block_sizes;
  const int32_t row_end = std::min(rows_in_use, bs.l2_rows);
  const GroupKernelFn kernel = SelectedWideRhsPath()->group_kernel;
  int32_t* const acc = state.result.data();
  for (int32_t d = 0; d < bs.l2_depth; d += bs.l1_depth) {
    const int32_t ds = std::min(bs.l1_depth, bs.l2_depth - d);
    const int32_t* sums = d == 0 ? state.lhs.sums() : nullptr;
    for (int32_t r = 0; r < row_end; r += kGroupRows) {
      const int32_t rows = std::min(kGroupRows, row_end - r);
      PositionAtRun(state.lhs, r, d);
      const uint8_t* lhs = state.lhs.widened_current();
      for (int32_t c = 0; c < n; c += 8) {
        PositionAtRun(state.rhs, f + c, d);
        // The compact RHS form sits at the packed offset.
        kernel(acc + (int64_t{c} * bs.l2_rows + r), bs.l2_rows, lhs,
               state.rhs.widened() + state.rhs.position,
               rows, ds, sums != nullptr ? sums + r : nullptr);
      }
    }
  }
}

// Result columns 0 .. n-1 of the accumulator block against packed RHS
// columns f .. f+n-1; all l2_rows rows are walked, or with the group
// kernel those of the `rows` the block holds.
template <typename Format>
void ComputeBlock(ComputeState& state, int32_t f, int32_t n, int32_t rows) {
  constexpr int kRhsWidth = Format::Rhs::kWidth;
  constexpr int kLhsWidth = Format::Lhs::kWidth;
  const BlockSizes& bs = state.block_sizes;
  if (state.lhs.widened_pairs && SelectedWideRhsPath()->group_kernel != nullptr) {
    ComputeBlockByGroups(state, f, n, rows);
    return;
  }
  for (int32_t d = 0; d < bs.l2_depth; d += bs.l1_depth) {
    const int32_t ds = std::min(bs.l1_depth, bs.l2_depth - d);
    for (int32_t r = 0; r < bs.l2_rows; r += bs.l1_rows) {
      const int32_t rs = std::min(bs.l2_rows - r, bs.l1_rows);
      for (int32_t c = 0; c < n; c += kRhsWidth) {
        for (int32_t rr = 0; rr < rs; rr += kLhsWidth) {
          ComputeDepthRun(state, r + rr, c, f + c, d, ds);
        }
      }
    }
  }
  if (state.rhs.widened_pairs && SelectedWideRhsPath()->rhs_minus_128) {
    AddBackRhsOffset(state.result.data(), bs.l2_rows, n, state.lhs.sums());
  }
}

}  // namespace pexmul

#endif  // PEXMUL_COMPUTE_H_
