// NEON bodies of the packing, kernel and unpacking steps. Off ARM the same
// intrinsics come from the NEON emulation headers.
#include "pexmul/neon.h"

#include <cstring>
#include <utility>

#if defined(__aarch64__)
#include <arm_neon.h>
#else
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/arm/neon.h>
#endif

#include "pexmul/output.h"

namespace pexmul {
namespace neon {
namespace {

// Transposes the 4 x 16 bytes of one cell column with two rounds of
// interleaves into 8 cells of 4 x 2, one per depth pair, stored 2K bytes
// apart, and adds the 4 line sums.
template <int K>
inline void PackCell(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  // Each load reads 16 full bytes of a line, so a shorter source must come in through a padded
  // buffer, as PackDepthRun does for partial blocks.
  const uint8x16_t l0 = vld1q_u8(src);
  const uint8x16_t l1 = vld1q_u8(src + stride);
  const uint8x16_t l2 = vld1q_u8(src + 2 * stride);
  const uint8x16_t l3 = vld1q_u8(src + 3 * stride);
  const uint8x16x2_t z01 = vzipq_u8(l0, l1);
  const uint8x16x2_t z23 = vzipq_u8(l2, l3);
  // After the byte interleave z01.val[0] runs l0[0] l1[0] l0[1] l1[1] and so on. Interleaving
  // 16-bit units with z23 then gives l0[0] l1[0] l2[0] l3[0] l0[1] l1[1] l2[1] l3[1], one whole
  // cell in 8 bytes.
  const uint16x8x2_t lo = vzipq_u16(vreinterpretq_u16_u8(z01.val[0]), vreinterpretq_u16_u8(z23.val[0]));
  const uint16x8x2_t hi = vzipq_u16(vreinterpretq_u16_u8(z01.val[1]), vreinterpretq_u16_u8(z23.val[1]));
  const uint8x16_t pairs[4] = {vreinterpretq_u8_u16(lo.val[0]), vreinterpretq_u8_u16(lo.val[1]),
                               vreinterpretq_u8_u16(hi.val[0]), vreinterpretq_u8_u16(hi.val[1])};
  for (int q = 0; q < 4; ++q) {
    // Each vector holds two consecutive depth pairs. With K = 12 a pair takes 24 bytes, so q = 1
    // stores at 48 and 72; the gaps belong to the run's other cells.
    vst1_u8(dst + (2 * q) * 2 * K, vget_low_u8(pairs[q]));
    vst1_u8(dst + (2 * q + 1) * 2 * K, vget_high_u8(pairs[q]));
  }
  const uint32x4_t s0 = vpaddlq_u16(vpaddlq_u8(l0));
  const uint32x4_t s1 = vpaddlq_u16(vpaddlq_u8(l1));
  const uint32x4_t s2 = vpaddlq_u16(vpaddlq_u8(l2));
  const uint32x4_t s3 = vpaddlq_u16(vpaddlq_u8(l3));
  // Two rounds of pairwise adds leave the sum of line i in lane i, at most 16 * 255 = 4080.
  const uint32x4_t total = vpaddq_u32(vpaddq_u32(s0, s1), vpaddq_u32(s2, s3));
  // A line's sum builds up over successive register blocks, so this adds to the stored value;
  // PackSide zeroes the sums beforehand.
  vst1q_s32(sums, vaddq_s32(vld1q_s32(sums), vreinterpretq_s32_u32(total)));
}

template <int K>
inline void PackCells(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  for (int c = 0; c < K / 4; ++c) PackCell<K>(src + 4 * c * stride, stride, dst + 8 * c, sums + 4 * c);
}

// acc[col][cell] += lhs cells (one depth) x column col's value of depth J.
template <int Col, int J>
inline void MultiplyColumn(uint32x4_t (&acc)[8][3], const uint16x4_t (&lhs)[3], uint16x8_t rhs0,
                           uint16x8_t rhs1) {
  // An RHS cell holds four columns at the first depth, then the same four at the second, hence 4 *
  // J. Column 6 at J = 1 is lane 2 + 4 = 6 of rhs1. The intrinsic needs a constant lane, so Col
  // and J are template parameters.
  const uint16x8_t rhs = Col < 4 ? rhs0 : rhs1;
  acc[Col][0] = vmlal_laneq_u16(acc[Col][0], lhs[0], rhs, Col % 4 + 4 * J);
  acc[Col][1] = vmlal_laneq_u16(acc[Col][1], lhs[1], rhs, Col % 4 + 4 * J);
  acc[Col][2] = vmlal_laneq_u16(acc[Col][2], lhs[2], rhs, Col % 4 + 4 * J);
}

template <int J, int... Cols>
inline void MultiplyColumns(uint32x4_t (&acc)[8][3], const uint16x4_t (&lhs)[3], uint16x8_t rhs0,
                            uint16x8_t rhs1, std::integer_sequence<int, Cols...>) {
  (MultiplyColumn<Cols, J>(acc, lhs, rhs0, rhs1), ...);
}

// Rounding shift right by shift of 64-bit products, ties away from zero:
// negative values are lowered by one before the rounding shift.
// With shift 0 the values are only narrowed.
template <bool kShift>
inline int32x4_t RoundingShift(int64x2_t lo, int64x2_t hi, int64x2_t minus_shift) {
  if (!kShift) return vcombine_s32(vqmovn_s64(lo), vqmovn_s64(hi));
  // For a nonzero shift minus_shift is negative, so the AND keeps the value's sign bit and the
  // shift by 63 spreads it to -1 or 0. With value -3 and shift 1, -3 becomes -4 and then (-4 + 1)
  // >> 1 = -2, as in Requantize; without the fix the result would be -1.
  const int64x2_t fix_lo = vshrq_n_s64(vandq_s64(lo, minus_shift), 63);
  const int64x2_t fix_hi = vshrq_n_s64(vandq_s64(hi, minus_shift), 63);
  lo = vrshlq_s64(vqaddq_s64(lo, fix_lo), minus_shift);
  hi = vrshlq_s64(vqaddq_s64(hi, fix_hi), minus_shift);
  return vcombine_s32(vqmovn_s64(lo), vqmovn_s64(hi));
}

template <bool kPerRowLhs, bool kPerRowStage, bool kShift>
struct ColumnUnpacker {
  // Held by reference, so the arguments must outlive the unpacker. It stays the first member
  // because the initializers below read it.
  const UnpackColumnArgs& a;
  int32x4_t rhs_offset = vdupq_n_s32(a.rhs_offset);
  int32x4_t rhs_sum = vdupq_n_s32(a.rhs_sum);
  // depth x rhs_offset once per column.
  int32x4_t depth_rhs_offset = vdupq_n_s32(WrappingMul(a.depth, a.rhs_offset));
  // Negative because vrshlq_s64 shifts right for negative counts.
  int64x2_t minus_shift = vdupq_n_s64(-int64_t{a.result_shift});

  // Four rows from r on, as saturated 32-bit values.
  int32x4_t Four(int32_t r) const {
    const int32x4_t lhs_offset = kPerRowLhs ? vld1q_s32(a.lhs_offsets + r) : vdupq_n_s32(a.lhs_offset);
    int32x4_t x = vld1q_s32(a.acc + r);
    // These three steps must match AddOffsetTerms bit for bit. Multiplying depth by rhs_offset
    // first changes nothing, since all products and sums wrap modulo 2^32.
    x = vmlaq_s32(x, vld1q_s32(a.lhs_sums + r), rhs_offset);
    x = vmlaq_s32(x, lhs_offset, rhs_sum);
    x = vmlaq_s32(x, lhs_offset, depth_rhs_offset);
    const int32x4_t offset =
        kPerRowStage ? vld1q_s32(a.result_offsets + r) : vdupq_n_s32(a.result_offset);
    const int32x4_t multiplier =
        kPerRowStage ? vld1q_s32(a.result_multipliers + r) : vdupq_n_s32(a.result_multiplier);
    const int32x4_t s = vaddq_s32(x, offset);
    const int64x2_t lo = vmull_s32(vget_low_s32(s), vget_low_s32(multiplier));
    const int64x2_t hi = vmull_high_s32(s, multiplier);
    return RoundingShift<kShift>(lo, hi, minus_shift);
  }

  // Rows go in sixteens, then fours, then singly, so no load or store passes the last row. For 23
  // rows that is 0..15, 16..19 and 20..22.
  void Run() const {
    int32_t r = 0;
    for (; r + 16 <= a.rows; r += 16) {
      const int16x8_t h0 = vcombine_s16(vqmovn_s32(Four(r)), vqmovn_s32(Four(r + 4)));
      const int16x8_t h1 = vcombine_s16(vqmovn_s32(Four(r + 8)), vqmovn_s32(Four(r + 12)));
      // Values saturate at 32, 16 and then 8 bits. Each range contains 0..255, so the outcome
      // equals the single clamp in Requantize.
      vst1q_u8(a.dst + r, vcombine_u8(vqmovun_s16(h0), vqmovun_s16(h1)));
    }
    for (; r + 4 <= a.rows; r += 4) {
      const uint8x8_t bytes = vqmovun_s16(vcombine_s16(vqmovn_s32(Four(r)), vdup_n_s16(0)));
      uint8_t out[8];
      vst1_u8(out, bytes);
      // Copies four bytes out of the eight stored, leaving the destination after row r + 3
      // untouched.
      std::memcpy(a.dst + r, out, 4);
    }
    for (; r < a.rows; ++r) {
      const int32_t lhs_offset = kPerRowLhs ? a.lhs_offsets[r] : a.lhs_offset;
      const int32_t x =
          AddOffsetTerms(a.acc[r], a.lhs_sums[r], a.rhs_sum, lhs_offset, a.rhs_offset, a.depth);
      a.dst[r] = Requantize(x, kPerRowStage ? a.result_offsets[r] : a.result_offset,
                            kPerRowStage ? a.result_multipliers[r] : a.result_multiplier,
                            a.result_shift);
    }
  }
};

template <bool kPerRowLhs, bool kPerRowStage>
void UnpackColumnWith(const UnpackColumnArgs& args) {
  if (args.result_shift != 0) {
    ColumnUnpacker<kPerRowLhs, kPerRowStage, true>{args}.Run();
  } else {
    ColumnUnpacker<kPerRowLhs, kPerRowStage, false>{args}.Run();
  }
}

}  // namespace

void PackRegisterBlock12(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  PackCells<12>(src, stride, dst, sums);
}

void PackRegisterBlock8(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  PackCells<8>(src, stride, dst, sums);
}

// With one line per run the packed order equals the source order, so a plain copy is enough.
void PackRegisterBlock1(const uint8_t* src, uint8_t* dst, int32_t* sums) {
  const uint8x16_t line = vld1q_u8(src);
  vst1q_u8(dst, line);
  sums[0] += static_cast<int32_t>(vaddvq_u16(vpaddlq_u8(line)));
}

void Kernel12x8(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                int64_t start_depth, int64_t run_depth) {
  // Unsigned sums wrap modulo 2^32, giving the same bits as the int32 results they are stored
  // into.
  uint32x4_t acc[8][3];
  for (auto& col : acc) {
    for (auto& a : col) a = vdupq_n_u32(0);
  }
  constexpr auto kCols = std::make_integer_sequence<int, 8>();
  for (int64_t d = 0; d < run_depth; d += 2) {
    const uint16x8_t rhs0 = vmovl_u8(vld1_u8(rhs));
    const uint16x8_t rhs1 = vmovl_u8(vld1_u8(rhs + 8));
    const uint16x8_t l0 = vmovl_u8(vld1_u8(lhs));
    const uint16x8_t l1 = vmovl_u8(vld1_u8(lhs + 8));
    const uint16x8_t l2 = vmovl_u8(vld1_u8(lhs + 16));
    // The low half of each widened LHS cell is the first depth of the pair, the high half the
    // second.
    const uint16x4_t first[3] = {vget_low_u16(l0), vget_low_u16(l1), vget_low_u16(l2)};
    const uint16x4_t second[3] = {vget_high_u16(l0), vget_high_u16(l1), vget_high_u16(l2)};
    MultiplyColumns<0>(acc, first, rhs0, rhs1, kCols);
    MultiplyColumns<1>(acc, second, rhs0, rhs1, kCols);
    lhs += 24;
    rhs += 16;
  }
  for (int col = 0; col < 8; ++col) {
    uint32_t* out = reinterpret_cast<uint32_t*>(dst + col * dst_col_stride);
    for (int cell = 0; cell < 3; ++cell) {
      uint32x4_t v = acc[col][cell];
      // The chunk at depth 0 overwrites dst, so dst needs no clearing, but that chunk must run
      // before the later ones, which add to it.
      if (start_depth != 0) v = vaddq_u32(v, vld1q_u32(out + 4 * cell));
      vst1q_u32(out + 4 * cell, v);
    }
  }
}

void Kernel12x1(int32_t* dst, const uint8_t* lhs, const uint8_t* rhs, int64_t start_depth,
                int64_t run_depth) {
  uint32x4_t acc[3] = {vdupq_n_u32(0), vdupq_n_u32(0), vdupq_n_u32(0)};
  for (int64_t d = 0; d < run_depth; d += 2) {
    for (int cell = 0; cell < 3; ++cell) {
      const uint16x8_t l = vmovl_u8(vld1_u8(lhs + 8 * cell));
      // The RHS cell is 1 x 2, so rhs[0] and rhs[1] are the column's values at the two depths of
      // the pair.
      acc[cell] = vmlal_n_u16(acc[cell], vget_low_u16(l), rhs[0]);
      acc[cell] = vmlal_n_u16(acc[cell], vget_high_u16(l), rhs[1]);
    }
    lhs += 24;
    rhs += 2;
  }
  uint32_t* out = reinterpret_cast<uint32_t*>(dst);
  for (int cell = 0; cell < 3; ++cell) {
    uint32x4_t v = acc[cell];
    if (start_depth != 0) v = vaddq_u32(v, vld1q_u32(out + 4 * cell));
    vst1q_u32(out + 4 * cell, v);
  }
}

void UnpackColumn(const UnpackColumnArgs& args) {
  const bool per_row_lhs = args.lhs_offsets != nullptr;
  // Stands for the multipliers too: result_multipliers must be non-null whenever result_offsets
  // is. ColumnArgs fills both from the same stage.
  const bool per_row_stage = args.result_offsets != nullptr;
  if (per_row_lhs && per_row_stage) {
    UnpackColumnWith<true, true>(args);
  } else if (per_row_lhs) {
    UnpackColumnWith<true, false>(args);
  } else if (per_row_stage) {
    UnpackColumnWith<false, true>(args);
  } else {
    UnpackColumnWith<false, false>(args);
  }
}

}  // namespace neon
}  // namespace pexmul
