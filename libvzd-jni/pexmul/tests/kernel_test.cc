#include "pexmul/kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "pexmul/neon.h"
#include "pexmul/x86.h"
#include "pexmul/tests/test_util.h"

namespace pexmul {
namespace {

// Byte of row i (or column) at depth d of a packed run of K lines.
uint8_t RunByte(const std::vector<uint8_t>& run, int K, int i, int64_t d) {
  const int64_t pair = d / 2;
  const int j = d % 2;
  if (K == 1) return run[d];
  return run[pair * 2 * K + (i / 4) * 8 + j * 4 + i % 4];
}

// dst(i, j) = prior + sum over d of lhs(i, d) x rhs(j, d), 32-bit wrapping.
std::vector<int32_t> ExpectedBlock(const std::vector<uint8_t>& lhs, const std::vector<uint8_t>& rhs,
                                   int cols, int64_t depth, const std::vector<int32_t>& prior) {
  std::vector<int32_t> out(12 * cols);
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < 12; ++i) {
      uint32_t sum = static_cast<uint32_t>(prior[i + 12 * j]);
      for (int64_t d = 0; d < depth; ++d) sum += uint32_t{RunByte(lhs, 12, i, d)} * RunByte(rhs, cols, j, d);
      out[i + 12 * j] = static_cast<int32_t>(sum);
    }
  }
  return out;
}

struct Kernel8 {
  const char* name;
  Kernel12x8Fn fn;
};
struct Kernel1 {
  const char* name;
  Kernel12x1Fn fn;
};

// The kernels the product runs on x86, over the RHS run widened first.
template <RhsWideningFn Widen, Kernel12x8Fn WideRhsKernel>
void WidenThenRun(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                  int64_t start_depth, int64_t run_depth) {
  std::vector<uint8_t> wide(16 * run_depth);
  Widen(rhs, run_depth / 2, wide.data());
  WideRhsKernel(dst, dst_col_stride, lhs, wide.data(), start_depth, run_depth);
}

// The signed kernels sum a * (b - 128); the product then adds 128 times
// each LHS row's sum (compute.h), and so does this wrapper, for its run.
template <RhsWideningFn Widen, Kernel12x8Fn SignedKernel>
void SignedThenAddBack(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                       const uint8_t* rhs, int64_t start_depth, int64_t run_depth) {
  std::vector<uint8_t> wide(64 * (run_depth / 4 + 1));  // whole quads
  Widen(rhs, run_depth / 2, wide.data());
  SignedKernel(dst, dst_col_stride, lhs, wide.data(), start_depth, run_depth);
  uint32_t row_sums[12] = {};
  for (int64_t p = 0; p < run_depth / 2; ++p) {
    for (int i = 0; i < 24; ++i) row_sums[(i / 8) * 4 + i % 4] += lhs[24 * p + i];
  }
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 12; ++i) {
      int32_t& out = dst[i + j * dst_col_stride];
      out = static_cast<int32_t>(static_cast<uint32_t>(out) + (row_sums[i] << 7));
    }
  }
}

std::vector<Kernel8> Kernels12x8() {
  std::vector<Kernel8> k = {{"portable", PortableKernel12x8}, {"neon", neon::Kernel12x8}};
  if (KernelPathRuns(KernelPath::Avx2)) {
    k.push_back({"avx2", x86::Kernel12x8Avx2});
    k.push_back({"avx2 widened rhs", WidenThenRun<x86::WidenRhsPairs, x86::Kernel12x8WideRhsAvx2>});
  }
  if (KernelPathRuns(KernelPath::AvxVnni)) {
    k.push_back({"avxvnni", x86::Kernel12x8AvxVnni});
    k.push_back({"avxvnni signed quads",
                 SignedThenAddBack<x86::WidenRhsSignedQuads, x86::Kernel12x8SignedQuadRhsAvxVnni>});
  }
  if (KernelPathRuns(KernelPath::Avx512Vnni)) k.push_back({"avx512 vl vnni", x86::Kernel12x8Avx512VlVnni});
  return k;
}
std::vector<Kernel1> Kernels12x1() {
  std::vector<Kernel1> k = {{"portable", PortableKernel12x1}, {"neon", neon::Kernel12x1}};
  if (KernelPathRuns(KernelPath::Avx2)) k.push_back({"avx2", x86::Kernel12x1Avx2});
  return k;
}

struct DepthCase {
  int64_t depth;
  uint32_t seed;
  int lo;  // smallest byte value; 255 gives all-255 operands
};
// 256 and 258: one whole stretch of the AVX2 kernel's widening pass, and one
// more depth pair after it; 6 and 12: three pairs, alone or after a whole
// octet of depths.
const std::vector<DepthCase> kDepthCases = {{2, 1, 0},     {6, 8, 200},  {12, 9, 0},   {16, 2, 255},
                                            {16, 3, 0},    {256, 6, 0},  {258, 7, 200}, {512, 4, 0},
                                            {1008, 5, 200}};

TEST(KernelTest, Family0MatchesTheDefinitionOnEveryPath) {
  for (const Kernel8& kernel : Kernels12x8()) {
    for (const DepthCase& c : kDepthCases) {
      SCOPED_TRACE(testing::Message() << kernel.name << " depth " << c.depth);
      const auto lhs = pexmul_test::RandomBytes(12 * c.depth, c.seed, c.lo);
      const auto rhs = pexmul_test::RandomBytes(8 * c.depth, c.seed + 100, c.lo);
      const int64_t stride = 20;  // columns further apart than 12 rows
      std::vector<int32_t> dst(stride * 8, -7);
      kernel.fn(dst.data(), stride, lhs.data(), rhs.data(), 0, c.depth);
      const auto expected = ExpectedBlock(lhs, rhs, 8, c.depth, std::vector<int32_t>(96, 0));
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 12; ++i) ASSERT_EQ(dst[i + j * stride], expected[i + 12 * j]) << i << "," << j;
        for (int i = 12; i < stride; ++i) ASSERT_EQ(dst[i + j * stride], -7) << "outside the block";
      }
      if (c.lo == 255) {
        EXPECT_EQ(dst[0], 16 * 255 * 255);
      }
    }
  }
}

TEST(KernelTest, SecondDepthChunkAddsToTheFirst) {
  const int64_t depth = 64;
  const auto lhs = pexmul_test::RandomBytes(12 * depth, 9);
  const auto rhs = pexmul_test::RandomBytes(8 * depth, 10);
  const auto one = ExpectedBlock(lhs, rhs, 8, depth, std::vector<int32_t>(96, 0));
  for (const Kernel8& kernel : Kernels12x8()) {
    SCOPED_TRACE(kernel.name);
    std::vector<int32_t> dst(96, 12345);
    kernel.fn(dst.data(), 12, lhs.data(), rhs.data(), 0, 32);
    kernel.fn(dst.data(), 12, lhs.data() + 12 * 32, rhs.data() + 8 * 32, 32, 32);
    EXPECT_EQ(dst, one);
  }
  for (const Kernel1& kernel : Kernels12x1()) {
    SCOPED_TRACE(kernel.name);
    std::vector<int32_t> dst(12, 12345);
    kernel.fn(dst.data(), lhs.data(), rhs.data(), 0, 48);
    kernel.fn(dst.data(), lhs.data() + 12 * 48, rhs.data() + 48, 48, 16);
    const auto expected = ExpectedBlock(lhs, rhs, 1, depth, std::vector<int32_t>(12, 0));
    EXPECT_EQ(dst, expected);
  }
}

TEST(KernelTest, Family1MatchesTheDefinitionAndFamily0) {
  for (const Kernel1& kernel : Kernels12x1()) {
    for (const DepthCase& c : kDepthCases) {
      SCOPED_TRACE(testing::Message() << kernel.name << " depth " << c.depth);
      const auto lhs = pexmul_test::RandomBytes(12 * c.depth, c.seed, c.lo);
      const auto rhs8 = pexmul_test::RandomBytes(8 * c.depth, c.seed + 100, c.lo);
      // Column 0 of the 8-wide run as a 1-wide run.
      std::vector<uint8_t> rhs1(c.depth);
      for (int64_t d = 0; d < c.depth; ++d) rhs1[d] = RunByte(rhs8, 8, 0, d);
      std::vector<int32_t> dst(12, 99);
      kernel.fn(dst.data(), lhs.data(), rhs1.data(), 0, c.depth);
      std::vector<int32_t> wide(96);
      PortableKernel12x8(wide.data(), 12, lhs.data(), rhs8.data(), 0, c.depth);
      EXPECT_EQ(dst, std::vector<int32_t>(wide.begin(), wide.begin() + 12));
    }
  }
}

// The one-row dots on each x86 path: depths around the 32-byte pieces, a
// column count that leaves a single-column tail, and all-255 operands whose
// products sum past 2^31 (the dots wrap in 32 bits).
TEST(KernelTest, OneRowDotsMatchTheDefinitionOnEveryPath) {
  using OneRowFn = void (*)(const uint8_t*, const uint8_t*, int64_t, int32_t, int32_t, int32_t*, int32_t*);
  std::vector<std::pair<const char*, OneRowFn>> paths;
  if (KernelPathRuns(KernelPath::Avx2)) paths.push_back({"avx2", x86::OneRowDotsAvx2});
  if (KernelPathRuns(KernelPath::AvxVnni)) paths.push_back({"avxvnni", x86::OneRowDotsAvxVnni});
  if (KernelPathRuns(KernelPath::Avx512Vnni)) paths.push_back({"avx512 vl vnni", x86::OneRowDotsAvx512VlVnni});
  if (paths.empty()) GTEST_SKIP() << "no AVX2 on this processor";
  struct Case {
    int32_t depth, cols;
    int lo;
  };
  const std::vector<Case> cases = {{1, 5, 0}, {31, 4, 0}, {32, 5, 0}, {33, 7, 200}, {100, 9, 0}, {40000, 2, 255}};
  for (const auto& [name, fn] : paths) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << name << " depth " << c.depth);
      const int64_t ldb = c.depth + 3;
      const auto a = pexmul_test::RandomBytes(c.depth, 5, c.lo);
      const auto b = pexmul_test::RandomBytes(ldb * c.cols, 6, c.lo);
      std::vector<int32_t> dots(c.cols, -1), sums(c.cols, -1);
      fn(a.data(), b.data(), ldb, c.depth, c.cols, dots.data(), sums.data());
      for (int32_t col = 0; col < c.cols; ++col) {
        uint32_t dot = 0, sum = 0;
        for (int32_t d = 0; d < c.depth; ++d) {
          dot += uint32_t{a[d]} * b[col * ldb + d];
          sum += b[col * ldb + d];
        }
        EXPECT_EQ(dots[col], static_cast<int32_t>(dot)) << col;
        EXPECT_EQ(sums[col], static_cast<int32_t>(sum)) << col;
      }
    }
  }
}

// Byte (w, d) of a packed block of K-line runs cut into depth chunks of
// l1_depth (pack.h).
uint8_t BlockByte(const std::vector<uint8_t>& block, int K, int32_t l2_width, int32_t l2_depth,
                  int32_t l1_depth, int32_t w, int32_t d) {
  const int32_t s = d / l1_depth * l1_depth;
  const int32_t depths = std::min(l1_depth, l2_depth - s);
  const size_t run = size_t(s) * l2_width + size_t(w / K) * K * depths;
  const int i = w % K, e = d - s;
  return block[run + size_t(e / 2) * 2 * K + (i / 4) * 8 + (e % 2) * 4 + i % 4];
}

// The group kernel over whole packed blocks as the product walks them:
// each depth chunk, each group of up to 48 of the block's source rows,
// each 8-column run, the first chunk starting from the row sums. Block
// shapes cover one to eight runs (a tail group of one, two or three runs:
// the masked last row vector), source rows that end inside a run and
// leave a group of one vector (40 and 64 of 48 and 72), one or two column
// runs, single and several depth chunks with a shorter last one, and
// all-255 operands.
TEST(KernelTest, GroupKernelMatchesTheDefinitionOverWholeBlocks) {
  if (!KernelPathRuns(KernelPath::Avx512Vnni)) GTEST_SKIP() << pexmul_test::kNoAvx512Vnni;
  struct Case {
    int32_t runs, width, col_runs, l2_depth, l1_depth;
    int lo;
  };
  const std::vector<Case> cases = {
      {1, 12, 1, 16, 16, 0},   {2, 24, 1, 48, 32, 0},   {3, 36, 2, 32, 16, 200}, {4, 48, 1, 64, 64, 255},
      {5, 60, 2, 80, 32, 0},   {6, 72, 1, 800, 800, 0}, {7, 84, 2, 1024, 512, 0}, {8, 96, 1, 48, 16, 255},
      {4, 40, 1, 32, 16, 0},   {6, 64, 2, 48, 32, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.runs << " runs (" << c.width << " rows), " << c.col_runs
                                    << " column runs, depth " << c.l2_depth << " in chunks of "
                                    << c.l1_depth);
    const int32_t rows = 12 * c.runs, cols = 8 * c.col_runs;
    const auto lhs = pexmul_test::RandomBytes(size_t(rows) * c.l2_depth, c.runs, c.lo);
    const auto rhs = pexmul_test::RandomBytes(size_t(cols) * c.l2_depth, c.runs + 50, c.lo);
    std::vector<uint8_t> wide_lhs(2 * lhs.size(), 0xee), wide_rhs(2 * rhs.size(), 0xee);
    x86::WidenLhsRowQuads(lhs.data(), c.width, rows, c.l2_depth, c.l1_depth, wide_lhs.data());
    x86::WidenRhsSignedQuadsCompact(rhs.data(), int64_t(rhs.size()) / 16, wide_rhs.data());
    std::vector<int32_t> sums(rows, 0);
    for (int32_t i = 0; i < rows; ++i) {
      for (int32_t d = 0; d < c.l2_depth; ++d) sums[i] += BlockByte(lhs, 12, rows, c.l2_depth, c.l1_depth, i, d);
    }
    const int32_t stride = rows + 5;  // columns further apart than the rows
    std::vector<int32_t> dst(size_t(stride) * cols, -7);
    for (int32_t s = 0; s < c.l2_depth; s += c.l1_depth) {
      const int32_t depths = std::min(c.l1_depth, c.l2_depth - s);
      for (int32_t r = 0; r < c.width; r += 48) {
        for (int32_t col = 0; col < cols; col += 8) {
          x86::Kernel48x8RowQuadsAvx512Vnni(
              dst.data() + size_t(col) * stride + r, stride,
              wide_lhs.data() + 2 * (size_t(s) * rows + size_t(r) * depths),
              wide_rhs.data() + size_t(s) * cols + size_t(col) * depths, std::min(48, c.width - r),
              depths, s == 0 ? sums.data() + r : nullptr);
        }
      }
    }
    for (int32_t j = 0; j < cols; ++j) {
      for (int32_t i = 0; i < c.width; ++i) {
        uint32_t want = 0;
        for (int32_t d = 0; d < c.l2_depth; ++d) {
          want += uint32_t{BlockByte(lhs, 12, rows, c.l2_depth, c.l1_depth, i, d)} *
                  BlockByte(rhs, 8, cols, c.l2_depth, c.l1_depth, j, d);
        }
        ASSERT_EQ(dst[i + size_t(j) * stride], static_cast<int32_t>(want)) << i << "," << j;
      }
      for (int32_t i = c.width; i < stride; ++i) ASSERT_EQ(dst[i + size_t(j) * stride], -7) << "outside the rows";
    }
  }
}

// Later depth chunks add to the block in wrapping 32-bit arithmetic, and
// the first starts from 128 times the given row sums, also wrapping.
TEST(KernelTest, GroupKernelWrapsIn32Bits) {
  if (!KernelPathRuns(KernelPath::Avx512Vnni)) GTEST_SKIP() << pexmul_test::kNoAvx512Vnni;
  const int32_t depth = 16;
  const auto lhs = pexmul_test::RandomBytes(48 * depth, 3, 255);
  const auto rhs = pexmul_test::RandomBytes(8 * depth, 4, 255);
  std::vector<uint8_t> wide_lhs(2 * lhs.size()), wide_rhs(2 * rhs.size());
  x86::WidenLhsRowQuads(lhs.data(), 48, 48, depth, depth, wide_lhs.data());
  x86::WidenRhsSignedQuadsCompact(rhs.data(), depth / 2, wide_rhs.data());
  // 255 * (255 - 128) per depth on top of each start.
  const uint32_t products = uint32_t{depth} * 255 * 127;
  std::vector<int32_t> sums(48, INT32_MAX - 40);
  std::vector<int32_t> dst(48 * 8);
  x86::Kernel48x8RowQuadsAvx512Vnni(dst.data(), 48, wide_lhs.data(), wide_rhs.data(), 48, depth, sums.data());
  EXPECT_EQ(dst[47 + 7 * 48], static_cast<int32_t>((uint32_t{INT32_MAX} - 40) * 128 + products));
  std::fill(dst.begin(), dst.end(), INT32_MAX - 1000);
  x86::Kernel48x8RowQuadsAvx512Vnni(dst.data(), 48, wide_lhs.data(), wide_rhs.data(), 48, depth, nullptr);
  EXPECT_EQ(dst[0], static_cast<int32_t>(uint32_t{INT32_MAX} - 1000 + products));
  EXPECT_LT(dst[0], 0);
}

// Word j of a widened pair is column j's two depths as 16-bit values.
TEST(KernelTest, WidenedPairsHoldEachColumnsTwoDepths) {
  if (!KernelPathRuns(KernelPath::Avx2)) GTEST_SKIP() << "no AVX2 on this processor";
  const auto packed = pexmul_test::RandomBytes(16 * 3, 11);
  std::vector<uint8_t> wide(32 * 3, 0xee);
  x86::WidenRhsPairs(packed.data(), 3, wide.data());
  for (int p = 0; p < 3; ++p) {
    for (int j = 0; j < 8; ++j) {
      SCOPED_TRACE(testing::Message() << "pair " << p << " column " << j);
      const uint8_t* word = &wide[32 * p + 4 * j];
      EXPECT_EQ(word[0], RunByte(packed, 8, j, 2 * p));
      EXPECT_EQ(word[1], 0);
      EXPECT_EQ(word[2], RunByte(packed, 8, j, 2 * p + 1));
      EXPECT_EQ(word[3], 0);
    }
  }
}

TEST(KernelTest, Family1WithNoDepthStoresZeros) {
  const uint8_t bytes[32] = {1, 2, 3};
  for (const Kernel1& kernel : Kernels12x1()) {
    std::vector<int32_t> dst(12, 5);
    kernel.fn(dst.data(), bytes, bytes, 0, 0);
    EXPECT_EQ(dst, std::vector<int32_t>(12, 0)) << kernel.name;
  }
}

TEST(KernelTest, NamesStayWhicheverPathRuns) {
  DefaultKernel<Family12x8, DefaultL8R8BitDepthParams> family0;
  DefaultKernel<Family12x1, DefaultL8R8BitDepthParams> family1;
  EXPECT_STREQ(family0.Name(), "NEON, 12x8, depth 2");
  EXPECT_STREQ(family1.Name(), "NEON intrinsics, 4Nx1, depth 2");
  // Through the interface, the selected body computes like the reference.
  const auto lhs = pexmul_test::RandomBytes(12 * 32, 77);
  const auto rhs = pexmul_test::RandomBytes(8 * 32, 78);
  std::vector<int32_t> got(96), want(96);
  const KernelBase& k = family0;
  k.Run(got.data(), 1, 12, lhs.data(), rhs.data(), 0, 32);
  PortableKernel12x8(want.data(), 12, lhs.data(), rhs.data(), 0, 32);
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace pexmul

namespace pexmul {
namespace {

// Each target runs its own vector kernels: NEON on 64-bit ARM, on x86-64
// the path its processor's features choose.
TEST(SelectedKernelTest, TargetRunsItsVectorKernels) {
#if defined(__aarch64__)
  EXPECT_STREQ("neon", SelectedKernelPath());
  EXPECT_EQ(&neon::Kernel12x8, SelectedKernel12x8());
  EXPECT_EQ(&neon::Kernel12x1, SelectedKernel12x1());
#elif defined(__x86_64__)
  const CpuFeatures& f = DetectedCpuFeatures();
  const char* widest = f.avx2 && f.avx512f && f.avx512bw && f.avx512vl && f.avx512vnni ? "avx512vnni"
                       : f.avx2 && f.avx_vnni                                            ? "avxvnni"
                       : f.avx2                                                          ? "avx2"
                                                                                         : "portable";
  EXPECT_STREQ(widest, SelectedKernelPath());
#else
  EXPECT_STREQ("portable", SelectedKernelPath());
#endif
}

// A forced path runs that path's parts, named by the benchmark label, and
// the chosen one comes back when the override ends.
TEST(SelectedKernelTest, ATestCanForceEveryPathTheMachineRuns) {
  const std::string chosen = SelectedKernelPath();
  int forced = 0;
  for (KernelPath path : {KernelPath::Portable, KernelPath::Neon, KernelPath::Avx2,
                          KernelPath::AvxVnni, KernelPath::Avx512Vnni}) {
    const KernelPathEntry& entry = KernelPathTable(path);
    EXPECT_EQ(entry.path, path);
    if (!KernelPathRuns(path)) continue;
    ScopedKernelPathForTesting force(path);
    ++forced;
    EXPECT_STREQ(entry.name, SelectedKernelPath());
    EXPECT_EQ(entry.kernel12x8, SelectedKernel12x8());
    EXPECT_EQ(entry.kernel12x1, SelectedKernel12x1());
    EXPECT_EQ(entry.wide_rhs, SelectedWideRhsPath());
    EXPECT_EQ(entry.one_row_dots, SelectedOneRowDots());
    EXPECT_EQ(entry.unpack_column, SelectedUnpackColumn());
  }
  EXPECT_GE(forced, 2);  // the portable path and the target's own
  EXPECT_EQ(chosen, SelectedKernelPath());
}

TEST(SelectedKernelDeathTest, APathTheMachineCannotRunIsNotForced) {
#if defined(__aarch64__)
  const KernelPath foreign = KernelPath::Avx2;
#else
  const KernelPath foreign = KernelPath::Neon;
#endif
  EXPECT_DEATH(ScopedKernelPathForTesting force(foreign), "does not run kernel path");
}

CpuFeatures Features(std::initializer_list<bool CpuFeatures::*> present) {
  CpuFeatures f;
  for (bool CpuFeatures::*member : present) f.*member = true;
  return f;
}

// Each path is taken exactly where every instruction set it executes is
// present: AVX-512 VNNI without AVX-VNNI takes the AVX-512 path (its 256-bit
// parts are EVEX), and a missing piece of it falls back to the next path.
TEST(KernelPathTest, TheChooserTakesEachPathExactlyWhereItsInstructionsAre) {
  using C = CpuFeatures;
  struct Case {
    const char* name;
    CpuFeatures features;
    KernelPath want;
  };
  const std::vector<Case> cases = {
      {"avx512 without avx-vnni", Features({&C::avx2, &C::avx512f, &C::avx512bw, &C::avx512vl, &C::avx512vnni}),
       KernelPath::Avx512Vnni},
      {"avx512 with avx-vnni",
       Features({&C::avx2, &C::avx_vnni, &C::avx512f, &C::avx512bw, &C::avx512vl, &C::avx512vnni}),
       KernelPath::Avx512Vnni},
      {"avx512 without vl", Features({&C::avx2, &C::avx512f, &C::avx512bw, &C::avx512vnni}), KernelPath::Avx2},
      {"avx512 without vl, with avx-vnni",
       Features({&C::avx2, &C::avx_vnni, &C::avx512f, &C::avx512bw, &C::avx512vnni}), KernelPath::AvxVnni},
      {"avx512 without bw", Features({&C::avx2, &C::avx512f, &C::avx512vl, &C::avx512vnni}), KernelPath::Avx2},
      {"avx512 without vnni", Features({&C::avx2, &C::avx512f, &C::avx512bw, &C::avx512vl}), KernelPath::Avx2},
      {"avx512 without f", Features({&C::avx2, &C::avx512bw, &C::avx512vl, &C::avx512vnni}), KernelPath::Avx2},
      {"avx512 without avx2", Features({&C::avx512f, &C::avx512bw, &C::avx512vl, &C::avx512vnni}),
       KernelPath::Portable},
      {"avx-vnni", Features({&C::avx2, &C::avx_vnni}), KernelPath::AvxVnni},
      {"avx-vnni without avx2", Features({&C::avx_vnni}), KernelPath::Portable},
      {"avx2", Features({&C::avx2}), KernelPath::Avx2},
      {"neon", Features({&C::neon}), KernelPath::Neon},
      {"nothing", CpuFeatures{}, KernelPath::Portable},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(KernelPathTable(ChooseKernelPath(c.features)).name, KernelPathTable(c.want).name) << c.name;
  }
}

// The features need the register state the system saves as well as the
// processor's bits: YMM for the VEX ones, opmask and ZMM for AVX-512.
TEST(KernelPathTest, FeaturesNeedTheRegisterStateTheSystemSaves) {
  using C = CpuFeatures;
  constexpr uint32_t kOsxsave = 1u << 27;
  constexpr uint32_t kAvx512Bits = (1u << 16) | (1u << 30) | (1u << 31);  // F, BW, VL
  constexpr uint32_t kAvx2 = 1u << 5, kVnni = 1u << 11, kAvxVnni = 1u << 4;
  const CpuFeatures all = Features({&C::avx2, &C::avx_vnni, &C::avx512f, &C::avx512bw, &C::avx512vl, &C::avx512vnni});
  const CpuFeatures vex_only = Features({&C::avx2, &C::avx_vnni});
  struct Case {
    const char* name;
    x86::CpuidWords words;
    CpuFeatures want;
  };
  const std::vector<Case> cases = {
      {"all saved", {kOsxsave, kAvx2 | kAvx512Bits, kVnni, kAvxVnni, 0xe7}, all},
      {"no zmm state", {kOsxsave, kAvx2 | kAvx512Bits, kVnni, kAvxVnni, 0x07}, vex_only},
      {"no opmask state", {kOsxsave, kAvx2 | kAvx512Bits, kVnni, kAvxVnni, 0xc7}, vex_only},
      {"no upper zmm state", {kOsxsave, kAvx2 | kAvx512Bits, kVnni, kAvxVnni, 0x67}, vex_only},
      {"no ymm state", {kOsxsave, kAvx2 | kAvx512Bits, kVnni, kAvxVnni, 0xe3}, CpuFeatures{}},
      {"no xsave", {0, kAvx2 | kAvx512Bits, kVnni, kAvxVnni, 0xe7}, CpuFeatures{}},
      {"avx-512 vnni without vl", {kOsxsave, kAvx2 | (1u << 16) | (1u << 30), kVnni, 0, 0xe7},
       Features({&C::avx2, &C::avx512f, &C::avx512bw, &C::avx512vnni})},
      {"avx2 alone", {kOsxsave, kAvx2, 0, 0, 0x07}, Features({&C::avx2})},
      {"this machine's kind: avx2 and fma, no avx-512", {kOsxsave | (1u << 12) | (1u << 28), kAvx2, 0, 0, 0x207},
       Features({&C::avx2})},
  };
  for (const Case& c : cases) {
    const CpuFeatures got = x86::FeaturesFromCpuid(c.words);
    EXPECT_TRUE(HasAll(got, c.want) && HasAll(c.want, got))
        << c.name << ": avx2 " << got.avx2 << " avx_vnni " << got.avx_vnni << " avx512f " << got.avx512f
        << " bw " << got.avx512bw << " vl " << got.avx512vl << " vnni " << got.avx512vnni;
  }
}

}  // namespace
}  // namespace pexmul
