// Route titles over fed stretches, and notice lists.
#include "offline/routing/describer/route_titles.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace wendric {
namespace {

// Each title message shows its id and argument order.
const std::map<int32_t, std::string> kTitleMessages = {
    {4116, "one(%1$s)"}, {4117, "two(%1$s;%2$s)"}, {4118, "three(%1$s;%2$s;%3$s)"}};

class RouteTitleTest : public ::testing::Test {
 protected:
  SegmentNameSet Road(const std::string& name, uint32_t flags = 0) {
    return NameSetOf({names_.Make(name, flags)}, ++id_);
  }
  // Feeds (name, km) stretches; "" is a stretch without names.
  RouteTitle Title(const std::vector<std::pair<std::string, float>>& stretches) {
    for (const auto& s : stretches) {
      builder_.AddStretch(s.first.empty() ? SegmentNameSet() : Road(s.first), s.second * 1000);
    }
    return builder_.BuildTitle();
  }

  TestNames names_;
  uint64_t id_ = 0;
  FakeLocalization localization_{"en", kTitleMessages};
  RouteTitleBuilder builder_{&localization_};
};

TEST_F(RouteTitleTest, LaterRoutesOfAResponseGetAnotherTitle) {
  const std::vector<std::pair<std::string, float>> route = {{"A", 6}, {"B", 3}, {"C", 1}};
  const RouteTitle first = Title(route);
  EXPECT_EQ("two(A;B)", first.title);
  EXPECT_EQ("two(A;B)", first.spoken_title);
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), first.names);
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), first.spoken_names);
  // C is placed where it is driven
  EXPECT_EQ("three(C;A;B)", Title({{"C", 1}, {"A", 6}, {"B", 3}}).title);
  // every choice used: the last one computed is kept
  EXPECT_EQ("three(A;B;C)", Title(route).title);
  EXPECT_EQ("three(A;B;C)", Title(route).title);
  // nothing to add: the same title again
  EXPECT_EQ("two(D;E)", Title({{"D", 6}, {"E", 4}}).title);
  EXPECT_EQ("two(D;E)", Title({{"D", 6}, {"E", 4}}).title);
}

TEST_F(RouteTitleTest, RunsAndRecords) {
  // the same road in two runs: one record, placed by its latest run
  EXPECT_EQ("two(B;A)", Title({{"A", 3}, {"B", 4}, {"A", 3}}).title);
  // consecutive stretches of one road are one run
  EXPECT_EQ("one(F)", Title({{"F", 1}, {"F", 1}, {"", 8}, {"G", 0.5f}}).title);
  // below a quarter: not named unless needed for a new title
  EXPECT_EQ("one(H)", Title({{"H", 8}, {"I", 1.9f}}).title);
}

TEST_F(RouteTitleTest, FourRoadsAboveTheThreshold) {
  const RouteTitle t = Title({{"A", 2.5f}, {"B", 2.5f}, {"C", 2.5f}, {"D", 2.5f}});
  ASSERT_EQ(3u, t.names.size());
  // three of them, in driving order
  EXPECT_LT(t.names[0], t.names[1]);
  EXPECT_LT(t.names[1], t.names[2]);
  EXPECT_EQ("three(" + t.names[0] + ";" + t.names[1] + ";" + t.names[2] + ")", t.title);
}

TEST_F(RouteTitleTest, RoutesWithoutLocalNames) {
  builder_.AddStretch(SegmentNameSet(), 1000);
  builder_.AddStretch(Road("Foreign", 0x200), 5000);
  const RouteTitle t = builder_.BuildTitle();
  EXPECT_EQ("", t.title);
  EXPECT_EQ("", t.spoken_title);
  EXPECT_TRUE(t.names.empty());
  EXPECT_TRUE(t.spoken_names.empty());
  EXPECT_EQ("", builder_.BuildTitle().title);
}

TEST(RouteTitleDefaultsTest, EnglishTexts) {
  FakeLocalization english;
  RouteTitleBuilder builder(&english);
  TestNames names;
  uint64_t id = 0;
  for (const char* n : {"Main St", "Oak Ave", "Elm Rd"}) {
    builder.AddStretch(NameSetOf({names.Make(n)}, ++id), 1000);
  }
  EXPECT_EQ("Main St, Oak Ave and Elm Rd", builder.BuildTitle().title);
  builder.AddStretch(NameSetOf({names.Make("Main St")}, 1), 1000);
  EXPECT_EQ("Main St", builder.BuildTitle().title);

  // the spoken form prefers the alternate text
  ParsedName spoken_alike(MakeName("Hwy 9", "en", 0), "US");
  spoken_alike.alternate_text_ = "Highway Nine";
  spoken_alike.ParseNameParts();
  builder.AddStretch(NameSetOf({&spoken_alike}, 9), 1000);
  const RouteTitle t = builder.BuildTitle();
  EXPECT_EQ("Hwy 9", t.title);
  EXPECT_EQ("Highway Nine", t.spoken_title);
  EXPECT_EQ((std::vector<std::string>{"Highway Nine"}), t.spoken_names);
}

std::string Texts(const RouteNoticeList& list) {
  std::string out;
  for (const RouteNotice& n : list.notices) {
    out += (out.empty() ? "" : "|") + std::to_string(n.kind) + ":" + n.text;
  }
  return out;
}

TEST(RouteNoticeTest, AddAndMerge) {
  FakeLocalization english;
  RouteNoticeList list;
  AddNotice(&list, "Crosses A", 2);
  AddNotice(&list, "Seasonal 1", 4);
  AddNotice(&list, "Crosses B", 2);
  AddNotice(&list, "Crosses A", 7);  // equal text: kept once, first kind
  AddNotice(&list, "Crosses C", 2);
  AddNotice(&list, "Seasonal 2", 4);
  AddNotice(&list, "Toll", 1);
  EXPECT_EQ("2:Crosses A|4:Seasonal 1|2:Crosses B|2:Crosses C|4:Seasonal 2|1:Toll", Texts(list));
  MergeNotices(&list, &english);
  EXPECT_EQ(
      "2:This route crosses through multiple countries.|"
      "4:This route includes seasonally closed roads.|1:Toll",
      Texts(list));

  RouteNoticeList one;
  AddNotice(&one, "Crosses A", 2);
  MergeNotices(&one, &english);
  EXPECT_EQ("2:Crosses A", Texts(one));
}

TEST(RouteNoticeTest, OrderedListsSortByKind) {
  FakeLocalization english;
  struct Row {
    std::vector<std::pair<int32_t, int32_t>> notices;  // kind, order
    const char* sorted;
    const char* unordered;
  } rows[] = {
      // kind 5 ranks before kind 2 though its priority number is lower
      {{{2, kNoNoticeOrder}, {5, kNoNoticeOrder}}, "5 2", "2 5"},
      // equal priority (kinds 1 and 3): by order
      {{{1, 3}, {3, 7}, {9, 1}}, "9 1 3", "1 3 9"},
      {{{8, kNoNoticeOrder}, {2, kNoNoticeOrder}, {5, kNoNoticeOrder}}, "5 8 2", "8 2 5"},
      // kinds outside the table rank last, equal kinds keep their order
      {{{11, 0}, {7, 5}, {7, 2}}, "7 7 11", "11 7 7"},
  };
  for (const Row& r : rows) {
    for (bool ordered : {true, false}) {
      RouteNoticeList list;
      list.ordered = ordered;
      int k = 0;
      for (const auto& n : r.notices) AddNotice(&list, "n" + std::to_string(k++), n.first, n.second);
      MergeNotices(&list, &english);
      std::string kinds;
      for (const RouteNotice& n : list.notices) {
        kinds += (kinds.empty() ? "" : " ") + std::to_string(n.kind);
      }
      EXPECT_EQ(ordered ? r.sorted : r.unordered, kinds);
    }
  }
}

}  // namespace
}  // namespace wendric
