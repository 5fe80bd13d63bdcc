// The kernels: 12 packed LHS rows times 8 (family 0) or 1 (family 1) packed
// RHS columns over a stretch of depth, accumulated as 32-bit sums of raw
// unsigned byte products. Zero-point offsets are applied later, when
// unpacking.
#ifndef PEXMUL_KERNEL_H_
#define PEXMUL_KERNEL_H_

#include <cstdint>

#include "pexmul/kernel_format.h"
#include "pexmul/neon.h"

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

using Kernel12x8Fn = void (*)(int32_t*, int64_t, const uint8_t*, const uint8_t*, int64_t, int64_t);
using Kernel12x1Fn = void (*)(int32_t*, const uint8_t*, const uint8_t*, int64_t, int64_t);
// How the x86 kernels read the packed RHS of 8-column runs: the form it is
// widened to once per packed block, the same for the LHS of 12-row runs
// (null: the kernel reads the packed LHS), and the kernel over those forms:
// either a 12x8 one or one over groups of up to four 12-row runs (group
// kernel, walking the block group by group); and whether the kernel sums
// a * (b - 128) (unsigned by signed byte products) instead of a * b, so
// that 128 times each LHS row's sum must be added to the block once all
// its depths are in (the group kernel adds it itself).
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
// For one row a of `depth` bytes and the `cols` columns of a column-major
// matrix b (column c at b + c * ldb): dots[c] = sum of a[d] * b[c][d] and
// sums[c] = sum of b[c][d], both wrapping in 32 bits.
using OneRowDotsFn = void (*)(const uint8_t* a, const uint8_t* b, int64_t ldb, int32_t depth,
                              int32_t cols, int32_t* dots, int32_t* sums);
using UnpackColumnFn = void (*)(const neon::UnpackColumnArgs& args);

// The instruction sets the paths execute beyond the baseline of the target
// (SSE2 on x86-64), each true only where the processor has it and, for the
// x86 vector registers, the operating system saves them (XCR0).
struct CpuFeatures {
  bool neon = false;
  bool avx2 = false;
  bool avx_vnni = false;  // the VEX forms of VPDPWSSD and VPDPBUSD
  bool avx512f = false;
  bool avx512bw = false;
  bool avx512vl = false;  // with avx512vnni: the EVEX forms on 256-bit registers
  bool avx512vnni = false;
};

// Whether every instruction set of `need` is in `have`.
bool HasAll(const CpuFeatures& have, const CpuFeatures& need);

// The running machine's features, read once.
const CpuFeatures& DetectedCpuFeatures();

// One implementation of the hot loops, and what the product runs on it.
enum class KernelPath { Portable, Neon, Avx2, AvxVnni, Avx512Vnni };
struct KernelPathEntry {
  KernelPath path;
  const char* name;
  // Every instruction set its functions execute: the path is taken only
  // where all of them are present.
  CpuFeatures uses;
  Kernel12x8Fn kernel12x8;
  Kernel12x1Fn kernel12x1;
  const WideRhsPath* wide_rhs;    // null: the 12x8 kernels read the packed RHS
  OneRowDotsFn one_row_dots;      // null: one-row products take the blocked path
  UnpackColumnFn unpack_column;   // null: the x86 vector unpack goes row by row
};

// The entry of a path.
const KernelPathEntry& KernelPathTable(KernelPath path);
// The most capable path whose instruction sets all are in `features`.
KernelPath ChooseKernelPath(const CpuFeatures& features);
// Whether the running machine executes the path.
bool KernelPathRuns(KernelPath path);

// Tests only: products started while it lives run on `path` (one the
// machine runs, or the process ends), then again on the chosen one. Not to
// be created or destroyed while a product runs.
class ScopedKernelPathForTesting {
 public:
  explicit ScopedKernelPathForTesting(KernelPath path);
  ~ScopedKernelPathForTesting();
  ScopedKernelPathForTesting(const ScopedKernelPathForTesting&) = delete;
  ScopedKernelPathForTesting& operator=(const ScopedKernelPathForTesting&) = delete;
};

// The parts of the selected path (ChooseKernelPath of the detected
// features, unless a test forces one). All paths give identical results.
Kernel12x8Fn SelectedKernel12x8();
Kernel12x1Fn SelectedKernel12x1();
// Null where the running path keeps the RHS 8-bit.
const WideRhsPath* SelectedWideRhsPath();
OneRowDotsFn SelectedOneRowDots();
UnpackColumnFn SelectedUnpackColumn();
// Names the selected path, for benchmarks.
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
