/*
 * Checks road names from parsing to finished output: splitting and comparing names, folding them
 * into sets, choosing them by language, and formatting them as text, speech and markup. TestNames,
 * FakeSegment and FakeLocalization supply the names, road segments and wording. Name sets hold
 * pointers, so many checks compare object identity and not just text. Table-driven tests print the
 * failing case.
 */
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/road_name_formatter.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace wendric {
namespace {

// Returns the converter's own object and no copy, so its address can be looked up in sets of
// language pointers.
const i18n_identifiers::LanguageCode& Code(const char* tag) {
  return i18n_identifiers::LanguageCodeConverter::GetInstance().FromOther(tag);
}

TEST(ParsedNameTest, Parts) {
  struct Case {
    const char* text;
    std::vector<std::string> prefixes;
    const char* core;
    std::vector<std::string> suffixes;
  };
  // The core is lower-cased and loses spaces and punctuation, while affixes keep their spelling.
  // "N" alone is all prefix and leaves an empty core; "St." with its period, at the front, stays
  // part of the core.
  const Case cases[] = {
      {"N Main St", {"N"}, "main", {"St"}},
      {"Rue de la Paix", {"Rue"}, "delapaix", {}},
      {"N", {"N"}, "", {}},
      {"St. Mary's Rd", {}, "stmarys", {"Rd"}},
      {"Hwy 1, N.", {"Hwy"}, "1", {"N"}},
      {"rue x", {}, "ruex", {}},  // matching is case-sensitive
  };
  for (const Case& c : cases) {
    ParsedName n(MakeName(c.text, "en", 0), "US");
    n.ParseNameParts();
    EXPECT_EQ(c.prefixes, n.prefix_tokens_) << c.text;
    EXPECT_EQ(c.core, n.core_) << c.text;
    EXPECT_EQ(c.suffixes, n.suffix_tokens_) << c.text;
  }
  // quality from the text and flags 1 and 2
  EXPECT_EQ(3, ParsedName(MakeName("a", "en", 3), "US").quality_);
  // Flag 1 outranks flag 2: both together give 3, flag 2 alone gives 1 and neither gives 2. An
  // empty text gives 0 even with flag 1.
  EXPECT_EQ(1, ParsedName(MakeName("a", "en", 2), "US").quality_);
  EXPECT_EQ(2, ParsedName(MakeName("a", "en", 0), "US").quality_);
  EXPECT_EQ(0, ParsedName(MakeName("", "en", 1), "US").quality_);
  // A default-constructed name still has a language and a region, so code that reads them needs no
  // special case.
  const ParsedName empty;
  EXPECT_EQ("en", empty.language_);
  EXPECT_EQ("US", empty.region_);
  EXPECT_EQ(-1, empty.int32_7_);
}

TEST(ParsedNameTest, Relations) {
  TestNames names;
  struct Case {
    const char* a;
    const char* b;
    int relation;
  };
  // The cores decide first, in alphabetical order; affixes matter only between equal cores. "N
  // Main" and "Main St" each have an affix the other lacks, so neither counts as the fuller name.
  const Case cases[] = {
      {"Main", "Oak", kCoreBefore},          {"Oak", "Main", kCoreAfter},
      {"Main St", "Main St", kNamesEqual},   {"Main St", "Main", kFirstHasAffixes},
      {"Main", "N Main", kSecondHasAffixes}, {"N Main", "S Main", kAffixesDiffer},
      {"N Main", "Main St", kAffixesDiffer}, {"N Main St", "N Main", kFirstHasAffixes},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.relation, CompareNames(*names.Make(c.a), *names.Make(c.b))) << c.a << " / " << c.b;
  }
  // Differing affixes still mean the same core, whereas kCoreBefore and kCoreAfter stand for
  // different cores.
  EXPECT_TRUE(IsSameCore(kAffixesDiffer));
  EXPECT_FALSE(IsSameCore(kCoreAfter));
}

TEST(NameSetTest, FoldingVariants) {
  TestNames names;
  NameCache cache;
  // Main St and Main fold to one name; the one with the affix remains, in
  // either order.
  for (int order = 0; order < 2; ++order) {
    // Each pass needs a fresh set, or the name left from the first order would decide the second.
    SegmentNameSet set;
    const ParsedName* main = names.Make("Main");
    const ParsedName* main_st = names.Make("Main St");
    AddParsedName(&set, order == 0 ? main : main_st, &cache);
    AddParsedName(&set, order == 0 ? main_st : main, &cache);
    ASSERT_EQ(1u, set.names_.size());
    EXPECT_EQ(main_st, *set.names_.begin());
  }
  // a higher quality replaces, a lower one does not
  SegmentNameSet set;
  // The flags 0, 1 and 2 give qualities 2, 3 and 1, so "Oak Ave" replaces the first "Oak" and the
  // last one is ignored.
  AddParsedName(&set, names.Make("Oak", 0), &cache);
  const ParsedName* good = names.Make("Oak Ave", 1);
  AddParsedName(&set, good, &cache);
  AddParsedName(&set, names.Make("Oak", 2), &cache);
  ASSERT_EQ(1u, set.names_.size());
  EXPECT_EQ(good, *set.names_.begin());
  // the same name in another language is merged into a new name with both
  const ParsedName* german = names.Make("Oak Ave", 1, "de");
  AddParsedName(&set, german, &cache);
  ASSERT_EQ(1u, set.names_.size());
  const ParsedName* merged = *set.names_.begin();
  // The merged name is a third object, so the set no longer points to either input.
  EXPECT_NE(good, merged);
  EXPECT_NE(german, merged);
  // Both languages are listed, the name's first one included. The lookup for "de" works by address
  // and relies on Code returning the same object each time.
  EXPECT_EQ(2u, merged->extra_languages_.size());
  EXPECT_EQ(1u, merged->extra_languages_.count(&Code("de")));
}

TEST(NameSetTest, NotLocalNamesNeverReplaceLocalOnes) {
  TestNames names;
  NameCache cache;
  const ParsedName* local = names.Make("Main", 0);
  // The foreign name would win on both other counts, with quality 3 against 2 and an extra affix,
  // so only the locality rule can keep "Main" in the set.
  const ParsedName* foreign = names.Make("Main St", 1 | kNameNotLocal);
  SegmentNameSet a;
  AddParsedName(&a, local, &cache);
  AddParsedName(&a, foreign, &cache);
  EXPECT_EQ(local, *a.names_.begin());
  SegmentNameSet b;
  AddParsedName(&b, foreign, &cache);
  AddParsedName(&b, local, &cache);
  EXPECT_EQ(local, *b.names_.begin());
  // Once the local name has replaced the foreign one, nothing remains that marks the set as
  // foreign.
  EXPECT_FALSE(HasNoLocalName(b));
  SegmentNameSet c;
  AddParsedName(&c, foreign, &cache);
  EXPECT_TRUE(HasNoLocalName(c));
}

TEST(NameSetTest, BuildFromSegmentNotes) {
  FakeSegment segment("DE", 77);
  FakeNote note;
  note.kind = 1;
  note.key = 5;
  note.name = MakeName("Hauptstraße", "de", 1);
  segment.AddNote(note);
  note.key = 6;
  note.name = MakeName("B 27", "und", 32 | kNameNotLocal);
  segment.AddNote(note);
  note.kind = 2;  // not a name of the set
  note.key = 7;
  segment.AddNote(note);
  NameCache cache;
  SegmentNameSet set = BuildNameSet(segment, -1, &cache);
  EXPECT_EQ(2u, set.names_.size());
  // The maximum comes from the first note, whose flag 1 gives quality 3; the second has neither
  // flag 1 nor flag 2 and gives 2.
  EXPECT_EQ(3, set.max_quality_);
  EXPECT_EQ(std::set<std::string>{"DE"}, set.regions_);
  EXPECT_EQ(std::set<uint64_t>{77}, set.segment_ids_);
  // The region is taken from the segment, as the note's name does not carry one here.
  EXPECT_EQ("DE", cache.Find(5)->region_);
  // The note of kind 2 is skipped before parsing, so its key never reaches the cache.
  EXPECT_EQ(nullptr, cache.Find(7));
  // parsed once per id
  const ParsedName* first = cache.Find(5);
  BuildNameSet(segment, -1, &cache);
  // The same pointer after a second build shows that the cached name is reused, which keeps
  // pointers held by earlier sets valid.
  EXPECT_EQ(first, cache.Find(5));
}

TEST(NameSetTest, SameRoadAndMerging) {
  TestNames names;
  const ParsedName* main = names.Make("Main St", 1);
  // Same text as main but a separate object, so a match between a and b has to come from comparing
  // names, not pointers.
  const ParsedName* main2 = names.Make("Main St", 1);
  const ParsedName* oak = names.Make("Oak", 1);
  const ParsedName* us1 = names.Make("US-1", 2 | kNameRouteNumber);
  SegmentNameSet a = NameSetOf({main, us1}, 1);
  SegmentNameSet b = NameSetOf({main2}, 2);
  SegmentNameSet c = NameSetOf({oak}, 3);
  NameSet common;
  EXPECT_TRUE(CommonNames(a, b, &common));
  EXPECT_EQ(1u, common.size());
  // common still holds a name from the call above; a failed comparison must empty it.
  EXPECT_FALSE(CommonNames(a, c, &common));
  EXPECT_TRUE(common.empty());
  EXPECT_TRUE(SameRoad(a, b));
  EXPECT_FALSE(SameRoad(a, c));
  // Merging narrows the names to the common ones, so US-1 drops out of a, and unites the segment
  // ids. It changes a, so the SameRoad checks have to come first.
  EXPECT_TRUE(MergeIfSameRoad(&a, b));
  EXPECT_EQ(1u, a.names_.size());
  EXPECT_EQ((std::set<uint64_t>{1, 2}), a.segment_ids_);
  // the same segments: the same road without any name in common
  SegmentNameSet d = NameSetOf({oak}, 1);
  // After the merge a holds the ids 1 and 2 while d holds only 1: the ids overlap without being
  // equal.
  EXPECT_TRUE(SameIdsAndLocality(a, d));
  // a preferred name on one side must be among the common names
  const ParsedName* preferred = names.Make("Elm", 1 | kNamePreferred);
  SegmentNameSet e = NameSetOf({main, preferred}, 4);
  // Both sets contain "Main St", but the preferred "Elm" is missing from b, and that alone makes
  // the comparison fail.
  EXPECT_FALSE(CommonNames(e, b, &common));
  SegmentNameSet f = NameSetOf({main, us1}, 5);
  EXPECT_TRUE(RemoveNames(&f, NameSetOf({us1}, 6)));
  EXPECT_EQ(1u, f.names_.size());
  // f does hold this name, but it is the last one: a removal that would leave no names returns
  // false.
  EXPECT_FALSE(RemoveNames(&f, NameSetOf({main}, 7)));
}

TEST(LanguageChoiceTest, MatchLevels) {
  struct Case {
    const char* target;
    const char* name;
    int level;
  };
  // Higher is closer, up to 20 for the same tag. The order of arguments matters: target "en-US"
  // with name "en" gives 13, the reverse 12. For a German target, an English name at 5 beats a
  // French one at 4.
  const Case cases[] = {
      {"zh-Hans", "zh-Hant", 3}, {"zh-TW", "zh-CN", 3},  {"ja", "en", 2},
      {"ru", "de", 1},           {"en", "ru", 0},        {"de", "en", 5},
      {"de", "fr", 4},           {"en-US", "en-US", 20}, {"en", "en", 20},
      {"en-US", "en", 13},       {"en-US", "en-GB", 10}, {"en", "en-US", 12},
      {"en", "en-GB", 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.level, LanguageMatchLevel(Code(c.target), Code(c.name)))
        << c.target << " " << c.name;
  }
}

TEST(LanguageChoiceTest, ChooseNames) {
  TestNames names;
  const ParsedName* hebrew = names.Make("הרצל", 1, "iw", "IL");
  const ParsedName* arabic = names.Make("هرتسل", 1, "ar", "IL");
  const ParsedName* english = names.Make("Herzl", 1, "en", "IL");
  // With the language "und" the route number suits every language, so it appears in each exact
  // result below.
  const ParsedName* route = names.Make("1", 1 | kNameRouteNumber, "und", "IL");
  NameSet all{hebrew, arabic, english, route};
  const std::set<std::string> israel{"IL"};
  NameSet out;
  ASSERT_TRUE(ChooseNamesForLanguage("iw", israel, all, &out));
  // out is reused throughout; the exact comparisons also show that each call replaces the previous
  // choice.
  EXPECT_EQ((NameSet{hebrew, route}), out);
  ASSERT_TRUE(ChooseNamesForLanguage("he", israel, all, &out));
  // Checks only that the Arabic name is left out for "he", not what else is chosen.
  EXPECT_EQ(0u, out.count(arabic));
  ASSERT_TRUE(ChooseNamesForLanguage("ar", israel, all, &out));
  EXPECT_EQ((NameSet{arabic, route}), out);
  ASSERT_TRUE(ChooseNamesForLanguage("en", israel, all, &out));
  EXPECT_EQ((NameSet{english, route}), out);
  // outside Israel Arabic is a candidate like any other
  ASSERT_TRUE(ChooseNamesForLanguage("ar", {"EG"}, NameSet{arabic, english}, &out));
  EXPECT_EQ(NameSet{arabic}, out);
  // an empty or unparsable language chooses all candidates
  const std::set<std::string> none;
  EXPECT_EQ(all, ChooseNames(all, "", none, 0, kAllNames, nullptr));
  EXPECT_EQ(all, ChooseNames(all, "!!", none, 0, kAllNames, nullptr));
  // exits only, quality and flag 0x200
  const ParsedName* exit = names.Make("12A", 1 | kNameExitNumber, "und");
  const ParsedName* low = names.Make("Lane", 2, "en");
  const ParsedName* foreign = names.Make("Rue", 1 | kNameNotLocal, "fr");
  NameSet mixed{exit, low, foreign, english};
  EXPECT_EQ(NameSet{exit}, ChooseNames(mixed, "en", none, 0, kExitNumbersOnly, nullptr));
  // With a minimum quality of 2, "Lane" at quality 1 is dropped. "Rue" has quality 3 and passes
  // that limit, yet is left out all the same.
  EXPECT_EQ((NameSet{exit, english}), ChooseNames(mixed, "en", none, 2, kAllNames, nullptr));
}

TEST(LanguageChoiceTest, DisplayOrder) {
  TestNames names;
  for (const char* region : {"US", "", "DE"}) {
    const ParsedName* street = names.Make("Main", 1, "en", region);
    const ParsedName* route = names.Make("101", 1 | kNameRouteNumber, "en", region);
    const ParsedName* exit_route =
        names.Make("5", 1 | kNameRouteNumber | kNameExitNumber, "en", region);
    // The input has the route last, so moving it to the front is visible. The exit keeps its place
    // behind the street although it carries the route flag too, and for DE nothing moves.
    std::vector<const ParsedName*> v{street, exit_route, route};
    SortNamesForDisplay(&v);
    const std::vector<const ParsedName*> expected =
        std::string(region) == "DE" ? std::vector<const ParsedName*>{street, exit_route, route}
                                    : std::vector<const ParsedName*>{route, street, exit_route};
    EXPECT_EQ(expected, v) << region;
  }
}

// Spelled out again because the formatter's constants are private to its source file; expected
// strings thus do not depend on them.
const char kRle[] = "\xE2\x80\xAB";
const char kLre[] = "\xE2\x80\xAA";
const char kPdf[] = "\xE2\x80\xAC";
const char kLrm[] = "\xE2\x80\x8E";
const char kRlm[] = "\xE2\x80\x8F";

TEST(RoadNameFormatterTest, EntriesAndMarkup) {
  TestNames names;
  FakeLocalization english;
  RoadNameFormatter formatter(&english);
  struct Case {
    const char* name;
    std::vector<const ParsedName*> names;
    bool localize_exits;
    uint32_t kind;
    const char* text;
  };
  const ParsedName* route101 = names.Make("101", 1 | kNameRouteNumber);
  const ParsedName* us101 = names.Make("US-101 N", 1 | kNameRouteNumber);
  const ParsedName* main = names.Make("Main St", 1);
  const ParsedName* exit_a = names.Make("12A", 1 | kNameExitNumber);
  const ParsedName* exit_b = names.Make("12B", 1 | kNameExitNumber);
  const ParsedName* hebrew = names.Make("הרצל", 1, "iw", "IL");
  // "US-101 N" has the route flag but does not start with a digit, so it stays as written. In the
  // short case the sort puts the route before "Main St", and the exit is dropped because a name
  // was found. The Hebrew name is embedded right-to-left and then followed by a left-to-right
  // mark.
  const Case cases[] = {
      {"route number", {route101}, true, kFullText, "Route 101"},
      {"route pattern not matched", {us101}, true, kFullText, "US-101 N"},
      {"exits", {exit_a, exit_b}, true, kFullText, "Exits 12A-12B"},
      {"exits unlocalized", {exit_a, exit_b}, false, kFullText, "12A-12B"},
      {"one exit", {exit_a}, true, kFullText, "Exit 12A"},
      {"names then exit", {main, exit_a}, true, kFullText, "Main St/Exit 12A"},
      {"short: first name only", {main, route101, exit_a}, true, kShortText, "Route 101"},
      {"short: exit without name", {exit_a}, true, kShortText, "Exit 12A"},
      {"unknown road", {}, true, kFullText, "Unknown road"},
      {"hebrew on an english page",
       {hebrew},
       true,
       kFullText,
       "\xE2\x80\xAB\xD7\x94\xD7\xA8\xD7\xA6\xD7\x9C\xE2\x80\xAC\xE2\x80\x8E"},
  };
  for (const Case& c : cases) {
    StepTextContext context;
    context.kind = c.kind;
    RoadNameFormatter f(&english, context);
    f.set_localize_exits(c.localize_exits);
    EXPECT_EQ(c.text, FormatNameEntriesText(f, NameSet(c.names.begin(), c.names.end()))) << c.name;
  }
  // The old content shows that out is cleared even when the set is empty and the call returns
  // early.
  std::string markup = "old";
  FormatNameListMarkup(formatter, "roadlist", "road", NameSet(), &markup);
  EXPECT_EQ("", markup);
  // Language "und" suppresses the lang attribute and tag 7 adds its own, while the ampersand and
  // apostrophe exercise the escaping.
  ParsedName tagged(MakeName("A & B's", "und", 1), "US");
  tagged.fixup_tag_ = 7;
  tagged.ParseNameParts();
  formatter.set_escape(true);
  FormatNameListMarkup(formatter, "roadlist", "road", NameSet{route101, &tagged}, &markup);
  EXPECT_EQ(
      "<roadlist><road is_route_number='true' lang='en'>Route 101</road>/"
      "<road name_fixup_tag='7'>A &amp; B&#39;s</road></roadlist>",
      markup);
  FormatNameListMarkup(formatter, "signlist", "sign", std::vector<const ParsedName*>{main},
                       &markup);
  EXPECT_EQ("<signlist><sign lang='en'>Main St</sign></signlist>", markup);
  // Id 68 is the route message. The entry reports "de" although the name is English, because the
  // wording determines the language.
  FakeLocalization localized("de", {{68, "Straße %1$s"}});
  EXPECT_EQ("Straße 101", FormatNameText(RoadNameFormatter(&localized), *route101));
  RoadListEntry entry = FormatNameForDisplay(RoadNameFormatter(&localized), *route101);
  EXPECT_EQ("de", entry.language);
}

TEST(RoadNameFormatterTest, SpokenRewrites) {
  TestNames names;
  struct Case {
    const char* language;
    const char* text;
    const char* spoken;
  };
  // Numbers below three digits are never split, hence "I-5" stays. "280" is split for en-US but
  // not for en-GB, which is outside the English codes the rewriter accepts.
  const Case cases[] = {
      {"en", "Interstate 405", "I 4 o 5"},
      {"en-US", "280", "2 80"},
      {"en", "I-5", "I-5"},
      {"en", "Route 1205", "Route 12 o 5"},
      {"en-GB", "280", "280"},
      {"pl", "Trasa 7", "Trasa \"7\""},
      {"pl", "12b", "\"12b\""},
      {"pl", "Ulica 7", "Ulica 7"},
      {"de", "Interstate 405", "Interstate 405"},
  };
  for (const Case& c : cases) {
    FakeLocalization localization(c.language);
    StepTextContext context;
    context.mode = kVoiceMode;
    RoadNameFormatter f(&localization, context);
    // The names lack the route flag, so no route wording is added and the result shows the rewrite
    // alone.
    EXPECT_EQ(c.spoken, FormatNameText(f, *names.Make(c.text, 1, c.language)))
        << c.language << " " << c.text;
    // written texts are not rewritten
    EXPECT_EQ(c.text, FormatNameText(RoadNameFormatter(&localization), *names.Make(c.text, 1)));
  }
  ParsedName spoken(MakeName("Hwy 1", "en", 1), "US");
  // The texts are set one after the other to show the order in voice mode: the alternate text wins
  // over the written one, and the spoken text, once present, wins over both.
  spoken.alternate_text_ = "Highway One";
  FakeLocalization english;
  StepTextContext voice;
  voice.mode = kVoiceMode;
  EXPECT_EQ("Highway One", FormatNameText(RoadNameFormatter(&english, voice), spoken));
  spoken.spoken_text_ = "Highway 1";
  EXPECT_EQ("Highway 1", FormatNameText(RoadNameFormatter(&english, voice), spoken));
}

TEST(TextOperationsTest, BidiWrapAndEscape) {
  const std::string hebrew = "\xD7\x90";
  struct Case {
    bool context_rtl;
    bool reset;
    std::string text;
    TextDirection direction;
    std::string expected;
  };
  // The first two cases differ only in reset, which adds the trailing mark but never affects the
  // embedding. The mark takes the direction of the context, not of the text.
  const Case cases[] = {
      {false, true, hebrew, TextDirection::kRightToLeft, kRle + hebrew + kPdf + kLrm},
      {false, false, hebrew, TextDirection::kRightToLeft, kRle + hebrew + kPdf},
      {true, true, "Main", TextDirection::kLeftToRight, kLre + std::string("Main") + kPdf + kRlm},
      {false, true, "Main", TextDirection::kLeftToRight, "Main"},
      // a left-to-right text that ends in Hebrew still gets the mark
      {false, true, "A " + hebrew, TextDirection::kLeftToRight, "A " + hebrew + kLrm},
      {false, true, "12", TextDirection::kNeutral, "12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, BidiUnicodeWrap(c.context_rtl, c.reset, c.text, c.direction)) << c.text;
  }
  // Digits, space and hyphen have no strong direction, so the scan reaches the start without an
  // answer.
  EXPECT_EQ(TextDirection::kNeutral, EstimateExitDirection("12 -"));
  EXPECT_EQ(TextDirection::kLeftToRight, EstimateExitDirection(hebrew + "a"));
  // The embedding decides and not the Latin letter inside it.
  EXPECT_EQ(TextDirection::kRightToLeft, EstimateExitDirection(kRle + std::string("a") + kPdf));
  // The digit is passed over and the Hebrew letter before it settles the result, so the scan stops
  // before the malformed byte.
  EXPECT_EQ(TextDirection::kRightToLeft, EstimateExitDirection("a\xFF" + hebrew + "1"));
  EXPECT_EQ("a &lt; b &amp; &#39;c&#39; &quot;d&quot; &gt;", EscapeHtml("a < b & 'c' \"d\" >"));
  FakeLocalization arabic("ar");
  FakeLocalization english;
  EXPECT_TRUE(IsRightToLeftLanguage(&arabic));
  EXPECT_FALSE(IsRightToLeftLanguage(&english));
  // A null localization counts as English.
  EXPECT_EQ("en", LanguageOf(nullptr));
}

}  // namespace
}  // namespace wendric
