/*
 * Builds messages with sub-messages, groups and recursive children and checks their bytes against
 * hand-written input or a second trip through the parser. Malformed input has to make the parse
 * return false: a wrong or absent group end, a length that does not fit, nesting that is too deep.
 * The later tests run messages through streams with tiny blocks, so that single values are split
 * between reads or writes. No state is shared between tests.
 */
#include "bytes_util.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "gtest/gtest.h"
#include "nested.sx.h"

namespace {

using schemac_test::deep::Node;
using schemac_test::deep::Outer;
using schemac_test::deep::Outer_Inner;
using schemac_testing::Bytes;
using schemac_testing::Hex;

TEST(NestedTest, NamesOfNestedTypes) {
  EXPECT_EQ(Outer_Inner().GetTypeName(), "schemac_test.deep.Outer.Inner");
  EXPECT_EQ(Outer::Blob().GetTypeName(), "schemac_test.deep.Outer.Blob");
  EXPECT_EQ(Outer::ON, schemac_test::deep::Outer_Mode_ON);
  EXPECT_TRUE(Outer::Mode_IsValid(1));
  EXPECT_FALSE(Outer::Mode_IsValid(2));
}

TEST(NestedTest, SubMessagesAndGroupsGoldenBytes) {
  Outer m;
  m.mutable_inner()->set_label("a");
  m.add_inners()->set_mode(Outer::ON);
  m.mutable_blob()->set_a(1);
  m.add_entry()->set_key("k");
  // Sub-messages carry a length, groups a pair of tags: 0x1b is field 3 with wire type 3 (start)
  // and 0x1c field 3 with wire type 4 (end). Likewise 0x2b and 0x2c enclose field 5.
  const std::string expected = Bytes({0x0a, 0x03, 0x0a, 0x01, 'a',
                                      0x12, 0x02, 0x10, 0x01,
                                      0x1b, 0x20, 0x01, 0x1c,
                                      0x2b, 0x32, 0x01, 'k', 0x2c});
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(expected));
  Outer parsed;
  ASSERT_TRUE(parsed.ParseFromString(expected));
  EXPECT_EQ(parsed.inner().label(), "a");
  EXPECT_EQ(parsed.blob().a(), 1);
  EXPECT_EQ(parsed.entry(0).key(), "k");
  EXPECT_EQ(Hex(parsed.SerializeAsString()), Hex(expected));
}

TEST(NestedTest, UnsetSubMessagesReadAsDefaultInstances) {
  Node node;
  EXPECT_FALSE(node.has_child());
  EXPECT_EQ(&node.child(), &Node::default_instance());
  // The default instance's own unset child is the default instance again, so a chain of reads
  // through a recursive type never meets a null pointer.
  EXPECT_EQ(&node.child().child(), &Node::default_instance());
  EXPECT_FALSE(node.child().child().has_value());
  Outer outer;
  EXPECT_EQ(&outer.inner(), &Outer_Inner::default_instance());
}

TEST(NestedTest, GroupEndingWithAnotherNumberFails) {
  Outer m;
  // 0x1b opens group 3 but 0x2c closes group 5. The next input has no end tag at all.
  EXPECT_FALSE(m.ParseFromString(Bytes({0x1b, 0x20, 0x01, 0x2c})));
  EXPECT_FALSE(m.ParseFromString(Bytes({0x1b, 0x20, 0x01})));
}

TEST(NestedTest, SubMessageMustEndAtItsLimit) {
  Outer m;
  // The inner message declares 2 bytes but its string field runs past them.
  EXPECT_FALSE(m.ParseFromString(Bytes({0x0a, 0x02, 0x0a, 0x05, 'a', 'b', 'c', 'd', 'e'})));
  // An end-group tag inside a sub-message ends it early: not a clean end.
  EXPECT_FALSE(m.ParseFromString(Bytes({0x0a, 0x02, 0x0c, 0x00})));
  // Declared longer than the parent's remaining bytes.
  EXPECT_FALSE(m.ParseFromString(Bytes({0x0a, 0x09, 0x0a, 0x01, 'a'})));
}

// Depth counts the child links below the root, so NestedNodes(100) holds 101 nodes. Only the
// innermost has a value.
std::string NestedNodes(int depth) {
  Node root;
  Node* node = &root;
  for (int i = 0; i < depth; ++i) node = node->mutable_child();
  node->set_value(1);
  return root.SerializeAsString();
}

TEST(NestedTest, RecursionBudgetIsOneHundred) {
  Node m;
  EXPECT_TRUE(m.ParseFromString(NestedNodes(100)));
  EXPECT_FALSE(m.ParseFromString(NestedNodes(101)));
}

TEST(NestedTest, GroupsTakeRecursionBudgetToo) {
  // 101 nested unknown groups of field 9.
  std::string bytes;
  // All start tags come before all end tags, which nests the groups instead of placing them side
  // by side. 0x4b is 9 << 3 | 3 and 0x4c is 9 << 3 | 4.
  for (int i = 0; i < 101; ++i) bytes += Bytes({0x4b});
  for (int i = 0; i < 101; ++i) bytes += Bytes({0x4c});
  Node m;
  EXPECT_FALSE(m.ParseFromString(bytes));
  std::string ok;
  for (int i = 0; i < 100; ++i) ok += Bytes({0x4b});
  for (int i = 0; i < 100; ++i) ok += Bytes({0x4c});
  ASSERT_TRUE(m.ParseFromString(ok));
  // Unknown groups are kept and written back byte for byte.
  EXPECT_EQ(m.SerializeAsString(), ok);
}

TEST(NestedTest, MergeCreatesAbsentSubMessages) {
  Node from;
  from.mutable_child()->set_value(3);
  from.add_children()->set_value(4);
  Node to;
  to.set_value(1);
  // The source has no value of its own, so the target's 1 survives the merge.
  to.MergeFrom(from);
  EXPECT_TRUE(to.has_child());
  EXPECT_EQ(to.child().value(), 3);
  EXPECT_EQ(to.value(), 1);
  EXPECT_EQ(to.children_size(), 1);
  // Merging an unset sub-message of the source changes nothing.
  Node empty;
  to.MergeFrom(empty);
  EXPECT_EQ(to.child().value(), 3);
}

TEST(NestedTest, ClearKeepsSubMessageObjects) {
  Node m;
  Node* child = m.mutable_child();
  child->set_value(2);
  m.Clear();
  EXPECT_FALSE(m.has_child());
  // Clear drops the presence of the child but keeps its object for the next mutable_child(), so
  // pointers to it stay valid while its contents are reset.
  EXPECT_EQ(m.mutable_child(), child);
  EXPECT_FALSE(child->has_value());
}

TEST(NestedTest, CopyConstructorDeepCopies) {
  Node m;
  m.mutable_child()->set_value(5);
  Node copy(m);
  m.mutable_child()->set_value(6);
  EXPECT_EQ(copy.child().value(), 5);
  Node swapped;
  // The fresh message was empty, so the exchange leaves the copy without a child.
  swapped.Swap(&copy);
  EXPECT_EQ(swapped.child().value(), 5);
  EXPECT_FALSE(copy.has_child());
}

}  // namespace

namespace {

using schemac_test::deep::Node;
using schemac_test::deep::Outer;
using schemac_testing::Bytes;

TEST(StreamedParseTest, SmallBlocksGiveTheSameMessage) {
  Outer outer;
  // A length of 300 takes two varint bytes (0xac 0x02), so one-byte blocks split the length as
  // well as the text.
  outer.mutable_inner()->set_label(std::string(300, 'q'));
  for (int i = 0; i < 5; ++i) outer.add_inners()->set_mode(Outer::ON);
  outer.mutable_blob()->set_a(-1);
  outer.add_entry()->set_key("key");
  // The appended bytes are unknown field 100 (tag 0xa0 0x06) with the value 150. They stand last
  // because unknown fields are written after the known ones, which lets the output equal the
  // input.
  const std::string bytes = outer.SerializeAsString() + Bytes({0xa0, 0x06, 0x96, 0x01});
  for (int block : {1, 2, 3, 7}) {
    zentrik::serix::io::ArrayInputStream stream(bytes.data(), static_cast<int>(bytes.size()),
                                                block);
    Outer parsed;
    ASSERT_TRUE(parsed.ParseFromZeroCopyStream(&stream)) << block;
    EXPECT_EQ(parsed.SerializeAsString(), bytes) << block;
  }
  // Cut short, the streamed parse fails as the array parse does.
  zentrik::serix::io::ArrayInputStream cut(bytes.data(), static_cast<int>(bytes.size()) - 6, 2);
  Outer parsed;
  // The six missing bytes are the 4-byte unknown field, the end-group tag and the last letter of
  // "key", so the input stops inside a string.
  EXPECT_FALSE(parsed.ParseFromZeroCopyStream(&cut));
}

TEST(StreamedParseTest, SubMessageCutShortInAStreamFails) {
  // The inner message declares 5 bytes; the stream ends after 3 of them.
  const std::string bytes = Bytes({0x0a, 0x05, 0x0a, 0x01, 'a'});
  zentrik::serix::io::ArrayInputStream stream(bytes.data(), static_cast<int>(bytes.size()), 1);
  Outer parsed;
  EXPECT_FALSE(parsed.ParseFromZeroCopyStream(&stream));
}

TEST(SerializeTest, IntoStreamsAndArrays) {
  Node node;
  node.set_value(7);
  node.mutable_child()->set_value(8);
  const std::string expected = node.SerializeAsString();
  // Through a stream of tiny buffers (no direct room).
  std::string out(expected.size(), '\0');
  {
    // The inner scope destroys both streams before the output is compared.
    zentrik::serix::io::ArrayOutputStream array(&out[0], static_cast<int>(out.size()), 1);
    zentrik::serix::io::CodedOutputStream coded(&array);
    EXPECT_TRUE(node.SerializeToCodedStream(&coded));
  }
  EXPECT_EQ(out, expected);
  // A stream that runs out of room reports failure.
  std::string small(2, '\0');
  {
    zentrik::serix::io::ArrayOutputStream array(&small[0], 2, 1);
    zentrik::serix::io::CodedOutputStream coded(&array);
    EXPECT_FALSE(node.SerializeToCodedStream(&coded));
  }
  char buffer[16];
  // One byte less than the message needs is refused. A larger buffer is accepted, and only its
  // first expected.size() bytes are meaningful.
  EXPECT_FALSE(node.SerializeToArray(buffer, static_cast<int>(expected.size()) - 1));
  EXPECT_TRUE(node.SerializeToArray(buffer, sizeof(buffer)));
  EXPECT_EQ(std::string(buffer, expected.size()), expected);
  std::string appended = "x";
  EXPECT_TRUE(node.AppendToString(&appended));
  EXPECT_EQ(appended, "x" + expected);
}

}  // namespace
