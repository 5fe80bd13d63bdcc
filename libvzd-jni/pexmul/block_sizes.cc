/*
 * Splits a matrix product into cache-sized blocks. The outer sizes are chosen first, columns from
 * the depth and rows from the space left, and the inner depth and rows then subdivide them. Each
 * later step uses earlier results, so the order matters.
 */
#include "pexmul/block_sizes.h"

#include <algorithm>

namespace pexmul {
namespace {

constexpr int64_t kL2Bytes = 393216;
constexpr float kL2RhsShare = 0.75f;
constexpr int64_t kL1Bytes = 16384;

constexpr int32_t MaxL1Depth(KernelFamily family) { return family == Family12x8 ? 800 : 1256; }

}  // namespace

template <KernelFamily Family>
BlockSizes ComputeBlockSizes(int32_t rows, int32_t cols, int32_t depth, int32_t thread_factor) {
  BlockSizes s;
  s.l2_depth = RoundUp(depth, 16);

  // At depth 256 this gives 1536 * 0.75 = 1152 columns, so 2000 columns become two blocks of 1000.
  const int32_t max_cols =
      std::max(static_cast<int32_t>(static_cast<float>(kL2Bytes / s.l2_depth) * kL2RhsShare), 1);
  const int32_t col_blocks = std::max(CeilDiv(cols, max_cols), 1);
  s.l2_cols = CeilDiv(cols, col_blocks);
  if (Family == Family12x8) s.l2_cols = RoundUp(s.l2_cols, 8);
  s.l1_cols = s.l2_cols;

  // 64-bit so that very deep products cannot overflow; the result is at
  // least 1 either way.
  const int64_t per_row = int64_t{thread_factor} * (s.l2_depth + 4 * int64_t{s.l2_cols});
  // With those 1000 columns and thread_factor 1, 137216 / 4256 gives 32 rows. 100 rows then make
  // four blocks of 25, rounded up to 36.
  const int64_t max_rows64 = (kL2Bytes - int64_t{s.l2_depth} * s.l2_cols) / per_row;
  const int32_t max_rows = static_cast<int32_t>(std::max<int64_t>(max_rows64, 1));
  const int32_t row_blocks = std::max(CeilDiv(rows, max_rows), 1);
  s.l2_rows = RoundUp(CeilDiv(rows, row_blocks), 12);

  // For Family12x8 a depth of 2000 needs three chunks of 667, rounded up to 672.
  const int32_t depth_chunks = std::max(CeilDiv(s.l2_depth, MaxL1Depth(Family)), 1);
  s.l1_depth = RoundUp(CeilDiv(s.l2_depth, depth_chunks), 16);

  const int32_t max_l1_rows = static_cast<int32_t>(
      std::max<int64_t>(kL1Bytes / (s.l1_depth + 4 * int64_t{s.l2_cols}), 1));
  const int32_t l1_row_blocks = std::max(CeilDiv(s.l2_rows, max_l1_rows), 1);
  s.l1_rows = RoundUp(CeilDiv(s.l2_rows, l1_row_blocks), 12);
  return s;
}

template BlockSizes ComputeBlockSizes<Family12x8>(int32_t, int32_t, int32_t, int32_t);
template BlockSizes ComputeBlockSizes<Family12x1>(int32_t, int32_t, int32_t, int32_t);

}  // namespace pexmul
