// x86-64 forms: the kernels in AVX2, where a depth pair of a cell maps onto
// the 16-bit pair products of VPMADDWD, or VPDPWSSD and the byte quads of
// VPDPBUSD with AVX-VNNI and AVX-512 VNNI (x86_avx512.cc, with its packing
// and unpack), and the packing transposition in SSE2. Only selected on
// x86-64. Each function names the instruction sets it executes beyond SSE2
// ("needs ..."): call it only where all are present (CpuFeatures).
#ifndef PEXMUL_X86_H_
#define PEXMUL_X86_H_

#include <cstdint>

#include "pexmul/kernel.h"
#include "pexmul/neon.h"

namespace pexmul {
namespace x86 {

// The CPUID and XCR0 words the features are read from (0 where the
// processor has no such leaf or the operating system no XGETBV).
struct CpuidWords {
  uint32_t leaf1_ecx;   // bit 27 OSXSAVE
  uint32_t leaf7_ebx;   // bits 5 AVX2, 16 AVX512F, 30 AVX512BW, 31 AVX512VL
  uint32_t leaf7_ecx;   // bit 11 AVX512_VNNI
  uint32_t leaf7_1_eax; // bit 4 AVX-VNNI
  uint64_t xcr0;        // bits 1-2 XMM and YMM state, 5-7 opmask and ZMM state
};
// The running processor's words (all 0 off x86-64).
CpuidWords ReadCpuidWords();
// The features they give: the VEX ones need the XMM and YMM state saved,
// the AVX-512 ones also the opmask and ZMM state.
CpuFeatures FeaturesFromCpuid(const CpuidWords& words);

// Same contract as the portable kernels; needs AVX2.
void Kernel12x8Avx2(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                    int64_t start_depth, int64_t run_depth);
// The same with one VPDPWSSD per multiply-add: in the VEX form (needs AVX2
// and AVX-VNNI) or the EVEX one (needs AVX2, AVX-512 VL and AVX-512 VNNI).
void Kernel12x8AvxVnni(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                       int64_t start_depth, int64_t run_depth);
void Kernel12x8Avx512VlVnni(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                            const uint8_t* rhs, int64_t start_depth, int64_t run_depth);
// The RHS of an 8-column run widened once for all row blocks: each 16-byte
// packed depth pair becomes 32 bytes, word j holding column j's two depths
// as 16-bit little-endian values. Needs AVX2, as Kernel12x8WideRhsAvx2 and
// the two signed-quad widenings below.
void WidenRhsPairs(const uint8_t* packed, int64_t pairs, uint8_t* wide);
// The 12x8 kernel over a widened RHS run (32 bytes per depth pair, from
// WidenRhsPairs); otherwise the contract of the portable kernel.
void Kernel12x8WideRhsAvx2(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                           const uint8_t* wide_rhs, int64_t start_depth, int64_t run_depth);
// The RHS of an 8-column run for VPDPBUSD, four depths per 32-bit word: the
// depth pairs 2q and 2q + 1 become 32 bytes at wide + 64 * q (twice the
// packed offset, as WidenRhsPairs), word j holding column j's four depths
// as b - 128 in signed bytes; an odd last pair is followed by byte 0's.
void WidenRhsSignedQuads(const uint8_t* packed, int64_t pairs, uint8_t* wide);
// The same words with quad q at wide + 32 * q: at the packed offset of its
// first pair.
void WidenRhsSignedQuadsCompact(const uint8_t* packed, int64_t pairs, uint8_t* wide);
// The 12x8 kernel over such a run with VPDPBUSD (needs AVX2 and
// AVX-VNNI): the contract of the portable kernel, except that it sums
// a * (b - 128); the caller adds 128 times each LHS row's sum.
void Kernel12x8SignedQuadRhsAvxVnni(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                                    const uint8_t* quad_rhs, int64_t start_depth,
                                    int64_t run_depth);
// The LHS of a packed block (12-row runs, depth chunks of l1_depth) that
// holds `width` source rows, in the form of the 48-row kernel: in each
// depth chunk, the runs in groups of four at twice the packed offset of
// the group's first run, for the groups that hold source rows; per four
// depths (quad q) of the chunk, 64 * V bytes at group + 64 * V * q, where
// V = ceil(rows / 16) for the group's rows (those of its runs up to the
// last source row): the 32-bit words of the rows in order, each a row's
// four depths, then zeros up to a whole 16-row vector. Needs AVX-512 F and
// BW.
void WidenLhsRowQuads(const uint8_t* packed, int32_t width, int32_t l2_width, int32_t l2_depth,
                      int32_t l1_depth, uint8_t* wide);
// `rows` (1 to 48) rows of such a group times the 8 columns of a
// compact signed-quad RHS run (WidenRhsSignedQuadsCompact) over run_depth
// (a multiple of 4) depths with 512-bit VPDPBUSD, into dst (rows
// contiguous, columns dst_col_stride apart). With lhs_sums (the group's row sums over all
// depths of the block) the block is overwritten, starting from 128 times
// each row's sum, so that it holds sum a * b once every depth chunk is in;
// without, added to. Needs AVX-512 F and VNNI.
void Kernel48x8RowQuadsAvx512Vnni(int32_t* dst, int64_t dst_col_stride, const uint8_t* row_quads,
                                  const uint8_t* quad_rhs, int32_t rows, int64_t run_depth,
                                  const int32_t* lhs_sums);
// Packing straight into the group kernel's forms, with the line sums
// PackSide gives (over the source's depths; 0 past its width): the LHS of
// a block from a width-contiguous source (row w at depth d at
// src + w + d * stride) into the WidenLhsRowQuads form of the groups that
// hold source rows, and the RHS from a depth-contiguous one (column w at
// src + w * stride) into the WidenRhsSignedQuadsCompact form of the runs
// that hold source columns. Bytes past the source's depths are 0 (0x80 in
// the RHS form), as packing and widening give them, and so are those of
// rows or columns past the source in the groups and runs written.
// Need AVX-512 F, BW and VNNI.
void PackLhsRowQuadsFromWidthContiguous(const uint8_t* src, int64_t stride, int32_t width,
                                        int32_t depth, int32_t l2_width, int32_t l2_depth,
                                        int32_t l1_depth, uint8_t* wide, int32_t* sums);
void PackRhsSignedQuadsFromDepthContiguous(const uint8_t* src, int64_t stride, int32_t width,
                                           int32_t depth, int32_t l2_width, int32_t l2_depth,
                                           int32_t l1_depth, uint8_t* wide, int32_t* sums);
// Needs AVX2.
void Kernel12x1Avx2(int32_t* dst, const uint8_t* lhs, const uint8_t* rhs, int64_t start_depth,
                    int64_t run_depth);

// The one-row dots (OneRowDotsFn) with VPMADDWD (needs AVX2), or VPDPWSSD
// in the VEX form (needs AVX2 and AVX-VNNI) or the EVEX one (needs AVX2,
// AVX-512 VL and AVX-512 VNNI).
void OneRowDotsAvx2(const uint8_t* a, const uint8_t* b, int64_t ldb, int32_t depth, int32_t cols,
                    int32_t* dots, int32_t* sums);
void OneRowDotsAvxVnni(const uint8_t* a, const uint8_t* b, int64_t ldb, int32_t depth, int32_t cols,
                       int32_t* dots, int32_t* sums);
void OneRowDotsAvx512VlVnni(const uint8_t* a, const uint8_t* b, int64_t ldb, int32_t depth,
                            int32_t cols, int32_t* dots, int32_t* sums);

// The unpack of one column as neon::UnpackColumn, 8 rows at a time in AVX2
// (identical bytes; needs AVX2).
void UnpackColumnAvx2(const neon::UnpackColumnArgs& args);
// The same 16 rows at a time in AVX-512; needs AVX-512 F and BW.
void UnpackColumnAvx512(const neon::UnpackColumnArgs& args);

// One 12 or 8 wide register block from a depth-contiguous source, as the
// NEON packers (SSE2; call only on x86-64).
void PackRegisterBlock12Sse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums);
void PackRegisterBlock8Sse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums);
// The same from a width-contiguous source (depth d's K bytes at
// src + d * stride).
void PackRegisterBlock12WidthSse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums);
void PackRegisterBlock8WidthSse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums);

}  // namespace x86
}  // namespace pexmul

#endif  // PEXMUL_X86_H_
