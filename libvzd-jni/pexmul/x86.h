// x86-64 forms: the kernels in AVX2, where a depth pair of a cell maps onto
// the 16-bit pair products of VPMADDWD, or the byte quads of VPDPBUSD with
// AVX-VNNI and AVX-512 VNNI (x86_avx512.cc, with its packing and unpack),
// and the packing transposition in SSE2. Only selected on x86-64.
#ifndef PEXMUL_X86_H_
#define PEXMUL_X86_H_

#include <cstdint>

#include "pexmul/neon.h"

namespace pexmul {
namespace x86 {

// True when the processor runs AVX2 (always false off x86-64).
bool HasAvx2();
// True when it also runs the AVX-VNNI pair multiply-add (VPDPWSSD).
bool HasAvxVnni();
// True when it runs AVX-512 (F, BW) with its VNNI byte dot products.
bool HasAvx512Vnni();

// Same contract as the portable kernels; call only when HasAvx2().
void Kernel12x8Avx2(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                    int64_t start_depth, int64_t run_depth);
// The same with one VPDPWSSD per multiply-add; call only when HasAvxVnni().
void Kernel12x8AvxVnni(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                       int64_t start_depth, int64_t run_depth);
// The RHS of an 8-column run widened once for all row blocks: each 16-byte
// packed depth pair becomes 32 bytes, word j holding column j's two depths
// as 16-bit little-endian values.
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
// The 12x8 kernel over such a run with VPDPBUSD (call only when
// HasAvxVnni()): the contract of the portable kernel, except that it sums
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
// four depths, then zeros up to a whole 16-row vector. Call only when
// HasAvx512Vnni().
void WidenLhsRowQuads(const uint8_t* packed, int32_t width, int32_t l2_width, int32_t l2_depth,
                      int32_t l1_depth, uint8_t* wide);
// `rows` (1 to 48) rows of such a group times the 8 columns of a
// compact signed-quad RHS run (WidenRhsSignedQuadsCompact) over run_depth
// (a multiple of 4) depths with 512-bit VPDPBUSD, into dst (rows
// contiguous, columns dst_col_stride apart). With lhs_sums (the group's row sums over all
// depths of the block) the block is overwritten, starting from 128 times
// each row's sum, so that it holds sum a * b once every depth chunk is in;
// without, added to. Call only when HasAvx512Vnni().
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
// Call only when HasAvx512Vnni().
void PackLhsRowQuadsFromWidthContiguous(const uint8_t* src, int64_t stride, int32_t width,
                                        int32_t depth, int32_t l2_width, int32_t l2_depth,
                                        int32_t l1_depth, uint8_t* wide, int32_t* sums);
void PackRhsSignedQuadsFromDepthContiguous(const uint8_t* src, int64_t stride, int32_t width,
                                           int32_t depth, int32_t l2_width, int32_t l2_depth,
                                           int32_t l1_depth, uint8_t* wide, int32_t* sums);
void Kernel12x1Avx2(int32_t* dst, const uint8_t* lhs, const uint8_t* rhs, int64_t start_depth,
                    int64_t run_depth);

// For one row a of `depth` bytes and the `cols` columns of a column-major
// matrix b (column c at b + c * ldb): dots[c] = sum of a[d] * b[c][d] and
// sums[c] = sum of b[c][d], both wrapping in 32 bits. Call only when HasAvx2().
void OneRowDotsAvx2(const uint8_t* a, const uint8_t* b, int64_t ldb, int32_t depth, int32_t cols,
                    int32_t* dots, int32_t* sums);
// The same with VPDPWSSD; call only when HasAvxVnni().
void OneRowDotsAvxVnni(const uint8_t* a, const uint8_t* b, int64_t ldb, int32_t depth, int32_t cols,
                       int32_t* dots, int32_t* sums);

// The unpack of one column as neon::UnpackColumn, 8 rows at a time in AVX2
// (identical bytes). Call only when HasAvx2().
void UnpackColumnAvx2(const neon::UnpackColumnArgs& args);
// The same 16 rows at a time in AVX-512; call only when HasAvx512Vnni().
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
