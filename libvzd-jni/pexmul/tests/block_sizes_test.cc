/*
 * Pins the cache block sizes computed for a product, first against exact examples and then against
 * rules that must hold for any shape. The examples catch a change in the sizing formula; the rules
 * catch sizes that do not fit the kernels' register blocks.
 */
#include "pexmul/block_sizes.h"

#include <gtest/gtest.h>

#include <vector>

namespace pexmul {
namespace {

struct Case {
  KernelFamily family;
  int32_t rows, cols, depth, factor;
  BlockSizes expected;  // l1_rows, l1_cols, l1_depth, l2_rows, l2_cols, l2_depth
};

// In the first case the L2 block covers the whole product, each side rounded up to its register
// block: 100 rows to 108 (12s), 50 columns to 56 (8s), depth 300 to 304 (16s). With factor 3
// instead of 1, the 4096-deep case drops from 24 L2 rows to 12.
TEST(BlockSizesTest, Examples) {
  const std::vector<Case> cases = {
      {Family12x8, 100, 50, 300, 1, {36, 56, 304, 108, 56, 304}},
      {Family12x1, 100, 1, 300, 1, {36, 1, 304, 108, 1, 304}},
      {Family12x8, 1000, 1000, 1000, 1, {12, 256, 512, 72, 256, 1008}},
      {Family12x8, 100, 200, 4096, 1, {12, 72, 688, 24, 72, 4096}},
      {Family12x8, 100, 200, 4096, 3, {12, 72, 688, 12, 72, 4096}},
      {Family12x1, 5000, 1, 3000, 1, {24, 1, 1008, 132, 1, 3008}},
      // The 580-column product of the multi-threaded driver and its tasks.
      {Family12x8, 100, 580, 1000, 3, {12, 296, 512, 24, 296, 1008}},
      {Family12x8, 36, 296, 1000, 1, {12, 152, 512, 36, 152, 1008}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.family << " " << c.rows << "x" << c.cols << "x"
                                    << c.depth << " t" << c.factor);
    // The family is a template argument, so the run-time value has to pick between two
    // instantiations.
    const BlockSizes s = c.family == Family12x8
                             ? ComputeBlockSizes<Family12x8>(c.rows, c.cols, c.depth, c.factor)
                             : ComputeBlockSizes<Family12x1>(c.rows, c.cols, c.depth, c.factor);
    EXPECT_EQ(s.l1_rows, c.expected.l1_rows);
    EXPECT_EQ(s.l1_cols, c.expected.l1_cols);
    EXPECT_EQ(s.l1_depth, c.expected.l1_depth);
    EXPECT_EQ(s.l2_rows, c.expected.l2_rows);
    EXPECT_EQ(s.l2_cols, c.expected.l2_cols);
    EXPECT_EQ(s.l2_depth, c.expected.l2_depth);
  }
}

TEST(BlockSizesTest, InvariantsHoldAcrossShapes) {
  for (int32_t rows : {1, 13, 200, 5000}) {
    for (int32_t cols : {1, 9, 300, 3000}) {
      for (int32_t depth : {1, 17, 801, 1257, 100000}) {
        for (int32_t factor : {1, 3}) {
          SCOPED_TRACE(testing::Message() << rows << "x" << cols << "x" << depth << " t" << factor);
          const BlockSizes s = ComputeBlockSizes<Family12x8>(rows, cols, depth, factor);
          // The depth is not split at this level: even 100000 stays one L2 block, and 801 becomes
          // 816.
          EXPECT_EQ(s.l2_depth, RoundUp(depth, 16));
          EXPECT_EQ(s.l1_depth % 16, 0);
          EXPECT_LE(s.l1_depth, s.l2_depth);
          EXPECT_EQ(s.l2_rows % 12, 0);
          EXPECT_EQ(s.l1_rows % 12, 0);
          EXPECT_EQ(s.l2_cols % 8, 0);
          EXPECT_EQ(s.l1_cols, s.l2_cols);
          // However deep the product or large the factor, one 12-row register block must remain.
          EXPECT_GE(s.l2_rows, 12);
        }
      }
    }
  }
}

}  // namespace
}  // namespace pexmul
