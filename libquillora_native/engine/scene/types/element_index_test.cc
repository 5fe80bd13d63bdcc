#include "engine/scene/types/element_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ReportCapture;
using Strings = std::vector<std::string>;

class ElementIndexTest : public ::testing::Test {
 protected:
  // The ids bottom first, and each one's z index must be its position.
  void ExpectOrder(const Strings& expected) {
    EXPECT_EQ(index_.GetOrderedIds(), expected);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(index_.ZIndexOf(expected[i]), i) << expected[i];
    }
  }

  ReportCapture capture_;
  ElementIndex<std::string> index_;
};

TEST_F(ElementIndexTest, AddToTopKeepsTheCachesWithoutRebuilding) {
  index_.Reserve(8);  // room made, the caches stay as they are
  for (const char* id : {"a", "b", "c"}) index_.AddToTop(id);
  ExpectOrder({"a", "b", "c"});
  EXPECT_EQ(index_.ZIndexOf("c"), 2u);
  EXPECT_EQ(index_.list_rebuilds(), 0u);
  EXPECT_EQ(index_.z_rebuilds(), 0u);
  EXPECT_TRUE(index_.Contains("b"));
  EXPECT_FALSE(index_.Contains("d"));
}

TEST_F(ElementIndexTest, AddBelowAndRemove) {
  for (const char* id : {"a", "b", "c"}) index_.AddToTop(id);
  index_.AddBelow("d", "b");
  ExpectOrder({"a", "d", "b", "c"});
  EXPECT_EQ(index_.ZIndexOf("b"), 2u);

  index_.AddBelow("e", "a");  // a new bottom
  EXPECT_EQ(index_.ZIndexOf("e"), 0u);
  index_.Remove("e");

  index_.Remove("d");
  EXPECT_EQ(index_.ZIndexOf("c"), 2u);
  ExpectOrder({"a", "b", "c"});

  index_.Remove("d");
  const auto lines = capture_.TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, ReportCapture::kError);
  EXPECT_EQ(lines[0].text, "removing unmapped id: d!");
  ExpectOrder({"a", "b", "c"});
  EXPECT_EQ(capture_.TakeReports(), 0);

  // AddToTop after the caches went stale still lands on top.
  index_.Remove("a");
  index_.AddToTop("f");
  ExpectOrder({"b", "c", "f"});
}

TEST_F(ElementIndexTest, FindAboveWalksUpToTheFirstPickedIdWithoutRebuilding) {
  for (const char* id : {"a", "b", "c", "d"}) index_.AddToTop(id);
  index_.AddBelow("e", "b");  // a, e, b, c, d; the caches go stale
  const auto is = [](const char* wanted) {
    return [wanted](const std::string& id) { return id == wanted; };
  };
  const auto any = [](const std::string&) { return true; };
  ASSERT_NE(index_.FindAbove("a", any), nullptr);
  EXPECT_EQ(*index_.FindAbove("a", any), "e");
  ASSERT_NE(index_.FindAbove("e", is("d")), nullptr);
  EXPECT_EQ(*index_.FindAbove("e", is("d")), "d");
  EXPECT_EQ(index_.FindAbove("c", is("a")), nullptr);  // only below it
  EXPECT_EQ(index_.FindAbove("d", any), nullptr);      // the top
  EXPECT_EQ(index_.FindAbove("x", any), nullptr);      // unknown
  EXPECT_EQ(index_.list_rebuilds(), 0u);
  EXPECT_EQ(index_.z_rebuilds(), 0u);
}

TEST_F(ElementIndexTest, ManyChangesRebuildOnceAndMatchAFreshWalk) {
  std::list<std::string> reference;
  for (int i = 0; i < 50; ++i) {
    index_.AddToTop(std::to_string(i));
    reference.push_back(std::to_string(i));
  }
  const uint32_t lists_before = index_.list_rebuilds();
  const uint32_t zs_before = index_.z_rebuilds();
  // Interleaved inserts and removals in the middle, at the bottom and on top.
  for (int i = 0; i < 50; i += 3) {
    const std::string below = std::to_string(i);
    const std::string added = "n" + below;
    index_.AddBelow(added, below);
    for (auto it = reference.begin(); it != reference.end(); ++it) {
      if (*it == below) {
        reference.insert(it, added);
        break;
      }
    }
    if (i % 2 == 0) {
      index_.Remove(std::to_string(i + 1));
      reference.remove(std::to_string(i + 1));
    }
  }
  index_.Remove("0");  // the bottom
  reference.remove("0");
  const Strings expected(reference.begin(), reference.end());
  ExpectOrder(expected);
  EXPECT_EQ(index_.list_rebuilds(), lists_before + 1);
  EXPECT_EQ(index_.z_rebuilds(), zs_before + 1);
  EXPECT_EQ(index_.size(), expected.size());
}

TEST_F(ElementIndexTest, SortOrdersBottomFirstWithAbsentIdsAsZero) {
  for (const char* id : {"a", "b", "c"}) index_.AddToTop(id);
  Strings ids = {"c", "a", "b"};
  index_.Sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (Strings{"a", "b", "c"}));

  index_.AddBelow("d", "a");
  ids = {"c", "x", "a", "d"};
  index_.Sort(ids.begin(), ids.end());
  // x counts as 0, like d; the sort keeps their given order.
  EXPECT_EQ(ids, (Strings{"x", "d", "a", "c"}));
  EXPECT_EQ(capture_.TakeReports(), 0);
}

// Sorting compares order labels. Adding many ids below the same one, and
// below the bottom one, uses up the gaps between labels again and again;
// with removals in between, sorting any set still gives the z-order.
TEST_F(ElementIndexTest, SortFollowsTheOrderAfterManyAddsBelowOneId) {
  for (int i = 0; i < 8; ++i) index_.AddToTop("t" + std::to_string(i));
  for (int i = 0; i < 300; ++i) {
    index_.AddBelow("m" + std::to_string(i), "t4");  // each right under t4
    index_.AddBelow("b" + std::to_string(i), i == 0 ? "t0" : "b" + std::to_string(i - 1));
    if (i % 5 == 0) index_.Remove("m" + std::to_string(i / 2));
    if (i % 50 == 0) index_.AddToTop("top" + std::to_string(i));
  }
  const Strings order = index_.GetOrderedIds();
  ASSERT_EQ(order.size(), 8u + 300u - 60u + 300u + 6u);
  EXPECT_EQ(order.front(), "b299");
  Strings shuffled = order;
  std::reverse(shuffled.begin(), shuffled.end());
  for (size_t i = 0; i + 7 < shuffled.size(); i += 7) std::swap(shuffled[i], shuffled[i + 3]);
  index_.Sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, order);
  // A few of them, with one that is gone, which counts as the bottom one.
  Strings some = {"t5", "m299", "m0", "t4", "b0", "m150", "b299", "t3"};
  index_.Sort(some.begin(), some.end());
  EXPECT_EQ(some, (Strings{"m0", "b299", "b0", "t3", "m150", "m299", "t4", "t5"}));
  EXPECT_EQ(capture_.TakeReports(), 0);
}

TEST_F(ElementIndexTest, RefusedAddsAndLookupsAreReportedAndTheProcessGoesOn) {
  index_.AddToTop("a");
  index_.AddToTop("b");
  capture_.TakeLines();

  index_.AddBelow("c", "nobody");  // reported, then on top
  EXPECT_EQ(capture_.TakeReports(), 1);
  auto texts = capture_.TakeTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].rfind("attempting to add id c below unmapped id: nobody! in ", 0), 0u)
      << texts[0];
  ExpectOrder({"a", "b", "c"});

  EXPECT_EQ(index_.ZIndexOf("nobody"), 0u);
  EXPECT_EQ(capture_.TakeReports(), 1);
  texts = capture_.TakeTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].rfind("zindex lookup of unmapped id nobody in ", 0), 0u) << texts[0];

  // Present ids fail the check and stay where they are.
  index_.AddToTop("a");
  index_.AddBelow("c", "a");
  EXPECT_EQ(capture_.TakeReports(), 2);
  texts = capture_.TakeTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("expected !Contains(id) in ", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1].rfind("expected !Contains(id_to_add) in ", 0), 0u) << texts[1];
  ExpectOrder({"a", "b", "c"});
}

TEST(ElementIdIndexTest, ElementIdsPrintBySerial) {
  ReportCapture capture;
  ElementIndex<ElementId> index;
  index.AddToTop(ElementId(5));
  index.AddBelow(ElementId(9), ElementId(5));
  EXPECT_EQ(index.GetOrderedIds(), (std::vector<ElementId>{ElementId(9), ElementId(5)}));
  index.Remove(ElementId(13));
  EXPECT_EQ(capture.TakeTexts(), Strings{"removing unmapped id: 3!"});
  index.AddBelow(ElementId(17), ElementId(21));
  const auto texts = capture.TakeTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].rfind("attempting to add id 4 below unmapped id: 5! in ", 0), 0u)
      << texts[0];
}

}  // namespace
}  // namespace quillora
