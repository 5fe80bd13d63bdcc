#include "pexmul/kernel.h"

#include "pexmul/neon.h"
#include "pexmul/x86.h"

namespace pexmul {

// Sums are kept unsigned so that they wrap like the 32-bit vector lanes.
void PortableKernel12x8(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                        const uint8_t* rhs, int64_t start_depth, int64_t run_depth) {
  uint32_t acc[8][12] = {};
  for (int64_t d = 0; d < run_depth; d += 2) {
    for (int j = 0; j < 2; ++j) {
      for (int col = 0; col < 8; ++col) {
        const uint32_t b = rhs[(col / 4) * 8 + j * 4 + col % 4];
        for (int row = 0; row < 12; ++row) {
          acc[col][row] += uint32_t{lhs[(row / 4) * 8 + j * 4 + row % 4]} * b;
        }
      }
    }
    lhs += 24;
    rhs += 16;
  }
  for (int col = 0; col < 8; ++col) {
    int32_t* out = dst + col * dst_col_stride;
    for (int row = 0; row < 12; ++row) {
      const uint32_t prior = start_depth != 0 ? static_cast<uint32_t>(out[row]) : 0;
      out[row] = static_cast<int32_t>(acc[col][row] + prior);
    }
  }
}

void PortableKernel12x1(int32_t* dst, const uint8_t* lhs, const uint8_t* rhs,
                        int64_t start_depth, int64_t run_depth) {
  uint32_t acc[12] = {};
  for (int64_t d = 0; d < run_depth; d += 2) {
    for (int j = 0; j < 2; ++j) {
      const uint32_t b = rhs[j];
      for (int row = 0; row < 12; ++row) {
        acc[row] += uint32_t{lhs[(row / 4) * 8 + j * 4 + row % 4]} * b;
      }
    }
    lhs += 24;
    rhs += 2;
  }
  for (int row = 0; row < 12; ++row) {
    const uint32_t prior = start_depth != 0 ? static_cast<uint32_t>(dst[row]) : 0;
    dst[row] = static_cast<int32_t>(acc[row] + prior);
  }
}

namespace {

enum class KernelPath { Portable, Neon, Avx2, AvxVnni, Avx512Vnni };

KernelPath ChooseKernelPath() {
#if defined(__aarch64__)
  return KernelPath::Neon;
#else
  if (x86::HasAvx512Vnni() && x86::HasAvxVnni()) return KernelPath::Avx512Vnni;
  if (x86::HasAvxVnni()) return KernelPath::AvxVnni;
  return x86::HasAvx2() ? KernelPath::Avx2 : KernelPath::Portable;
#endif
}

KernelPath SelectedPath() {
  static const KernelPath path = ChooseKernelPath();
  return path;
}

}  // namespace

Kernel12x8Fn SelectedKernel12x8() {
  switch (SelectedPath()) {
    case KernelPath::Neon:
      return neon::Kernel12x8;
    case KernelPath::Avx2:
      return x86::Kernel12x8Avx2;
    case KernelPath::AvxVnni:
    case KernelPath::Avx512Vnni:
      return x86::Kernel12x8AvxVnni;
    case KernelPath::Portable:
      break;
  }
  return PortableKernel12x8;
}

const WideRhsPath* SelectedWideRhsPath() {
  static const WideRhsPath kPairs = {x86::WidenRhsPairs, nullptr, x86::Kernel12x8WideRhsAvx2,
                                     nullptr, false, nullptr, nullptr};
  static const WideRhsPath kSignedQuads = {x86::WidenRhsSignedQuads, nullptr,
                                           x86::Kernel12x8SignedQuadRhsAvxVnni, nullptr, true, nullptr,
                                           nullptr};
  static const WideRhsPath kRowQuads = {x86::WidenRhsSignedQuadsCompact,
                                        x86::WidenLhsRowQuads,
                                        nullptr,
                                        x86::Kernel48x8RowQuadsAvx512Vnni,
                                        true,
                                        x86::PackLhsRowQuadsFromWidthContiguous,
                                        x86::PackRhsSignedQuadsFromDepthContiguous};
  switch (SelectedPath()) {
    case KernelPath::Avx2:
      return &kPairs;
    case KernelPath::AvxVnni:
      return &kSignedQuads;
    case KernelPath::Avx512Vnni:
      return &kRowQuads;
    case KernelPath::Neon:
    case KernelPath::Portable:
      break;
  }
  return nullptr;
}

Kernel12x1Fn SelectedKernel12x1() {
  switch (SelectedPath()) {
    case KernelPath::Neon:
      return neon::Kernel12x1;
    case KernelPath::Avx2:
    case KernelPath::AvxVnni:
    case KernelPath::Avx512Vnni:
      return x86::Kernel12x1Avx2;
    case KernelPath::Portable:
      break;
  }
  return PortableKernel12x1;
}

const char* SelectedKernelPath() {
  switch (SelectedPath()) {
    case KernelPath::Neon:
      return "neon";
    case KernelPath::Avx2:
      return "avx2";
    case KernelPath::AvxVnni:
      return "avxvnni";
    case KernelPath::Avx512Vnni:
      return "avx512vnni";
    case KernelPath::Portable:
      break;
  }
  return "portable";
}

}  // namespace pexmul
