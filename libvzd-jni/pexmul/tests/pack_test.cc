/*
 * Packs seeded random blocks and checks where every byte lands. PackBlock lays the bytes out in a
 * padded source, runs PackSide into a prefilled block and returns copies; ExpectLayout then
 * compares the runs with PackedOffset, which states the layout independently, and the line sums
 * with sums taken from the unpacked bytes. The same cases go through both source orders and
 * through the portable, NEON and x86 paths. A second group of checks packs straight into the
 * AVX-512 group kernel's forms and requires the result to equal packing followed by widening.
 */
#include "pexmul/pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pexmul/block_sizes.h"
#include "pexmul/kernel.h"
#include "pexmul/x86.h"
#include "pexmul/tests/test_util.h"

namespace pexmul {
namespace {

// Fill for destination bytes before packing, so that bytes no packer wrote can be counted
// afterwards. Random source bytes may hold the same value, so a match alone does not prove a byte
// was left alone.
constexpr uint8_t kUntouched = 0xEE;

// Holds copies, because the allocator behind the packed side is decommitted before PackBlock
// returns.
struct Packed {
  std::vector<uint8_t> data;
  std::vector<int32_t> sums;
  int32_t end_position;
};

// The l2 sizes span the whole packed block and l1_depth cuts it into depth chunks. l1_width does
// not enter PackedOffset: cutting the width into chunks must not move any byte.
struct Geometry {
  int32_t l1_width, l1_depth, l2_width, l2_depth;
};

// Packs a width x depth block whose element (w, d) is logical[w * depth + d]
// from a source in the given order (with a padded stride).
template <int K, SideOrder Order, SimdPath Path>
Packed PackBlock(const std::vector<uint8_t>& logical, int32_t width, int32_t depth, Geometry g) {
  const int32_t pad = 3;
  // The stride is three bytes longer than a line, so a packer that took the line length for the
  // stride would pick up 0x77 filler or shifted bytes.
  const int32_t stride = (Order == SideOrder::DepthContiguous ? depth : width) + pad;
  std::vector<uint8_t> source(static_cast<size_t>(stride) *
                                  (Order == SideOrder::DepthContiguous ? width : depth) + 1,
                              0x77);
  for (int32_t w = 0; w < width; ++w) {
    for (int32_t d = 0; d < depth; ++d) {
      const size_t at = Order == SideOrder::DepthContiguous ? size_t(w) * stride + d
                                                            : w + size_t(d) * stride;
      source[at] = logical[size_t(w) * depth + d];
    }
  }
  Allocator allocator;
  // The side is built on the allocator before Commit, and its data and sums are used only between
  // Commit and Decommit.
  PackedSide side(&allocator, g.l1_width, g.l1_depth, g.l2_width, g.l2_depth);
  allocator.Commit();
  std::memset(side.data(), kUntouched, size_t(g.l2_width) * g.l2_depth);
  // ExpectLayout wants a zero sum for lines past the source width, so the packer has to overwrite
  // this fill there too.
  std::memset(side.sums(), 0x55, sizeof(int32_t) * g.l2_width);
  PackSide<K, Order, Path>(side, SideSource<Order>{source.data(), width, depth, stride});
  Packed out;
  out.data.assign(side.data(), side.data() + size_t(g.l2_width) * g.l2_depth);
  out.sums.assign(side.sums(), side.sums() + g.l2_width);
  out.end_position = side.position;
  allocator.Decommit();
  return out;
}

// Where the byte of width line w and depth d lives, written out from the
// layout description.
int64_t PackedOffset(int K, Geometry g, int32_t w, int32_t d) {
  const int32_t s = d / g.l1_depth * g.l1_depth;
  // The last chunk may be shallower, and its runs are then shorter: a block 112 deep in chunks of
  // 32 ends with one of 16.
  const int32_t chunk_depth = std::min(g.l1_depth, g.l2_depth - s);
  const int32_t run = w / K * K;
  // Earlier chunks take s bytes for each of the l2_width lines, padding lines included; earlier
  // runs of this chunk take K x chunk_depth bytes each.
  const int64_t base = int64_t{s} * g.l2_width + int64_t{run} * chunk_depth;
  const int32_t dd = d - s;
  if (K == 1) return base + dd;
  // Within a run, lines go in cells of four: c is the cell and i the line in it. A cell holds four
  // bytes of the even depth, then four of the odd one.
  const int32_t c = (w - run) / 4, i = (w - run) % 4;
  const int32_t b = dd / 16, p = dd % 16 / 2, j = dd % 2;
  // The 16-deep blocks add no gaps: b * 16 * K + p * 2 * K equals 2 * K * (dd / 2), so depth pairs
  // simply follow one another.
  return base + b * 16 * K + p * 2 * K + c * 8 + j * 4 + i;
}

struct PackCase {
  int32_t width, depth;
  Geometry geometry;
};

template <int K, SideOrder Order, SimdPath Path>
void ExpectLayout(const PackCase& c) {
  SCOPED_TRACE(testing::Message() << "K " << K << " order " << int(Order) << " path "
                                  << int(Path) << " " << c.width << "x" << c.depth);
  // The seed depends on the shape alone, so every order and path packs the same bytes for a case.
  const auto logical = pexmul_test::RandomBytes(size_t(c.width) * c.depth, c.width * 131 + c.depth);
  const Packed packed = PackBlock<K, Order, Path>(logical, c.width, c.depth, c.geometry);
  // Packing rounds the width up to whole runs and the depth up to a multiple of 16, and the added
  // bytes must be zero.
  const int32_t packed_width = RoundUp(c.width, K);
  const int32_t packed_depth = RoundUp(c.depth, 16);
  int64_t covered = 0;
  for (int32_t w = 0; w < packed_width; ++w) {
    for (int32_t d = 0; d < packed_depth; ++d) {
      const uint8_t expected = w < c.width && d < c.depth ? logical[size_t(w) * c.depth + d] : 0;
      ASSERT_EQ(packed.data[PackedOffset(K, c.geometry, w, d)], expected) << w << "," << d;
      ++covered;
    }
  }
  // Nothing beyond the runs of the source width is written.
  int64_t untouched = 0;
  for (uint8_t byte : packed.data) untouched += byte == kUntouched;
  // A lower bound, not an equality, since packed data may itself contain the fill value.
  EXPECT_GE(untouched, int64_t(packed.data.size()) - covered);
  for (int32_t w = 0; w < c.geometry.l2_width; ++w) {
    int32_t sum = 0;
    for (int32_t d = 0; w < c.width && d < c.depth; ++d) sum += logical[size_t(w) * c.depth + d];
    ASSERT_EQ(packed.sums[w], sum) << "line " << w;
  }
}

// Columns are held at 8, one run, because only the row and depth sizes are read back.
Geometry LhsGeometry(int32_t rows, int32_t depth) {
  const BlockSizes s = ComputeBlockSizes<Family12x8>(rows, 8, depth, 1);
  return {s.l1_rows, s.l1_depth, s.l2_rows, s.l2_depth};
}
Geometry RhsGeometry(KernelFamily family, int32_t cols, int32_t depth) {
  // The family is a run-time argument here but a template argument of ComputeBlockSizes, so both
  // instances are spelled out.
  const BlockSizes s = family == Family12x8 ? ComputeBlockSizes<Family12x8>(12, cols, depth, 1)
                                            : ComputeBlockSizes<Family12x1>(12, cols, depth, 1);
  return {s.l1_cols, s.l1_depth, s.l2_cols, s.l2_depth};
}

template <int K, SimdPath Path>
void ExpectLayouts(const std::vector<PackCase>& cases) {
  for (const PackCase& c : cases) {
    ExpectLayout<K, SideOrder::DepthContiguous, Path>(c);
    ExpectLayout<K, SideOrder::WidthContiguous, Path>(c);
  }
}

// Hand-written geometries need l2_width of at least the width rounded up to 12 and l2_depth of at
// least the depth rounded up to 16; otherwise ExpectLayout would index past the packed bytes.
std::vector<PackCase> LhsCases() {
  return {
      {5, 1, LhsGeometry(5, 1)},          // one register block, depths 1..15 zero
      {12, 20, {12, 32, 12, 32}},         // a full block and a padded one
      {13, 40, {24, 48, 24, 48}},         // a run of one real line
      {12, 32, LhsGeometry(12, 32)},      // exact multiples: no padding buffer
      {30, 1000, LhsGeometry(30, 1000)},  // two depth chunks, 512 and 496
      {50, 37, {24, 48, 60, 48}},         // several width chunks
      {40, 100, {24, 32, 48, 112}},       // chunks of 32, last chunk 16 deep
  };
}

TEST(PackTest, LhsLayoutAndSums) {
  ExpectLayouts<12, SimdPath::Portable>(LhsCases());
}

// Widths 19 and 147 both leave three real columns in the last run of 8. With K = 1 no line is ever
// padded, only the depth.
TEST(PackTest, RhsLayoutAndSums) {
  ExpectLayouts<8, SimdPath::Portable>({
      {8, 16, RhsGeometry(Family12x8, 8, 16)},
      {19, 33, RhsGeometry(Family12x8, 19, 33)},
      {147, 2000, RhsGeometry(Family12x8, 147, 2000)},
  });
  ExpectLayouts<1, SimdPath::Portable>({
      {1, 1, RhsGeometry(Family12x1, 1, 1)},
      {1, 1000, RhsGeometry(Family12x1, 1, 1000)},  // one chunk of 1008
      {3, 1300, {1, 656, 3, 1312}},                 // two chunks
  });
}

// Paths are not compared with each other; each is held to the same expected bytes and sums.
TEST(PackTest, NeonPathGivesTheSameBytes) {
  ExpectLayouts<12, SimdPath::Neon>(LhsCases());
  ExpectLayouts<8, SimdPath::Neon>({{19, 33, RhsGeometry(Family12x8, 19, 33)},
                                    {147, 2000, RhsGeometry(Family12x8, 147, 2000)}});
  ExpectLayouts<1, SimdPath::Neon>({{3, 1300, {1, 656, 3, 1312}}});
}

TEST(PackTest, X86PathGivesTheSameBytes) {
  ExpectLayouts<12, SimdPath::X86>(LhsCases());
  ExpectLayouts<8, SimdPath::X86>({{19, 33, RhsGeometry(Family12x8, 19, 33)},
                                   {147, 2000, RhsGeometry(Family12x8, 147, 2000)}});
  ExpectLayouts<1, SimdPath::X86>({{3, 1300, {1, 656, 3, 1312}}});
}

// The group kernel's forms packed straight from the source equal packing
// then widening: LHS from a width-contiguous source, RHS from a
// depth-contiguous one, over the groups and runs that hold source lines.
// Shapes with and without whole 16-row vectors, 8-column runs, whole
// 16-deep blocks and several depth chunks; the packed block starts zeroed,
// as the direct forms hold zeros past the source's lines.
struct DirectCase {
  int32_t width, depth;
  Geometry g;
};

// Order must be width-contiguous for K = 12 and depth-contiguous for K = 8, as the direct packers
// called below read the source that way.
template <int K, SideOrder Order>
void ExpectDirectPackingMatches(const std::vector<DirectCase>& cases) {
  for (const DirectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "K " << K << " " << c.width << " x " << c.depth);
    const auto logical = pexmul_test::RandomBytes(size_t(c.width) * c.depth, c.width + c.depth);
    const int32_t stride = (Order == SideOrder::DepthContiguous ? c.depth : c.width) + 3;
    std::vector<uint8_t> source(size_t(stride) * (Order == SideOrder::DepthContiguous ? c.width : c.depth), 0x77);
    for (int32_t w = 0; w < c.width; ++w) {
      for (int32_t d = 0; d < c.depth; ++d) {
        source[Order == SideOrder::DepthContiguous ? size_t(w) * stride + d : w + size_t(d) * stride] =
            logical[size_t(w) * c.depth + d];
      }
    }
    const size_t bytes = size_t(c.g.l2_width) * c.g.l2_depth;
    Allocator allocator;
    PackedSide side(&allocator, c.g.l1_width, c.g.l1_depth, c.g.l2_width, c.g.l2_depth);
    allocator.Commit();
    std::memset(side.data(), 0, bytes);
    PackSide<K, Order, SimdPath::Portable>(side, SideSource<Order>{source.data(), c.width, c.depth, stride});
    const std::vector<int32_t> sums(side.sums(), side.sums() + c.g.l2_width);
    std::vector<uint8_t> widened(2 * bytes, kUntouched), direct(2 * bytes, kUntouched);
    // All l2_width sums are compared, so the direct packer must also write those of padding lines.
    std::vector<int32_t> direct_sums(c.g.l2_width, 0x55);
    if (K == 12) {
      x86::WidenLhsRowQuads(side.data(), c.width, c.g.l2_width, c.g.l2_depth, c.g.l1_depth, widened.data());
      x86::PackLhsRowQuadsFromWidthContiguous(source.data(), stride, c.width, c.depth, c.g.l2_width,
                                              c.g.l2_depth, c.g.l1_depth, direct.data(), direct_sums.data());
    } else {
      x86::WidenRhsSignedQuadsCompact(side.data(), int64_t(bytes / 16), widened.data());
      x86::PackRhsSignedQuadsFromDepthContiguous(source.data(), stride, c.width, c.depth, c.g.l2_width,
                                                 c.g.l2_depth, c.g.l1_depth, direct.data(), direct_sums.data());
    }
    allocator.Decommit();
    EXPECT_EQ(direct_sums, sums);
    // Groups of four runs (LHS) or 8-column runs (RHS) with source lines.
    const int32_t unit = K == 12 ? 48 : 8;
    for (int32_t s = 0; s < c.g.l2_depth; s += c.g.l1_depth) {
      const int32_t depths = std::min(c.g.l1_depth, c.g.l2_depth - s);
      for (int32_t w = 0; w < c.width; w += unit) {
        const int32_t lines = K == 12 ? 16 * ((std::min({48, c.g.l2_width - w, c.width - w}) + 15) / 16) : 8;
        const size_t at = (K == 12 ? 2 : 1) * (size_t(s) * c.g.l2_width + size_t(w) * depths);
        const size_t size = size_t(lines) * depths;
        ASSERT_TRUE(std::equal(direct.begin() + at, direct.begin() + at + size, widened.begin() + at))
            << "chunk " << s << " line " << w;
      }
    }
  }
}

TEST(PackTest, DirectGroupFormsEqualPackingThenWidening) {
  if (!KernelPathRuns(KernelPath::Avx512Vnni)) GTEST_SKIP() << pexmul_test::kNoAvx512Vnni;
  std::vector<DirectCase> lhs;
  // Widths 47, 48 and 49 lie just below, at and just above one 48-row group; odd depths end inside
  // a depth pair.
  for (const auto& [width, depth] : std::vector<std::pair<int32_t, int32_t>>{
           {1, 1}, {13, 17}, {47, 33}, {48, 64}, {49, 30}, {64, 18}, {100, 300}, {130, 71}, {150, 1000},
           {37, 2003}}) {
    lhs.push_back({width, depth, LhsGeometry(width, depth)});
  }
  lhs.push_back({150, 100, {156, 48, 156, 112}});  // three chunks, the last 16 deep
  // Only the first group holds source lines, so 32 of the 96 lines are compared.
  lhs.push_back({20, 50, {96, 64, 96, 64}});        // the last, narrow block of the rows
  ExpectDirectPackingMatches<12, SideOrder::WidthContiguous>(lhs);
  std::vector<DirectCase> rhs;
  for (const auto& [width, depth] : std::vector<std::pair<int32_t, int32_t>>{
           {1, 1}, {7, 33}, {8, 16}, {19, 40}, {147, 2000}, {64, 1001}}) {
    rhs.push_back({width, depth, RhsGeometry(Family12x8, width, depth)});
  }
  rhs.push_back({20, 100, {24, 48, 24, 112}});
  ExpectDirectPackingMatches<8, SideOrder::DepthContiguous>(rhs);
}

TEST(PackTest, ExampleOffset) {
  EXPECT_EQ(PackedOffset(12, {24, 32, 24, 32}, 13, 17), 581);
}

TEST(PackTest, DepthChunksOfAThousandDeepLhs) {
  const Geometry g = LhsGeometry(30, 1000);
  EXPECT_EQ(g.l2_depth, 1008);
  EXPECT_EQ(g.l1_depth, 512);
  // The second chunk starts at byte 512 x l2_width with a packed depth of 496.
  EXPECT_EQ(PackedOffset(12, g, 0, 512), 512 * g.l2_width);
  EXPECT_EQ(PackedOffset(12, g, 12, 512), 512 * g.l2_width + 12 * 496);
  EXPECT_EQ(RhsGeometry(Family12x1, 1, 1000).l1_depth, 1008);
}

TEST(PackTest, PositionAfterPackingIsTheEndOfTheLastRun) {
  const auto logical = pexmul_test::RandomBytes(13 * 40, 3);
  const Geometry g{24, 48, 24, 48};
  const Packed p = PackBlock<12, SideOrder::DepthContiguous, SimdPath::Portable>(logical, 13, 40, g);
  // Thirteen lines make two runs, and depth 40 is padded to 48, so the position counts the padding
  // as well: 576 + 576 = 1152.
  EXPECT_EQ(p.end_position, 12 * 48 + 12 * 48);
}

}  // namespace
}  // namespace pexmul
