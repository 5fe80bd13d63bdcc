// Window geometry: kernel sizes made to agree, output sizes and leading
// padding, and the 8-bit buffer test.
#include <string>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::FatalPattern;

// Outside the range of a usable kernel size, so one table column can hold either a size or "no
// field". It is compared in Connection and ExpectField only and is never stored in a message.
constexpr int kAbsent = -1;

struct KernelCase {
  int ksize, kheight, kwidth;  // kAbsent: field not set
  int want_ksize, want_kheight, want_kwidth;  // kAbsent: still not set
};

// Skips the setter for kAbsent instead of storing -1, because any set call makes the has_ function
// true, and presence is what CompleteKernelSize is tested on.
Local2DConnection Connection(int ksize, int kheight, int kwidth) {
  Local2DConnection conn;
  if (ksize != kAbsent) conn.set_ksize(ksize);
  if (kheight != kAbsent) conn.set_kheight(kheight);
  if (kwidth != kAbsent) conn.set_kwidth(kwidth);
  return conn;
}

// When the field should be unset the value is not compared, since the getter of an unset field
// still returns a default. The field name goes into the message because three calls share these
// expectations.
void ExpectField(bool has, int value, int want, const char* field) {
  if (want == kAbsent) {
    EXPECT_FALSE(has) << field;
  } else {
    EXPECT_TRUE(has) << field;
    EXPECT_EQ(value, want) << field;
  }
}

TEST(CompleteKernelSizeTest, MakesTheSizesAgree) {
  const KernelCase cases[] = {
      {3, kAbsent, kAbsent, 3, 3, 3},            // square size alone sets both
      {3, 3, 3, 3, 3, 3},                        // all equal: unchanged
      {kAbsent, 3, 5, kAbsent, 3, 5},            // different: unchanged, no check
      {kAbsent, 2, 2, 2, 2, 2},                  // equal height and width set ksize
      {kAbsent, 4, kAbsent, kAbsent, 4, kAbsent},  // one side alone: unchanged
      {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent},
  };
  for (const KernelCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ksize << " " << c.kheight << " " << c.kwidth);
    Local2DConnection conn = Connection(c.ksize, c.kheight, c.kwidth);
    // Changes the message in place, so each row builds its own and no field set by one row reaches
    // the next.
    CompleteKernelSize(&conn);
    ExpectField(conn.has_ksize(), conn.ksize(), c.want_ksize, "ksize");
    ExpectField(conn.has_kheight(), conn.kheight(), c.want_kheight, "kheight");
    ExpectField(conn.has_kwidth(), conn.kwidth(), c.want_kwidth, "kwidth");
  }
}

TEST(CompleteKernelSizeDeathTest, DisagreeingSizesAreFatalInOrder) {
  struct Case {
    // `line` is where the check stands in the nelvo_util source. Adding or removing lines above
    // the checks there means updating this column.
    int ksize, kheight, kwidth, line;
    const char* text;
  };
  // The third row breaks both comparisons, as 5 differs from 3 in height and in width, and so
  // proves that height is compared first. The fourth passes the height check and reaches the one
  // for width.
  const Case cases[] = {
      {3, kAbsent, 3, 80, "Check failed: conn->has_kheight() "},
      {3, 3, kAbsent, 81, "Check failed: conn->has_kwidth() "},
      {3, 5, 5, 82, "Check failed: conn->ksize() == conn->kheight() "},
      {3, 3, 5, 83, "Check failed: conn->ksize() == conn->kwidth() "},
  };
  for (const Case& c : cases) {
    Local2DConnection conn = Connection(c.ksize, c.kheight, c.kwidth);
    EXPECT_DEATH(CompleteKernelSize(&conn), FatalPattern("nelvo_util", c.line, c.text));
  }
}

struct GeometryCase {
  // An int and not the enum type, so that rows can also hold plain numbers such as 0 and 4; the
  // cast is made at set_padding.
  int padding;
  int in_height, in_width, kheight, kwidth, stride, pad;
  int out_height, out_width, pad_top, pad_left;
};

TEST(ComputeOutputSizeAndPaddingTest, GeometryTable) {
  // Differs from every computed result in the table, where -1 and -2 are real answers. All four
  // outputs are reset to it for each row, so the last two rows show that those paddings write
  // nothing.
  constexpr int kUntouched = -77;
  // The SAME rows give the input divided by the stride, rounded up: 5 / 2 gives 3, and the padding
  // is ((3 - 1) * 2 + 3 - 5) / 2 = 1. For width 9, kernel 4 and stride 3 the total is 1, whose
  // half rounds down to 0 on the left.
  const GeometryCase cases[] = {
      {Local2DConnection::SAME, 5, 7, 3, 3, 2, 0, 3, 4, 1, 1},
      {Local2DConnection::VALID, 6, 6, 3, 3, 2, 0, 2, 2, 0, 0},  // numerator -1 gives 0
      {Local2DConnection::VALID, 2, 2, 5, 5, 1, 0, -2, -2, 0, 0},  // kernel beyond input
      {Local2DConnection::EXPLICIT, 4, 4, 3, 3, 2, 1, 2, 2, 1, 1},
      {Local2DConnection::SAME, 1, 9, 1, 4, 3, 0, 1, 3, 0, 0},
      // VALID with a numerator of -3 truncates toward zero to -1.
      {Local2DConnection::VALID, 9, 9, 1, 1, 5, 0, 2, 2, -1, -1},
      {0, 5, 5, 3, 3, 1, 0, kUntouched, kUntouched, kUntouched, kUntouched},
      {4, 5, 5, 3, 3, 1, 0, kUntouched, kUntouched, kUntouched, kUntouched},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "padding " << c.padding << " in " << c.in_height << "x"
                                      << c.in_width << " k " << c.kheight << "x" << c.kwidth
                                      << " s " << c.stride);
    Local2DConnection conn;
    conn.set_padding(static_cast<Local2DConnection::Padding>(c.padding));
    conn.set_kheight(c.kheight);
    conn.set_kwidth(c.kwidth);
    conn.set_stride(c.stride);
    conn.set_pad(c.pad);
    int32_t oh = kUntouched, ow = kUntouched, top = kUntouched, left = kUntouched;
    ComputeOutputSizeAndPadding(c.in_height, c.in_width, conn, &oh, &ow, &top, &left);
    EXPECT_EQ(oh, c.out_height);
    EXPECT_EQ(ow, c.out_width);
    EXPECT_EQ(top, c.pad_top);
    EXPECT_EQ(left, c.pad_left);
  }
}

TEST(ComputeOutputSizeAndPaddingDeathTest, KernelAndStrideMustBePositive) {
  struct Case {
    int kheight, kwidth, stride, line;
    const char* text;
  };
  // The first row breaks the height and stride checks together, the other two break one each. As
  // above, `line` follows the nelvo_util source.
  const Case cases[] = {
      {0, 3, 0, 107, "Check failed: kheight > 0 "},  // first check wins
      {3, -1, 1, 108, "Check failed: kwidth > 0 "},
      {3, 3, 0, 109, "Check failed: stride > 0 "},
  };
  for (const Case& c : cases) {
    Local2DConnection conn;
    conn.set_kheight(c.kheight);
    conn.set_kwidth(c.kwidth);
    conn.set_stride(c.stride);
    int32_t oh, ow, top, left;
    EXPECT_DEATH(ComputeOutputSizeAndPadding(4, 4, conn, &oh, &ow, &top, &left),
                 FatalPattern("nelvo_util", c.line, c.text));
  }
}

TEST(PreferEightBitBuffersTest, OnlyModesSixAndSeven) {
  // matmul_mode is a global that outlives this test, so it is put back at the end. The loop uses
  // EXPECT and not ASSERT, because a failed ASSERT would return before the restore.
  const int saved = matmul_mode;
  const struct {
    int mode;
    bool want;
  } cases[] = {{0, false}, {5, false}, {6, true}, {7, true}, {8, false}, {-1, false}};
  for (const auto& c : cases) {
    matmul_mode = c.mode;
    EXPECT_EQ(PreferEightBitBuffers(), c.want) << "mode " << c.mode;
  }
  matmul_mode = saved;
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
