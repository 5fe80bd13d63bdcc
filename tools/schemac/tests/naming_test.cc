/*
 * Checks the generated code for suffixed field names, an empty message and an aliased enum, then
 * passes a child message out of its parent and back by pointer.
 */
#include "gtest/gtest.h"
#include "naming.sx.h"
#include "nested.sx.h"

namespace {

TEST(NamingTest, KeywordFieldsEmptyMessagesAndAliases) {
  schemac_test::Keywords m;
  m.set_class_(1);
  m.set_new_("n");
  m.add_delete_(3);
  m.mutable_default_();
  // The length 9 is given because the last byte, the zero length of the empty sub-message, is a
  // NUL that a plain literal would drop.
  EXPECT_EQ(m.SerializeAsString(), std::string("\x08\x01\x12\x01n\x18\x03\x22\x00", 9));
  schemac_test::Empty empty;
  ASSERT_TRUE(empty.ParseFromString(std::string("\x08\x01", 2)));
  EXPECT_EQ(empty.SerializeAsString(), std::string("\x08\x01", 2));
  schemac_test::WithAlias alias;
  EXPECT_EQ(alias.alias(), schemac_test::FIRST);
  EXPECT_TRUE(schemac_test::Alias_IsValid(2));
  EXPECT_EQ(schemac_test::Alias_MAX, schemac_test::SECOND);
}

TEST(OwnershipTest, ReleaseAndSetAllocated) {
  schemac_test::deep::Node node;
  node.mutable_child()->set_value(4);
  schemac_test::deep::Node* child = node.release_child();
  EXPECT_FALSE(node.has_child());
  EXPECT_EQ(child->value(), 4);
  // The node takes the child back, so the test deletes nothing itself.
  node.set_allocated_child(child);
  EXPECT_TRUE(node.has_child());
  EXPECT_EQ(&node.child(), child);
  node.set_allocated_child(nullptr);
  EXPECT_FALSE(node.has_child());
  EXPECT_EQ(node.release_child(), nullptr);
}

}  // namespace
