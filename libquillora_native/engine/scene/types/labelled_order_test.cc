#include "engine/scene/types/labelled_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora {
namespace {

using Strings = std::vector<std::string>;

struct Count {
  int value = 0;
};

class LabelledOrderTest : public ::testing::Test {
 protected:
  Strings Order() const {
    Strings ids;
    order_.ForEach([&ids](const std::string& id, const Count&) { ids.push_back(id); });
    return ids;
  }

  LabelledOrder<std::string, Count> order_;
};

// The table views each node's own copy of the id: lookups by other strings of
// the same text find it after the added string is gone, short ids kept inside
// the string and long ones on the heap alike.
TEST_F(LabelledOrderTest, FindsIdsByTextAfterTheAddedStringIsGone) {
  const Strings ids{"a", std::string(40, 'b'), "c", std::string(64, 'd')};
  for (size_t i = 0; i < ids.size(); ++i) {
    std::string copy = ids[i];
    ASSERT_NE(order_.AddToTop(copy, Count{static_cast<int>(i)}), nullptr);
    copy.assign(copy.size(), 'x');
  }
  order_.Reserve(1000);  // a rehash keeps every view valid
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string probe(ids[i].data(), ids[i].size());
    ASSERT_NE(order_.Find(probe), nullptr) << probe;
    EXPECT_EQ(order_.Find(probe)->value, static_cast<int>(i));
  }
  EXPECT_EQ(order_.Find("x"), nullptr);
  EXPECT_EQ(Order(), ids);
}

TEST_F(LabelledOrderTest, AddingAPresentIdOrBelowAnAbsentOneChangesNothing) {
  order_.AddToTop("a", Count{1});
  order_.AddToTop("b", Count{2});
  EXPECT_EQ(order_.AddToTop("a", Count{9}), nullptr);
  EXPECT_EQ(order_.AddBelow("b", "a", Count{9}), nullptr);
  EXPECT_EQ(order_.AddBelow("c", "x", Count{9}), nullptr);
  EXPECT_EQ(order_.Find("a")->value, 1);
  EXPECT_EQ(order_.Find("b")->value, 2);
  EXPECT_FALSE(order_.Contains("c"));
  EXPECT_EQ(Order(), (Strings{"a", "b"}));

  Count* c = order_.AddBelow("c", "b", Count{3});
  ASSERT_NE(c, nullptr);
  c->value = 4;  // the payload is the stored one
  EXPECT_EQ(order_.Find("c")->value, 4);
  EXPECT_EQ(Order(), (Strings{"a", "c", "b"}));
  EXPECT_FALSE(order_.Remove("x"));
  EXPECT_TRUE(order_.Remove("c"));
  EXPECT_EQ(order_.Find("c"), nullptr);
  EXPECT_EQ(order_.size(), 2u);
}

// Inserting again and again beneath one id uses up the gaps and relabels;
// the order, the sort by labels and the walk upwards stay right.
TEST_F(LabelledOrderTest, RepeatedInsertsBelowKeepOrderSortAndWalk) {
  order_.AddToTop("top", Count{0});
  Strings expected{"top"};
  for (int i = 0; i < 100; ++i) {
    const std::string id = "n" + std::to_string(i);
    // Each new one goes between the previous one and the top.
    ASSERT_NE(order_.AddBelow(id, "top", Count{i}), nullptr);
    expected.insert(expected.end() - 1, id);
  }
  EXPECT_EQ(Order(), expected);
  Strings sorted{"top", "n99", "n0", "missing", "n50"};
  order_.Sort(sorted.begin(), sorted.end());
  // The missing id is level with the bottom one and stays after it, as given.
  EXPECT_EQ(sorted, (Strings{"n0", "missing", "n50", "n99", "top"}));
  const auto odd = [](const std::string&, const Count& count) { return count.value % 2 == 1; };
  ASSERT_NE(order_.FindAbove("n0", odd), nullptr);
  EXPECT_EQ(*order_.FindAbove("n0", odd), "n1");
  EXPECT_EQ(order_.FindAbove("n99", odd), nullptr);
  order_.Clear();
  EXPECT_TRUE(order_.empty());
  EXPECT_FALSE(order_.Contains("top"));
}

}  // namespace
}  // namespace quillora
