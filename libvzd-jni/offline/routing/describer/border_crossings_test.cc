// Border crossings found along paths over a stored road graph.
#include "offline/routing/describer/border_crossings.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/test_localization.h"
#include "offline/routing/describer/testing/stored_cell.h"

namespace wendric {
namespace {


// Segments of one cell, each with a border note of a country and province
// ("X/P1"), of a country alone ("Y") or with none ("-").
class BorderCrossingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& block = cell_.block();
    for (const char* w : {"-", "X", "Y", "Z", "X/P1", "X/P2"}) {
      const std::string where = w;
      const int n = static_cast<int>(segments_.size());
      const int s = block.AddSegment(block.AddPolyline({{0, 100 * n}, {0, 100 * n + 50}}));
      if (where != "-") {
        RoutileNote note;
        note.set_type(RoutileNote_Type_TYPE_BORDER);
        BorderLocationName* names = note.mutable_border_location_name();
        *names->add_country_names() = MakeName(where.substr(0, 1), "en", 1);
        if (where.size() > 1) *names->add_region_names() = MakeName(where.substr(2), "en", 1);
        block.SetNoteSets(s, -1, -1, block.AddNoteSet({block.AddNote(note)}));
      }
      segments_.push_back(where);
    }
    ASSERT_TRUE(cell_.Commit());
  }

  static std::string Text(const BorderLocation& l) {
    std::string out = l.names.country_names(0).text();
    if (l.names.region_names_size() > 0) out += "/" + l.names.region_names(0).text();
    return out;
  }
  // The crossings of a path over these locations, as "from>to@boundary".
  std::string Crossings(const std::vector<std::string>& where) {
    std::vector<int> segments;
    for (const std::string& w : where) {
      int s = 0;
      while (segments_[s] != w) ++s;
      segments.push_back(s);
    }
    auto path = cell_.PathOf(segments);
    BorderCrossingList list;
    BorderLocation state;
    for (int i = 0; i + 1 < path.num_segments(); ++i) CheckBoundary(&list, &path, i, &state);
    std::string out;
    for (const auto& c : list.crossings) {
      out += (out.empty() ? "" : " ") + Text(c->from) + ">" + Text(c->to) + "@" +
             std::to_string(c->boundary_index);
    }
    return out;
  }

  StoredTestCell cell_;
  std::vector<std::string> segments_;
};

TEST_F(BorderCrossingsTest, CrossingsAlongPaths) {
  struct Row {
    std::vector<std::string> path;
    const char* crossings;
  } rows[] = {
      {{"-", "-", "-"}, ""},
      {{"X", "Z"}, "X>Z@0"},
      // a chain of country changes is one crossing
      {{"X", "Y", "Z"}, "X>Z@1"},
      // out and back again: no country change is left
      {{"X", "Y", "X"}, ""},
      {{"X", "-", "Y"}, "X>Y@1"},
      // a province back and forth is dropped
      {{"X/P1", "X/P2", "X/P1", "X/P2"}, "X/P1>X/P2@0"},
      {{"X/P1", "X/P2"}, "X/P1>X/P2@0"},
      // no province known before: entering one is no crossing
      {{"X", "X/P1"}, ""},
      // through another country into another province of the first
      {{"X/P1", "Y", "X/P2"}, "X/P1>X/P2@1"},
      {{"X/P1", "Y", "X/P1"}, ""},
      {{"X/P1", "X"}, ""},
  };
  for (const Row& r : rows) {
    std::string label;
    for (const std::string& w : r.path) label += w + " ";
    EXPECT_EQ(r.crossings, Crossings(r.path)) << label;
  }
}

TEST_F(BorderCrossingsTest, LocationOfSegment) {
  BorderLocation l;
  auto none = cell_.Segment(0);
  EXPECT_FALSE(BorderLocationOfSegment(&none, &l));
  auto p1 = cell_.Segment(4);
  ASSERT_TRUE(BorderLocationOfSegment(&p1, &l));
  EXPECT_EQ("X/P1", Text(l));
}

TEST(CountryDisplayNameTest, PicksTheNameOfTheLanguage) {
  struct Name {
    const char* text;
    const char* language;
    uint32_t flags;
    const char* alternate;
  };
  struct Row {
    const char* language;
    std::vector<Name> names;
    const char* shown;
  } rows[] = {
      {"en", {}, ""},
      {"en", {{"Deutschland", "de", 1, nullptr}, {"Germany", "en", 0, nullptr}}, "Germany"},
      {"de", {{"Germany", "en", 1, nullptr}, {"Deutschland", "de", 1, nullptr}}, "Deutschland"},
      // the preferred name of the language wins over another of it
      {"en", {{"Alt", "en", 0, nullptr}, {"Main", "en", 1, nullptr}}, "Main"},
      {"en", {{"Main", "en", 1, nullptr}, {"Alt", "en", 0, nullptr}}, "Main"},
      // a name of its own language only is never picked for another
      {"en", {{"A", "fr", 0x200, nullptr}, {"B", "de", 0, nullptr}}, "B"},
      {"en", {{"A", "fr", 0, nullptr}, {"B", "de", 0, nullptr}}, "A"},
      {"en", {{"X", "en", 1, "Xland"}}, "Xland"},
      {"en", {{"United States", "en", 1, nullptr}}, "United States of America"},
      {"de", {{"United States", "en", 1, nullptr}}, "United States"},
      {"en", {{"United States", "de", 1, nullptr}}, "United States of America"},
  };
  for (const Row& r : rows) {
    ::zentrik::serix::RepeatedPtrField<PDataName> names;
    for (const Name& n : r.names) {
      PDataName* p = names.Add();
      *p = MakeName(n.text, n.language, n.flags);
      if (n.alternate != nullptr) p->set_alternate_text(n.alternate);
    }
    FakeLocalization localization(r.language);
    EXPECT_EQ(r.shown, CountryDisplayName(&localization, names)) << r.language << " " << r.shown;
  }
}

}  // namespace
}  // namespace wendric
