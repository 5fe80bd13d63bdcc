/*
 * Holds the plain C++ kernels and the table that ties each kernel path to its functions. Processor
 * features are detected once, and the first table row whose needs are all met becomes the chosen
 * entry for the life of the process. The Selected functions at the end read one field each of that
 * entry, or of a forced one while a test has set it. Packing, block sizing and compute each ask
 * anew, so the entry has to stay the same throughout a product.
 */
#include "pexmul/kernel.h"

#include <atomic>

#include "base/logging.h"
#include "pexmul/neon.h"
#include "pexmul/x86.h"

namespace pexmul {

// Sums are kept unsigned so that they wrap like the 32-bit vector lanes.
void PortableKernel12x8(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                        const uint8_t* rhs, int64_t start_depth, int64_t run_depth) {
  uint32_t acc[8][12] = {};
  // Each step consumes a whole depth pair, 24 LHS and 16 RHS bytes, so an odd run_depth would read
  // and add one depth too many.
  for (int64_t d = 0; d < run_depth; d += 2) {
    for (int j = 0; j < 2; ++j) {
      for (int col = 0; col < 8; ++col) {
        // The RHS pair is two cells of four columns, each holding four bytes of the first depth,
        // then four of the second. Column 6 at j = 1 reads byte 8 + 4 + 2 = 14.
        const uint32_t b = rhs[(col / 4) * 8 + j * 4 + col % 4];
        for (int row = 0; row < 12; ++row) {
          // The LHS has three such cells of four rows: row 9 at j = 1 reads byte 16 + 4 + 1 = 21.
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
      // At depth 0 the old contents of dst are ignored, so the result buffer needs no clearing
      // between blocks; later depth chunks add to what the earlier ones left.
      const uint32_t prior = start_depth != 0 ? static_cast<uint32_t>(out[row]) : 0;
      out[row] = static_cast<int32_t>(acc[col][row] + prior);
    }
  }
}

// One result column, hence no column stride, and two RHS bytes per depth pair. With run_depth 0
// the loop is skipped, and start_depth 0 then writes twelve zeros.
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

constexpr CpuFeatures kNeon = [] {
  CpuFeatures f;
  f.neon = true;
  return f;
}();
constexpr CpuFeatures kAvx2 = [] {
  CpuFeatures f;
  f.avx2 = true;
  return f;
}();
constexpr CpuFeatures kAvx2AvxVnni = [] {
  CpuFeatures f = kAvx2;
  f.avx_vnni = true;
  return f;
}();
// The 256-bit VNNI parts use the EVEX forms, which every processor with
// AVX-512 VL and VNNI runs, with or without AVX-VNNI.
constexpr CpuFeatures kAvx2Avx512Vnni = [] {
  CpuFeatures f = kAvx2;
  f.avx512f = f.avx512bw = f.avx512vl = f.avx512vnni = true;
  return f;
}();

const WideRhsPath kPairs = {x86::WidenRhsPairs, nullptr, x86::Kernel12x8WideRhsAvx2,
                            nullptr, false, nullptr, nullptr};
// The true flag makes ComputeBlock call AddBackRhsOffset after the last depth chunk. For a = 3, b
// = 200 the kernel sums 3 * 72 = 216, and 3 * 128 = 384 added back gives 600.
const WideRhsPath kSignedQuads = {x86::WidenRhsSignedQuads, nullptr,
                                  x86::Kernel12x8SignedQuadRhsAvxVnni, nullptr, true, nullptr,
                                  nullptr};
// The 12x8 kernel is null here, so ComputeBlock must branch to the group walk before it reaches
// ComputeDepthRun, which would call it.
const WideRhsPath kRowQuads = {x86::WidenRhsSignedQuadsCompact,
                               x86::WidenLhsRowQuads,
                               nullptr,
                               x86::Kernel48x8RowQuadsAvx512Vnni,
                               true,
                               x86::PackLhsRowQuadsFromWidthContiguous,
                               x86::PackRhsSignedQuadsFromDepthContiguous};

// The dispatch table, most capable path first; `uses` covers every
// function of the row (x86.h names the instruction sets of each).
const KernelPathEntry kPaths[] = {
    {KernelPath::Avx512Vnni, "avx512vnni", kAvx2Avx512Vnni, x86::Kernel12x8Avx512VlVnni,
     x86::Kernel12x1Avx2, &kRowQuads, x86::OneRowDotsAvx512VlVnni, x86::UnpackColumnAvx512},
    {KernelPath::AvxVnni, "avxvnni", kAvx2AvxVnni, x86::Kernel12x8AvxVnni, x86::Kernel12x1Avx2,
     &kSignedQuads, x86::OneRowDotsAvxVnni, x86::UnpackColumnAvx2},
    {KernelPath::Avx2, "avx2", kAvx2, x86::Kernel12x8Avx2, x86::Kernel12x1Avx2, &kPairs,
     x86::OneRowDotsAvx2, x86::UnpackColumnAvx2},
    {KernelPath::Neon, "neon", kNeon, neon::Kernel12x8, neon::Kernel12x1, nullptr, nullptr,
     neon::UnpackColumn},
    {KernelPath::Portable, "portable", CpuFeatures{}, PortableKernel12x8, PortableKernel12x1,
     nullptr, nullptr, nullptr},
};

const KernelPathEntry& ChosenEntry() {
  static const KernelPathEntry& chosen = KernelPathTable(ChooseKernelPath(DetectedCpuFeatures()));
  return chosen;
}

// Set only by ScopedKernelPathForTesting.
std::atomic<const KernelPathEntry*> forced_entry{nullptr};

// The acquire load pairs with the release stores of the testing scope below.
const KernelPathEntry& SelectedEntry() {
  const KernelPathEntry* forced = forced_entry.load(std::memory_order_acquire);
  return forced != nullptr ? *forced : ChosenEntry();
}

}  // namespace

// Each term reads "present or not needed", so an empty need is always met. A field added to
// CpuFeatures needs its own term here, or paths requiring it would be chosen without it.
bool HasAll(const CpuFeatures& have, const CpuFeatures& need) {
  return (have.neon || !need.neon) && (have.avx2 || !need.avx2) &&
         (have.avx_vnni || !need.avx_vnni) && (have.avx512f || !need.avx512f) &&
         (have.avx512bw || !need.avx512bw) && (have.avx512vl || !need.avx512vl) &&
         (have.avx512vnni || !need.avx512vnni);
}

const CpuFeatures& DetectedCpuFeatures() {
#if defined(__aarch64__)
  static const CpuFeatures features = kNeon;
#else
  static const CpuFeatures features = x86::FeaturesFromCpuid(x86::ReadCpuidWords());
#endif
  return features;
}

const KernelPathEntry& KernelPathTable(KernelPath path) {
  for (const KernelPathEntry& entry : kPaths) {
    if (entry.path == path) return entry;
  }
  LOG(FATAL) << "no kernel path " << static_cast<int>(path);
  return kPaths[0];
}

// The first match wins, so table order is the preference: with AVX2 and AVX-VNNI but no AVX-512,
// the first row fails and the second is taken.
KernelPath ChooseKernelPath(const CpuFeatures& features) {
  for (const KernelPathEntry& entry : kPaths) {
    if (HasAll(features, entry.uses)) return entry.path;
  }
  return KernelPath::Portable;  // unreachable: the portable path uses nothing
}

bool KernelPathRuns(KernelPath path) {
  return HasAll(DetectedCpuFeatures(), KernelPathTable(path).uses);
}

ScopedKernelPathForTesting::ScopedKernelPathForTesting(KernelPath path) {
  // Checked before the store, so a path the machine can't execute is never published.
  CHECK(KernelPathRuns(path)) << "this machine does not run kernel path "
                              << KernelPathTable(path).name;
  forced_entry.store(&KernelPathTable(path), std::memory_order_release);
}

ScopedKernelPathForTesting::~ScopedKernelPathForTesting() {
  forced_entry.store(nullptr, std::memory_order_release);
}

Kernel12x8Fn SelectedKernel12x8() { return SelectedEntry().kernel12x8; }
Kernel12x1Fn SelectedKernel12x1() { return SelectedEntry().kernel12x1; }
// Callers test for null once, through WidenedRhsPairs, when they set up the packed sides; later
// steps rely on widened_pairs instead.
const WideRhsPath* SelectedWideRhsPath() { return SelectedEntry().wide_rhs; }
OneRowDotsFn SelectedOneRowDots() { return SelectedEntry().one_row_dots; }
UnpackColumnFn SelectedUnpackColumn() { return SelectedEntry().unpack_column; }
const char* SelectedKernelPath() { return SelectedEntry().name; }

}  // namespace pexmul
