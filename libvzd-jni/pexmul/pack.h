// Packing of operand blocks into the cell layout the kernels read in order,
// with the per-line sums the unpack stage needs for the zero-point offsets.
//
// A depth chunk starting at depth s holds D(s) = min(l1_depth, l2_depth - s)
// packed depths and occupies l2_width * D(s) bytes from s * l2_width. Inside
// it runs of K width lines follow in width order; a run holds D(s) / 16
// register blocks of 8 depth pairs; a depth pair holds the run's cells in
// width order; a 4 x 2 cell holds its 4 lines at the first depth, then at the
// second.
#ifndef PEXMUL_PACK_H_
#define PEXMUL_PACK_H_

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pexmul/allocator.h"
#include "pexmul/neon.h"
#include "pexmul/simd_path.h"
#include "pexmul/x86.h"

namespace pexmul {

// Descriptor of one packed block. Plain data: a second reader copies it and
// positions its copy.
struct PackedSide {
  int32_t l1_width;
  int32_t l1_depth;
  int32_t l2_width;
  int32_t l2_depth;
  Allocator* allocator;
  Allocator::BlockHandle data_handle;
  Allocator::BlockHandle sums_handle;
  int32_t position;
  // With widened pairs the data block holds, after the packed bytes, the
  // depth pairs of the runs again in the selected kernel's form
  // (SelectedWideRhsPath: 16-bit values, signed quads or row quads), at
  // twice the packed offset (the compact signed quads at the packed offset).
  bool widened_pairs;

  // Reserves the data and then the sums block; the allocator must be open.
  PackedSide(Allocator* alloc, int32_t l1w, int32_t l1d, int32_t l2w, int32_t l2d,
             bool widened = false)
      : l1_width(l1w),
        l1_depth(l1d),
        l2_width(l2w),
        l2_depth(l2d),
        allocator(alloc),
        data_handle(alloc->Reserve<uint8_t>(packed_bytes(l2w, l2d) * (widened ? 3 : 1))),
        sums_handle(alloc->Reserve<int32_t>(uint64_t(l2w))),
        position(0),
        widened_pairs(widened) {}

  static uint64_t packed_bytes(int32_t l2w, int32_t l2d) { return uint64_t(l2w) * uint64_t(l2d); }
  uint8_t* data() const { return allocator->ResolveAs<uint8_t>(data_handle); }
  uint8_t* current() const { return data() + position; }
  uint8_t* widened() const { return data() + packed_bytes(l2_width, l2_depth); }
  const uint8_t* widened_current() const { return widened() + 2 * int64_t{position}; }
  int32_t* sums() const { return allocator->ResolveAs<int32_t>(sums_handle); }
};

// Start of the run at width w (a multiple of K) in the depth chunk at s (a
// multiple of l1_depth).
inline void PositionAtRun(PackedSide& side, int32_t w, int32_t s) {
  side.position = w * std::min(side.l1_depth, side.l2_depth - s) + s * side.l2_width;
}

// How a source block is laid out: depth-contiguous puts (w, d) at
// w * stride + d (row-major LHS, column-major RHS), width-contiguous at
// w + d * stride (column-major LHS, row-major RHS).
enum class SideOrder { DepthContiguous, WidthContiguous };

template <SideOrder Order>
struct SideSource {
  const uint8_t* data;
  int32_t width;
  int32_t depth;
  int32_t stride;

  const uint8_t* At(int32_t w, int32_t d) const {
    return Order == SideOrder::DepthContiguous ? data + int64_t{w} * stride + d
                                               : data + w + int64_t{d} * stride;
  }
};

constexpr int kRegisterBlockDepth = 16;

// The reference transposition of one K x 16 register block whose element
// (k, d) is at src[k * line_stride + d] (depth-contiguous) or
// src[k + d * line_stride] (width-contiguous).
template <int K, SideOrder Order>
void PackRegisterBlockPortable(const uint8_t* src, int64_t line_stride, uint8_t* dst,
                               int32_t* sums) {
  auto at = [&](int k, int d) -> uint8_t {
    return Order == SideOrder::DepthContiguous ? src[k * line_stride + d]
                                               : src[k + d * line_stride];
  };
  if (K == 1) {
    for (int d = 0; d < kRegisterBlockDepth; ++d) dst[d] = at(0, d);
  } else {
    for (int p = 0; p < 8; ++p) {
      for (int c = 0; c < K / 4; ++c) {
        for (int j = 0; j < 2; ++j) {
          for (int i = 0; i < 4; ++i) dst[p * 2 * K + c * 8 + j * 4 + i] = at(4 * c + i, 2 * p + j);
        }
      }
    }
  }
  for (int k = 0; k < K; ++k) {
    int32_t sum = 0;
    for (int d = 0; d < kRegisterBlockDepth; ++d) sum += at(k, d);
    sums[k] += sum;
  }
}

template <int K, SideOrder Order, SimdPath Path>
void PackRegisterBlock(const uint8_t* src, int64_t line_stride, PackedSide& side, int32_t w) {
  uint8_t* dst = side.current();
  int32_t* sums = side.sums() + w;
  if (Path == SimdPath::Neon && Order == SideOrder::DepthContiguous) {
    if (K == 12) {
      neon::PackRegisterBlock12(src, line_stride, dst, sums);
    } else if (K == 8) {
      neon::PackRegisterBlock8(src, line_stride, dst, sums);
    } else {
      neon::PackRegisterBlock1(src, dst, sums);
    }
  } else if (Path == SimdPath::X86 && K != 1) {
    if (Order == SideOrder::DepthContiguous) {
      (K == 12 ? x86::PackRegisterBlock12Sse2 : x86::PackRegisterBlock8Sse2)(src, line_stride, dst,
                                                                             sums);
    } else {
      (K == 12 ? x86::PackRegisterBlock12WidthSse2 : x86::PackRegisterBlock8WidthSse2)(
          src, line_stride, dst, sums);
    }
  } else {
    PackRegisterBlockPortable<K, Order>(src, line_stride, dst, sums);
  }
  side.position += kRegisterBlockDepth * K;
}

// Packs the register blocks of the run of n (1..K) lines at width w over the
// e depths from s, starting at the side's current position.
template <int K, SideOrder Order, SimdPath Path>
void PackDepthRun(PackedSide& side, const SideSource<Order>& src, int32_t w, int32_t n, int32_t s,
                  int32_t e) {
  int32_t t = s;
  if (n == K) {
    for (; t + kRegisterBlockDepth <= s + e; t += kRegisterBlockDepth) {
      PackRegisterBlock<K, Order, Path>(src.At(w, t), src.stride, side, w);
    }
  }
  // Partial blocks go through a zeroed buffer in the source's own order.
  for (; t < s + e; t += kRegisterBlockDepth) {
    const int32_t depths = std::min(kRegisterBlockDepth, s + e - t);
    uint8_t buffer[K * kRegisterBlockDepth];
    std::memset(buffer, 0, sizeof buffer);
    if (Order == SideOrder::DepthContiguous) {
      for (int k = 0; k < n; ++k) std::memcpy(buffer + k * kRegisterBlockDepth, src.At(w + k, t), depths);
      PackRegisterBlock<K, Order, Path>(buffer, kRegisterBlockDepth, side, w);
    } else {
      for (int d = 0; d < depths; ++d) std::memcpy(buffer + d * K, src.At(w, t + d), n);
      PackRegisterBlock<K, Order, Path>(buffer, K, side, w);
    }
  }
}

// Packs a whole source block (width <= l2_width, depth <= l2_depth) and
// sets the sums of every width line, 0 beyond the source width.
template <int K, SideOrder Order, SimdPath Path = kDefaultPath>
void PackSide(PackedSide& side, const SideSource<Order>& src) {
  std::memset(side.sums(), 0, sizeof(int32_t) * side.l2_width);
  if (src.depth < 1) return;
  for (int32_t s = 0; s < src.depth; s += side.l1_depth) {
    const int32_t e = std::min(src.depth - s, side.l1_depth);
    for (int32_t v = 0; v < src.width; v += side.l1_width) {
      const int32_t m = std::min(src.width - v, side.l1_width);
      for (int32_t w = v; w < v + m; w += K) {
        PositionAtRun(side, w, s);
        PackDepthRun<K, Order, Path>(side, src, w, std::min(K, v + m - w), s, e);
      }
    }
  }
}

}  // namespace pexmul

#endif  // PEXMUL_PACK_H_
