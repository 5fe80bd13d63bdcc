// Cache blocking of one product: how many LHS rows, RHS columns and depths
// are packed at once (L2) and how an L2 block is walked by the kernels (L1).
#ifndef PEXMUL_BLOCK_SIZES_H_
#define PEXMUL_BLOCK_SIZES_H_

#include <cstdint>

#include "pexmul/kernel_format.h"

namespace pexmul {

struct BlockSizes {
  int32_t l1_rows;
  int32_t l1_cols;
  int32_t l1_depth;
  int32_t l2_rows;
  int32_t l2_cols;
  int32_t l2_depth;
};

// rows and cols are those of the result, depth the LHS column count; the
// thread factor is the number of LHS blocks that share the L2 budget.
template <KernelFamily Family>
BlockSizes ComputeBlockSizes(int32_t rows, int32_t cols, int32_t depth, int32_t thread_factor);

inline int32_t RoundUp(int32_t value, int32_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

inline int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

}  // namespace pexmul

#endif  // PEXMUL_BLOCK_SIZES_H_
