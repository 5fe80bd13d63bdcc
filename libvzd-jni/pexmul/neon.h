// The NEON forms of the packing, kernel and unpacking steps. They are built
// from NEON intrinsics on every machine (emulated where there is no NEON
// unit) so that they can be compared bit for bit with the portable forms.
#ifndef PEXMUL_NEON_H_
#define PEXMUL_NEON_H_

#include <cstdint>

namespace pexmul {
namespace neon {

// One K x 16 register block from a depth-contiguous source (line k at
// src + k * stride): writes 16K packed bytes to dst and adds the K line sums
// to sums[0 .. K-1].
void PackRegisterBlock12(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums);
void PackRegisterBlock8(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums);
void PackRegisterBlock1(const uint8_t* src, uint8_t* dst, int32_t* sums);

// The kernels, with the arguments of KernelBase::Run.
void Kernel12x8(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                int64_t start_depth, int64_t run_depth);
void Kernel12x1(int32_t* dst, const uint8_t* lhs, const uint8_t* rhs, int64_t start_depth,
                int64_t run_depth);

// Unpacks rows [0, rows) of one result column. Per-row values are read at
// index r of the given arrays; a null array means the matching uniform
// value applies to every row.
struct UnpackColumnArgs {
  const int32_t* acc;           // raw sums of the column, one per row
  const int32_t* lhs_sums;      // one per row
  const int32_t* lhs_offsets;   // one per row, or null
  int32_t lhs_offset;           // used when lhs_offsets is null
  int32_t rhs_offset;
  int32_t rhs_sum;
  int32_t depth;
  const int32_t* result_offsets;      // one per row, or null
  const int32_t* result_multipliers;  // one per row, or null
  int32_t result_offset;
  int32_t result_multiplier;
  int32_t result_shift;
  uint8_t* dst;  // rows contiguous bytes
  int32_t rows;
};
void UnpackColumn(const UnpackColumnArgs& args);

}  // namespace neon
}  // namespace pexmul

#endif  // PEXMUL_NEON_H_
