/*
 * Pins down what VertexDataBuilder promises its callers: strides and scales derived from Setup,
 * growth of its block, the byte and object budgets, bounded copies and what Clear keeps. Going
 * over a budget puts a builder into a refused state that ignores further writes until RollBack or
 * Clear, while a bad format or an impossible size ends the process. VertexWrite is tested as the
 * layer above, which undoes a failed write on two builders together. Refusals are read back
 * through TakeRefusals.
 */
#include "jni/vertex_data_builder.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "jni/refusal_log_for_test.h"
#include "jni/vertex_data_builder_for_test.h"

namespace vzd_map {
namespace {

TEST(VertexDataBuilderTest, FreshBuilder) {
  VertexDataBuilder b;
  EXPECT_EQ(4, b.stride());
  EXPECT_EQ(0, b.vertex_count());
  EXPECT_EQ(0, b.index_count());
  EXPECT_EQ(4096, b.capacity());
  EXPECT_EQ(1.0f, b.coord_scale());
  EXPECT_TRUE(b.has_colour());
}

TEST(VertexDataBuilderTest, StrideAndColourOfFormats) {
  // The strides add up by bits: 0x1 gives 12, 0x2 and 0x10 give 8 each, 0x20 gives 4 and the four
  // bits of 0x780 give 16. 0x40 adds nothing but takes 4 off each of 0x1 and 0x2, so 0x7f3 is 8 +
  // 4 + 8 + 4 + 16 = 40. Colour goes with 0x20.
  struct Case {
    int format;
    int stride;
    bool colour;
  } cases[] = {
      {0x21, 16, true}, {0x61, 12, true}, {0x7f3, 40, true}, {0x1, 12, false},
      {0x2, 8, false},  {0x42, 4, false}, {0x10, 8, false},  {0x780, 16, false},
  };
  for (const Case& c : cases) {
    VertexDataBuilder b;
    b.Setup(c.format, 0);
    EXPECT_EQ(c.stride, b.stride()) << std::hex << c.format;
    EXPECT_EQ(c.colour, b.has_colour()) << std::hex << c.format;
  }
}

TEST(VertexDataBuilderDeathTest, BadFormatsAreFatal) {
  VertexDataBuilder b;
  // The first two formats hold an unsupported bit; the last two have supported bits only but
  // describe no bytes. Each statement runs in a child process, so `b` stays usable.
  EXPECT_DEATH(b.Setup(0x4, 0), "Check failed: format == format & SUPPORTED_FORMAT ");
  EXPECT_DEATH(b.Setup(0x800, 0), "Check failed: format == format & SUPPORTED_FORMAT ");
  EXPECT_DEATH(b.Setup(0, 0), "Check failed: vertex_size > 1 ");
  EXPECT_DEATH(b.Setup(0x40, 0), "Check failed: vertex_size > 1 ");
}

TEST(VertexDataBuilderTest, UsableFormats) {
  // The formats of the stride test, which Setup accepts: the predicate must agree with Setup, as
  // the JNI layer relies on it to keep fatal formats out.
  for (int format : {0x21, 0x61, 0x7f3, 0x1, 0x2, 0x42, 0x10, 0x780}) {
    EXPECT_TRUE(IsUsableVertexFormat(format)) << std::hex << format;
  }
  for (int format : {0x4, 0x8, 0x800, 0, 0x40, -1, int{INT32_MIN}, 0x7fffffff}) {
    EXPECT_FALSE(IsUsableVertexFormat(format)) << std::hex << format;
  }
}

TEST(VertexDataBuilderTest, ShiftSetsBothScales) {
  // The scale is 2^-shift, and 1 for zero or negative shifts. Shifts 31 and 40 would go wrong if
  // the power were computed in a 32-bit int. Powers of two are exact in a float, so plain equality
  // holds.
  struct Case {
    int shift;
    float scale;
  } cases[] = {{3, 0.125f}, {0, 1.0f}, {-2, 1.0f}, {30, 1.0f / 1073741824.0f},
               {31, 1.0f / 2147483648.0f}, {40, 1.0f / 1099511627776.0f}};
  for (const Case& c : cases) {
    VertexDataBuilder b;
    b.Setup(0x21, c.shift);
    EXPECT_EQ(c.scale, b.coord_scale()) << c.shift;
    EXPECT_EQ(c.scale, b.texture_coord_scale()) << c.shift;
    EXPECT_EQ(c.shift, b.shift());
  }
}

TEST(VertexDataBuilderTest, GrowsPastTwiceTheCapacityAndKeepsBytes) {
  VertexDataBuilder b;
  b.Setup(0x21, 0);
  const uint8_t head[4] = {1, 2, 3, 4};
  b.Append(head, 4);
  // 4 + 12288 = 12292 bytes: doubling 4096 once gives 8192, still too little, so growth has to go
  // on to 16384.
  std::vector<uint8_t> big(3 * 4096, 7);
  b.Append(big.data(), static_cast<int>(big.size()));
  EXPECT_EQ(16384, b.capacity());
  EXPECT_EQ(4 + 3 * 4096, b.used());
  EXPECT_EQ(3, b.data()[2]);
  EXPECT_EQ(7, b.data()[4 + 3 * 4096 - 1]);
}

TEST(VertexDataBuilderDeathTest, SizeBeyondInt32IsFatal) {
  VertexDataBuilder b;
  // One more than an int32 holds, passed as 64 bits so that it reaches the check unwrapped. The
  // caret is escaped because the message is matched as a regular expression.
  EXPECT_DEATH(b.EnsureCapacity(int64_t{1} << 31), "vertex data beyond 2\\^31 - 1 bytes");
}

TEST(VertexDataBuilderTest, BytesUpToTheBudgetThenRefusedUntilRolledBack) {
  VertexDataBuilder b;
  b.Setup(0x21, 0);
  FillTo(&b, VertexDataBuilder::kMaxBytes - 16);
  // Taken before FinishObject, so rolling back must drop the object's end as well as the 16 bytes.
  const VertexDataBuilder::Mark mark = b.mark();
  b.FinishObject();
  const uint8_t last[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  b.Append(last, 16);
  ASSERT_FALSE(b.refused());
  EXPECT_EQ(VertexDataBuilder::kMaxBytes, b.used());
  EXPECT_EQ(VertexDataBuilder::kMaxBytes, b.capacity());
  // This byte lies before the last 16 and so comes from FillTo; it shows that growing to the full
  // budget kept the contents.
  EXPECT_EQ((VertexDataBuilder::kMaxBytes - 32) % 251, b.data()[VertexDataBuilder::kMaxBytes - 32]);
  EXPECT_EQ(6, b.data()[VertexDataBuilder::kMaxBytes - 1]);
  // One byte more is refused, and so is everything after it.
  b.Append(last, 1);
  EXPECT_TRUE(b.refused());
  EXPECT_EQ(VertexDataBuilder::kMaxBytes, b.used());
  b.FinishObject();
  b.AddTriangle(0, 1, 2);
  EXPECT_EQ(1u, b.object_ends().size());
  EXPECT_EQ(0, b.index_count());
  b.RollBack(mark);
  EXPECT_FALSE(b.refused());
  EXPECT_EQ(VertexDataBuilder::kMaxBytes - 16, b.used());
  EXPECT_TRUE(b.object_ends().empty());
  // Exactly 16 bytes are free again, so this fits and the next byte is refused, which leaves Clear
  // a refusal to lift.
  b.Append(last, 16);
  EXPECT_FALSE(b.refused());
  b.Append(last, 1);
  b.Clear();
  EXPECT_FALSE(b.refused());
  EXPECT_EQ(0, b.used());
}

TEST(VertexDataBuilderTest, ObjectsUpToTheBudget) {
  VertexDataBuilder b;
  // Objects without vertices count too, so this budget is reached without using bytes.
  for (int i = 0; i < VertexDataBuilder::kMaxObjects - 1; ++i) b.FinishObject();
  EXPECT_TRUE(b.HasRoomForObjects(1));
  EXPECT_FALSE(b.HasRoomForObjects(2));
  b.FinishObject();
  // Asking for room for two objects returned false above but did not itself put the builder into
  // the refused state.
  EXPECT_FALSE(b.refused());
  EXPECT_EQ(static_cast<size_t>(VertexDataBuilder::kMaxObjects), b.object_ends().size());
  EXPECT_FALSE(b.HasRoomForObjects(1));
  b.FinishObject();
  EXPECT_TRUE(b.refused());
  EXPECT_EQ(static_cast<size_t>(VertexDataBuilder::kMaxObjects), b.object_ends().size());
}

TEST(VertexDataBuilderTest, AWriteRollsBackBothBuildersAndLogsOnce) {
  // Empties the log, so that the comparisons below see this test's refusals only.
  TakeRefusals();
  VertexDataBuilder a, c;
  a.Setup(0x62, 0);
  c.Setup(0x62, 0);
  const uint8_t v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  a.Append(v, 8);
  {
    VertexWrite write(&a, &c);
    a.Append(v, 8);
    c.Append(v, 8);
    EXPECT_TRUE(write.Commit("test"));
  }
  EXPECT_EQ(2, a.vertex_count());
  EXPECT_EQ(1, c.vertex_count());
  EXPECT_TRUE(TakeRefusals().empty());
  FillTo(&c, VertexDataBuilder::kMaxBytes - 8);
  {
    VertexWrite write(&a, &c);
    // `a` has room for all of this; it is undone only because `c` fails.
    a.Append(v, 8);
    a.AddTriangle(0, 1, 2);
    c.Append(v, 8);
    // `c` had 8 bytes left: the append before fits and this one is refused. Rolling back removes
    // both, which leaves kMaxBytes - 8.
    c.Append(v, 8);
    EXPECT_TRUE(write.refused());
    EXPECT_FALSE(write.Commit("test"));
  }
  EXPECT_EQ(2, a.vertex_count());
  EXPECT_EQ(0, a.index_count());
  EXPECT_EQ(VertexDataBuilder::kMaxBytes - 8, c.used());
  EXPECT_FALSE(c.refused());
  EXPECT_EQ((std::vector<std::string>{"test: refused, beyond the builder's budget"}),
            TakeRefusals());
  VertexWrite absent(nullptr);
  EXPECT_FALSE(absent.Commit("test", "a reason"));
  EXPECT_EQ((std::vector<std::string>{"test: refused, a reason"}), TakeRefusals());
}

TEST(VertexDataBuilderTest, CopiesAreBoundedByTheirBuffers) {
  VertexDataBuilder b;
  b.Setup(0x21, 0);
  std::vector<uint8_t> vertex(32);
  for (size_t i = 0; i < vertex.size(); ++i) vertex[i] = static_cast<uint8_t>(i + 1);
  b.Append(vertex.data(), 32);
  // Indices are stored as 16 bits, low byte first: 0x0102 becomes 02 01, and 0xfffe keeps its top
  // bit.
  b.AddTriangle(0x0102, 1, 0xfffe);
  EXPECT_EQ(2, b.vertex_count());
  EXPECT_EQ(3, b.index_count());

  std::vector<uint8_t> small(20, 0xee);
  // Copies are cut at the byte, not at a whole vertex: 10 bytes are less than one stride of 16.
  // The 0xee bytes would show a write past the bound.
  EXPECT_EQ(10u, b.CopyVertices(small.data(), 10));
  EXPECT_EQ(10, small[9]);
  EXPECT_EQ(0xee, small[10]);
  std::vector<uint8_t> all(40, 0xee);
  EXPECT_EQ(32u, b.CopyVertices(all.data(), all.size()));
  EXPECT_EQ(0xee, all[32]);

  std::vector<uint8_t> idx(8, 0xee);
  EXPECT_EQ(6u, b.CopyIndices(idx.data(), idx.size()));
  EXPECT_EQ((std::vector<uint8_t>{0x02, 0x01, 0x01, 0x00, 0xfe, 0xff, 0xee, 0xee}), idx);
  std::vector<uint8_t> idx3(4, 0xee);
  EXPECT_EQ(3u, b.CopyIndices(idx3.data(), 3));
  EXPECT_EQ((std::vector<uint8_t>{0x02, 0x01, 0x01, 0xee}), idx3);
}

TEST(VertexDataBuilderTest, ClearKeepsStrideScalesAndBlock) {
  VertexDataBuilder b;
  b.Setup(0x61, 2);
  std::vector<uint8_t> big(5000, 1);
  // 4992 is 416 vertices of 12 bytes, and past 4096, so the block grows to 8192.
  b.Append(big.data(), 4992);
  b.AddTriangle(0, 1, 2);
  b.FinishObject();
  ASSERT_EQ(1u, b.object_ends().size());
  // Object ends are counted in vertices, not bytes.
  EXPECT_EQ(416u, b.object_ends()[0]);
  // Differs from the 0.25 that shift 2 gave, so a Clear that went back to Setup's scale would
  // show.
  b.set_coord_scale(3.0f);
  b.Clear();
  EXPECT_EQ(0, b.vertex_count());
  EXPECT_EQ(0, b.index_count());
  EXPECT_TRUE(b.object_ends().empty());
  EXPECT_EQ(12, b.stride());
  EXPECT_EQ(8192, b.capacity());
  EXPECT_EQ(3.0f, b.coord_scale());
  EXPECT_EQ(2, b.shift());
}

}  // namespace
}  // namespace vzd_map
