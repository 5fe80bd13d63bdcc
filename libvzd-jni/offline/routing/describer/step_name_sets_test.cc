/*
 * Checks how name sets are filled from notes, narrowed for a text and compared between steps. The
 * fill tests build segments out of fake notes and read them through a NameCache, while the
 * selection and comparison tests make names directly and number them with StepSet. Results are
 * mostly compared as lists of texts; where several names share a text, pointers are compared
 * instead.
 */
#include "offline/routing/describer/step_name_sets.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace wendric {
namespace {

std::vector<std::string> Texts(const std::vector<const ParsedName*>& names) {
  std::vector<std::string> out;
  for (const ParsedName* n : names) out.push_back(n->text_);
  return out;
}

// Lists the texts in the set's own order, whereas the vector form above keeps the order it is
// given.
std::vector<std::string> Texts(const NameSet& names) {
  return Texts(std::vector<const ParsedName*>(names.begin(), names.end()));
}

// A kind-2 note with the given entries; keys count up from `key`.
FakeNote SignNote(uint64_t key, const std::vector<PDataName>& entries, bool on_path = true) {
  FakeNote note;
  note.kind = 2;
  note.key = key;
  note.on_path = on_path;
  for (size_t k = 0; k < entries.size(); ++k) {
    *note.sign.add_entries() = entries[k];
    // Note 1 gives the keys 100, 101 and so on, note 2 starts at 200, so entries of different
    // notes have different keys as long as no note has more than 100 entries.
    note.entry_keys.push_back(key * 100 + k);
  }
  return note;
}

TEST(StepNameSetTest, SkipName) {
  struct Case {
    uint32_t flags;
    bool skipped;
  };
  // Flag 8 lifts the skip that 4 or 64 causes, but not the one that 2 causes: 4 | 8 is kept, 4 | 8
  // | 2 is not.
  const Case cases[] = {{0, false},      {1, false},     {2, true},         {3, true},
                        {4, true},       {4 | 8, false}, {4 | 8 | 2, true}, {64, true},
                        {64 | 8, false}, {8, false},     {8 | 2, true}};
  for (const Case& c : cases) EXPECT_EQ(c.skipped, SkipName(c.flags)) << c.flags;
}

TEST(StepNameSetTest, FillFromNotes) {
  // The same notes are read under both countries. With flags 4 | 2 the toll booth entry fails
  // SkipName, so it can get in only through the rule for JP.
  for (const char* country : {"JP", "DE"}) {
    FakePath path;
    auto segment = std::make_unique<FakeSegment>(country, 1);
    segment->AddNote(SignNote(1, {MakeName("Main", "en", 1), MakeName("Low", "en", 2),
                                  MakeName("東京料金所", "ja", 4 | 2)}));
    segment->AddNote(SignNote(2, {MakeName("Elsewhere", "en", 1)}, false));
    path.Add(std::move(segment));
    // A fresh cache for each pass, because the same note keys come back with another country.
    NameCache cache;
    StepNameSet set;
    StepNameSet secondary;
    FillFromNotes(&set, &path, 0, &cache, &secondary);
    const bool japan = std::string(country) == "JP";
    const std::vector<std::string> expected =
        japan ? std::vector<std::string>{"Main", "東京料金所"} : std::vector<std::string>{"Main"};
    EXPECT_EQ(expected, Texts(SelectNames(set, "en", 2))) << country;
    EXPECT_EQ(japan, set.has_toll_booth_name);
    EXPECT_EQ(country, set.region_code);
    EXPECT_EQ(std::vector<std::string>{"Elsewhere"}, Texts(SelectNames(secondary, "en", 2)));
    EXPECT_EQ(country, secondary.region_code);
    // The secondary set counts its own positions: its first name is at 0 although the other note
    // was read before it.
    EXPECT_EQ(0, secondary.order.begin()->second);
    StepNameSet alone;
    FillFromNotes(&alone, &path, 0, &cache, nullptr);
    // This compares pointers, so it also needs the cache to return the same object when the same
    // entry is read again.
    EXPECT_EQ(set.names, alone.names);
  }
}

TEST(RoadNameSetTest, CrossingNamesThenKindEightFallback) {
  NameCache cache;
  FakeSegment with_signs("US", 1);
  // Only Oak carries flag 64. Ramp has to be left out, and since Oak was found the kind-8 name has
  // to stay out as well.
  with_signs.AddNote(SignNote(1, {MakeName("Oak", "en", 64 | 1), MakeName("Ramp", "en", 1)}));
  FakeNote fallback;
  fallback.kind = 8;
  fallback.key = 9;
  fallback.name = MakeName("Fallback Rd", "en", 1);
  with_signs.AddNote(fallback);
  RoadNameSet set;
  FillRoadNames(&set, -1, with_signs, &cache);
  EXPECT_EQ(std::vector<std::string>{"Oak"}, Texts(set.names));
  EXPECT_EQ(std::set<std::string>{"US"}, set.regions);

  FakeSegment without("", 2);
  without.AddNote(SignNote(3, {MakeName("Ramp", "en", 1)}));
  without.AddNote(fallback);
  // Filling the same set again shows that it is cleared first: Oak and US from the first segment
  // must be gone. The empty country code must not turn up as a region.
  FillRoadNames(&set, -1, without, &cache);
  EXPECT_EQ(std::vector<std::string>{"Fallback Rd"}, Texts(set.names));
  EXPECT_TRUE(set.regions.empty());
  FakeLocalization english;
  EXPECT_EQ(std::vector<std::string>{"Fallback Rd"}, Texts(SortedRoadNames(set, &english)));
}

TEST(RoadNameSetTest, InsertWithQuality) {
  ParsedName low(MakeName("Main", "en", 2), "US");
  ParsedName high(MakeName("Main", "en", 1), "US");
  ParsedName same(MakeName("Main", "de", 2), "US");
  // These names do not come from the cache or TestNames, so their parts have to be parsed here
  // before a set compares them.
  for (ParsedName* n : {&low, &high, &same}) n->ParseNameParts();
  RoadNameSet set;
  InsertWithQuality(&set, &low);
  InsertWithQuality(&set, &same);
  // All three names read Main, so the address tells which one stayed. At equal quality the first
  // one in is kept; the better one then replaces it and is not displaced when the lower one comes
  // again.
  EXPECT_EQ(&low, *set.names.begin());
  InsertWithQuality(&set, &high);
  EXPECT_EQ(&high, *set.names.begin());
  InsertWithQuality(&set, &low);
  EXPECT_EQ(&high, *set.names.begin());
}

// Numbers the names from 0 in the order given, as a fill from notes would, which leaves
// next_position equal to the length of the list. The set only points to the names, so they have to
// outlive it.
StepNameSet StepSet(const std::vector<const ParsedName*>& names, const std::string& region = "IT") {
  StepNameSet set;
  set.region_code = region;
  for (const ParsedName* n : names) {
    set.names.insert(n);
    set.order[n] = set.next_position++;
  }
  return set;
}

TEST(StepNameSetTest, SelectNamesRules) {
  TestNames names;
  const ParsedName* street = names.Make("Via Roma", 1, "en", "IT");
  // Flags 8 | 32 without 4 are what makes a name a route-number variant for SelectNames.
  const ParsedName* variant = names.Make("SS1", 8 | 32, "en", "IT");
  const ParsedName* variant2 = names.Make("SS2", 8 | 32, "en", "IT");
  // IT: the route-number variants go while another name remains
  EXPECT_EQ(std::vector<std::string>{"Via Roma"},
            Texts(SelectNames(StepSet({street, variant}), "it", 2)));
  // With nothing but variants in the set, dropping them would leave no name, so both stay.
  EXPECT_EQ((std::vector<std::string>{"SS1", "SS2"}),
            Texts(SelectNames(StepSet({variant, variant2}), "it", 2)));
  // the rule follows the region of the names, not of the set
  const ParsedName* de_variant = names.Make("B1", 8 | 32, "de", "DE");
  const ParsedName* de_street = names.Make("Hauptstraße", 1, "de", "DE");
  EXPECT_EQ((std::vector<std::string>{"B1", "Hauptstraße"}),
            Texts(SelectNames(StepSet({de_variant, de_street}, "IT"), "de", 2)));
  // modes: without flag 8, with it
  EXPECT_EQ(std::vector<std::string>{"Via Roma"},
            Texts(SelectNames(StepSet({variant, street}, "DE"), "it", 0)));
  EXPECT_EQ(std::vector<std::string>{"SS1"},
            Texts(SelectNames(StepSet({variant, street}, "DE"), "it", 1)));
  // reading order, not name order
  const ParsedName* b = names.Make("B", 1, "en", "DE");
  const ParsedName* a = names.Make("A", 1, "en", "DE");
  EXPECT_EQ((std::vector<std::string>{"B", "A"}),
            Texts(SelectNames(StepSet({b, a}, "DE"), "en", 2)));
  // countries that choose by language
  const ParsedName* greek = names.Make("Οδός", 1, "el", "GR");
  const ParsedName* latin = names.Make("Odos", 1, "el-Latn", "GR");
  EXPECT_EQ(std::vector<std::string>{"Οδός"},
            Texts(SelectNames(StepSet({greek, latin}, "GR"), "el", 2)));
  // The names still belong to GR, but the language choice goes by the region of the set, so under
  // DE both remain.
  EXPECT_EQ(2u, SelectNames(StepSet({greek, latin}, "DE"), "el", 2).size());
}

TEST(StepNameSetTest, IntersectNames) {
  TestNames names;
  const ParsedName* main = names.Make("Main", 1);
  const ParsedName* main_st = names.Make("Main St", 1);
  const ParsedName* n_main = names.Make("N Main", 1);
  const ParsedName* oak = names.Make("Oak", 1);
  // A second object with the same text as oak, to show that names are matched by their content and
  // not by address.
  const ParsedName* oak2 = names.Make("Oak", 1);
  const StepNameSet none;
  struct Case {
    const char* name;
    std::vector<const ParsedName*> a;
    std::vector<const ParsedName*> b;
    std::vector<const ParsedName*> c;
    bool result;
    std::vector<std::string> out;
  };
  // Where the affixes differ, a's form is the one expected, so N Main and Main St give N Main.
  // Adding Main St to c turns that same pair into a failure.
  const Case cases[] = {
      {"empty a", {}, {main}, {}, false, {}},
      {"one common name", {main, oak}, {main}, {}, true, {"Main"}},
      {"a has the affix", {main_st}, {main}, {}, true, {"Main St"}},
      {"b has the affix", {main}, {main_st}, {}, true, {"Main St"}},
      {"affixes differ", {n_main}, {main_st}, {}, true, {"N Main"}},
      {"affixes differ, b's variant elsewhere", {n_main}, {main_st}, {main_st}, false, {"N Main"}},
      {"two common names", {main, oak}, {main, oak2}, {}, true, {"Main", "Oak"}},
      {"nothing common", {oak}, {main}, {}, false, {}},
  };
  for (const Case& c : cases) {
    NameSet out;
    StepNameSet a = StepSet(c.a);
    EXPECT_EQ(c.result, IntersectNames(a, StepSet(c.b), StepSet(c.c), &out, nullptr)) << c.name;
    // The names are compared only on success, as a false result may leave some of them in out.
    if (c.result) {
      EXPECT_EQ(c.out, Texts(out)) << c.name;
    }
  }
  // one common name continues only while fewer than four names were read
  StepNameSet a = StepSet({main});
  // The count is set by hand because the limit looks at next_position and not at the size of the
  // set, which stays at one name here.
  a.next_position = 4;
  NameSet out;
  EXPECT_FALSE(IntersectNames(a, StepSet({main}), none, &out, nullptr));
  a.next_position = 3;
  EXPECT_TRUE(ContinuesInto(a, StepSet({main}), none));
  // merging takes b's variant into a's reading position
  StepNameSet m = StepSet({oak, main});
  // Oak is at 0 and Main at 1 in m. Main St takes over position 1 and Main is moved to 2, but Main
  // is no longer among the names, so the selection shows Oak and then Main St.
  StepNameSet next = StepSet({oak2, main_st}, "CH");
  EXPECT_TRUE(MergeWithNext(&m, next, none));
  EXPECT_EQ((std::vector<std::string>{"Oak", "Main St"}), Texts(SelectNames(m, "en", 2)));
  EXPECT_EQ("CH", m.region_code);
  EXPECT_EQ(1, m.order[main_st]);
  EXPECT_TRUE(HasNameWithoutFlag8(m));
  EXPECT_FALSE(HasNameWithFlag8(m));
  EXPECT_FALSE(IsEmpty(m));
}

}  // namespace
}  // namespace wendric
