// The kernels: 12 packed LHS rows times 8 (family 0) or 1 (family 1) packed
// RHS columns over a stretch of depth, accumulated as 32-bit sums of raw
// unsigned byte products. Zero-point offsets are applied later, when
// unpacking.
#ifndef PEXMUL_KERNEL_H_
#define PEXMUL_KERNEL_H_

#include <cstdint>

#include "pexmul/kernel_format.h"

namespace pexmul {

class KernelBase {
 public:
  virtual const char* Name() const = 0;
  // dst holds the register block's (0, 0) element; rows are contiguous
  // (dst_row_stride is always 1) and columns dst_col_stride apart. With
  // start_depth 0 the block is overwritten, otherwise added to. run_depth is
  // a positive even depth count (family 1 also accepts 0).
  virtual void Run(int32_t* dst, int64_t dst_row_stride, int64_t dst_col_stride,
                   const uint8_t* lhs, const uint8_t* rhs, int64_t start_depth,
                   int64_t run_depth) const = 0;
  virtual ~KernelBase() = default;
};

// The portable reference kernels.
void PortableKernel12x8(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                        const uint8_t* rhs, int64_t start_depth, int64_t run_depth);
void PortableKernel12x1(int32_t* dst, const uint8_t* lhs, const uint8_t* rhs,
                        int64_t start_depth, int64_t run_depth);

// The kernel bodies the running machine uses: the NEON ones on 64-bit ARM,
// 16-bit pair products of AVX2 where the processor has them, else the
// portable ones. All give identical results.
using Kernel12x8Fn = void (*)(int32_t*, int64_t, const uint8_t*, const uint8_t*, int64_t, int64_t);
using Kernel12x1Fn = void (*)(int32_t*, const uint8_t*, const uint8_t*, int64_t, int64_t);
Kernel12x8Fn SelectedKernel12x8();
// How the x86 kernels read the packed RHS of 8-column runs: the form it is
// widened to once per packed block, the same for the LHS of 12-row runs
// (null: the kernel reads the packed LHS), and the kernel over those forms:
// either a 12x8 one or one over groups of up to four 12-row runs (group
// kernel, walking the block group by group); and whether the kernel sums
// a * (b - 128) (unsigned by signed byte products) instead of a * b, so
// that 128 times each LHS row's sum must be added to the block once all
// its depths are in (the group kernel adds it itself). Null where the
// running machine keeps the RHS 8-bit.
using RhsWideningFn = void (*)(const uint8_t* packed, int64_t pairs, uint8_t* wide);
using LhsWideningFn = void (*)(const uint8_t* packed, int32_t width, int32_t l2_width,
                               int32_t l2_depth, int32_t l1_depth, uint8_t* wide);
using GroupKernelFn = void (*)(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                               const uint8_t* rhs, int32_t rows, int64_t run_depth,
                               const int32_t* lhs_sums);
// Packing from the source straight into those forms, for the LHS from a
// width-contiguous source and the RHS from a depth-contiguous one (null:
// packing and widening).
using DirectPackFn = void (*)(const uint8_t* src, int64_t stride, int32_t width, int32_t depth,
                              int32_t l2_width, int32_t l2_depth, int32_t l1_depth, uint8_t* wide,
                              int32_t* sums);
struct WideRhsPath {
  RhsWideningFn widen;
  LhsWideningFn widen_lhs;
  Kernel12x8Fn kernel;
  GroupKernelFn group_kernel;
  bool rhs_minus_128;
  DirectPackFn pack_lhs_width_contiguous;
  DirectPackFn pack_rhs_depth_contiguous;
};
const WideRhsPath* SelectedWideRhsPath();
Kernel12x1Fn SelectedKernel12x1();
// Names the implementation behind the two functions above, for benchmarks.
const char* SelectedKernelPath();

class NEON_64_Kernel12x8Depth2 : public KernelBase {
 public:
  using Format = KernelFormat12x8;
  const char* Name() const override { return "NEON, 12x8, depth 2"; }
  void Run(int32_t* dst, int64_t, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
           int64_t start_depth, int64_t run_depth) const override {
    SelectedKernel12x8()(dst, dst_col_stride, lhs, rhs, start_depth, run_depth);
  }
};

template <int N>
class NEONKernel4Nx1Depth2;

template <>
class NEONKernel4Nx1Depth2<3> : public KernelBase {
 public:
  using Format = KernelFormat12x1;
  const char* Name() const override { return "NEON intrinsics, 4Nx1, depth 2"; }
  void Run(int32_t* dst, int64_t, int64_t, const uint8_t* lhs, const uint8_t* rhs,
           int64_t start_depth, int64_t run_depth) const override {
    SelectedKernel12x1()(dst, lhs, rhs, start_depth, run_depth);
  }
};

template <KernelFamily Family, int Depth>
class DefaultKernelImpl;
template <>
class DefaultKernelImpl<Family12x8, 16> : public NEON_64_Kernel12x8Depth2 {};
template <>
class DefaultKernelImpl<Family12x1, 16> : public NEONKernel4Nx1Depth2<3> {};

template <KernelFamily Family, typename BitDepthParams>
class DefaultKernel : public DefaultKernelImpl<Family, 16> {};

}  // namespace pexmul

#endif  // PEXMUL_KERNEL_H_
