/*
 * Checks the describer's text building against exact strings: step markup, plain voice texts,
 * headings, name lists, toll zone sentences, country lists and numbered placeholders. TestStep
 * supplies the wording, so the shared code in DescriberStep is tested apart from any real
 * maneuver's phrasing, while FakeLocalization and TestNames provide translations and names.
 * Several tests pass one output string to more than one call, which also pins down whether a
 * method replaces the old text or appends to it.
 */
#include "offline/routing/describer/describer_step.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/describer_constants.h"
#include "offline/routing/describer/message_format.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace wendric {
namespace {

// A step whose texts the test gives.
class TestStep : public DescriberStep {
 public:
  TestStep(Localization* localization, const ManeuverAttributes& attributes,
           const StepNameSet& signs, uint32_t maneuver, std::string full, std::string brief)
      : DescriberStep(localization, attributes, signs),
        maneuver_(maneuver),
        full_(std::move(full)),
        brief_(std::move(brief)) {}
  uint32_t GetManeuver() const override { return maneuver_; }
  bool AllowsSignpostNote() const override { return allows_signpost; }
  // Appends to out. The prefix in voice mode lets a test see from the result which mode the base
  // class asked for, since the wording is otherwise the same.
  void Instruction(const StepTextContext& context, std::string* out) override {
    *out += context.mode == kVoiceMode ? "Say " + full_ : full_;
  }
  void ShortInstruction(const StepTextContext& context, std::string* out) override {
    *out += context.mode == kVoiceMode ? "Say " + brief_ : brief_;
  }
  void AppendTurnTag(std::string* out) override { *out += turn_tag; }
  void DestinationArrivalText(const StepTextContext&, std::string* out) override {
    *out += "You <b>arrived</b>";
  }

  bool allows_signpost = true;
  std::string turn_tag;

 private:
  uint32_t maneuver_;
  std::string full_;
  std::string brief_;
};

// The turn type is a plain int so that case tables can hold numbers; the cast does not check it.
// The side stays unset and is up to the caller.
ManeuverAttributes Attributes(ManeuverAttributes_ManeuverType type, int turn_type = 0) {
  ManeuverAttributes a;
  a.set_maneuver_type(type);
  a.set_turn_type(static_cast<ManeuverAttributes_TurnType>(turn_type));
  return a;
}

TEST(DescriberStepTest, NameTables) {
  EXPECT_STREQ("MANEUVER_UNKNOWN", ManeuverName(0));
  EXPECT_STREQ("DEPART", ManeuverName(kManeuverDepart));
  EXPECT_STREQ("LANE_CHANGE", ManeuverName(kManeuverLaneChange));
  EXPECT_STREQ("DESTINATION", ManeuverName(kManeuverDestination));
  EXPECT_STREQ("", ManeuverName(31));
  // the values the maneuver attributes carry have the same names
  EXPECT_STREQ("PEDESTRIAN_LEVEL_CHANGE",
               ManeuverName(ManeuverAttributes::PEDESTRIAN_LEVEL_CHANGE));
  EXPECT_STREQ("COUNTED_TURN", ManeuverName(ManeuverAttributes::COUNTED_TURN));
  EXPECT_STREQ("SIDE_OF_ROAD", NoteTypeName(15));
  EXPECT_STREQ("", NoteTypeName(16));
  EXPECT_STREQ("LEFT", SideName(1));
  EXPECT_STREQ("", SideName(3));
}

TEST(DescriberStepTest, StepMarkup) {
  FakeLocalization english;
  TestNames names;
  struct Case {
    double meters;
    const char* tag;
  };
  // Halves go to the even neighbour: 123.5 and 124.5 both print 124, where rounding halves up
  // would turn the second into 125.
  const Case cases[] = {{123.5, "<step maneuver='TURN' meters='124'>"},
                        {124.5, "<step maneuver='TURN' meters='124'>"},
                        {0.4, "<step maneuver='TURN' meters='0'>"}};
  for (const Case& c : cases) {
    TestStep step(&english, Attributes(ManeuverAttributes::TURN), StepNameSet(), 3, "Turn", "T");
    step.set_length_meters(c.meters);
    std::string out;
    step.FormatStepMarkup(StepTextContext(), true, &out);
    EXPECT_EQ(std::string(c.tag) + "Turn</step>", out) << c.meters;
  }
  // signposts, notes in type order, turn tag
  TestStep step(&english, Attributes(ManeuverAttributes::TURN),
                SignRecordOf({names.Make("Oak & Elm", 1)}), 3, "Turn <turn side='LEFT'>left</turn>",
                "Left");
  step.turn_tag = "<turn side='LEFT'/>";
  step.set_length_meters(10);
  // Notes go in as types 15, 1, 1, 16 and come out as 1, 1, 15, 16: sorted by type, with the two
  // toll notes in the order they were added. No side attribute is written for kSideNone and no
  // important attribute for false. Type 16 has no name but still yields a note.
  step.AddNote(15, false, kSideRight, "Destination on the right");
  step.AddNote(1, true, kSideNone, "Toll road");
  step.AddNote(1, false, kSideLeft, "second toll");
  step.AddNote(16, false, 0, "odd");
  std::string out;
  step.FormatStepMarkup(StepTextContext(), true, &out);
  // The ampersand in the sign name is escaped, while the turn tags inside the instruction pass
  // through: instruction text already counts as markup, names do not.
  EXPECT_EQ(
      "<step maneuver='TURN' meters='10'><turn side='LEFT'/>Turn <turn side='LEFT'>left</turn>"
      " <signpost>(signs for <signlist><sign lang='en'>Oak &amp; Elm</sign></signlist>)</signpost>"
      "<note type='TOLL' important='1'>Toll road</note>"
      "<note type='TOLL' side='LEFT'>second toll</note>"
      "<note type='SIDE_OF_ROAD' side='RIGHT'>Destination on the right</note>"
      "<note type=''>odd</note></step>",
      out);
  // The string is passed again without clearing and then holds the short step alone, so formatting
  // replaces its output. Turn tag, signpost and notes are absent from the short markup.
  step.FormatShortStepMarkup(StepTextContext{kShortText}, &out);
  EXPECT_EQ("<step maneuver='TURN' meters='10'>Left</step>", out);
  step.allows_signpost = false;
  // With the signpost disallowed and false as second argument, signpost and notes both disappear,
  // but the turn tag stays.
  step.FormatStepMarkup(StepTextContext(), false, &out);
  EXPECT_EQ(
      "<step maneuver='TURN' meters='10'><turn side='LEFT'/>Turn <turn "
      "side='LEFT'>left</turn></step>",
      out);
}

TEST(DescriberStepTest, NoSignpostWhenTheSignListIsEmpty) {
  FakeLocalization english;
  TestNames names;
  // a sign record whose names have no reading position selects nothing
  StepNameSet unplaced = SignRecordOf({names.Make("Unplaced", 1)});
  // The name stays in the record and just its place in the order goes, so a check for an empty
  // name set would not catch this case.
  unplaced.order.clear();
  TestStep step(&english, Attributes(ManeuverAttributes::TURN), unplaced, 3, "Turn", "T");
  StepNameSet italy = SignRecordOf({});
  std::string out;
  step.FormatStepMarkup(StepTextContext(), true, &out);
  EXPECT_EQ(std::string::npos, out.find("signpost")) << out;
  EXPECT_NE(std::string::npos, out.find("Turn"));
  TestStep unsigned_step(&english, Attributes(ManeuverAttributes::TURN), italy, 3, "Turn", "T");
  unsigned_step.FormatStepMarkup(StepTextContext(), true, &out);
  EXPECT_EQ("<step maneuver='TURN' meters='0'>Turn</step>", out);
}

TEST(DescriberStepTest, ProduceStepTexts) {
  FakeLocalization japanese("ja");
  // With the fixup in play the markup loses its name_fixup_tag attribute, and the voice text ends
  // in the polite 直進します where the source says 直進する.
  LanguageSpecificFixup fixup("ja");
  // the short markup equals the full one: stored empty; voice texts are plain
  TestStep same(&japanese, Attributes(ManeuverAttributes::STRAIGHT), StepNameSet(), 12,
                "直進する <road name_fixup_tag='3'>A</road>",
                "直進する <road name_fixup_tag='3'>A</road>");
  same.ProduceStepTexts(StepTextContext(), &fixup, true, true);
  EXPECT_TRUE(same.texts_done());
  EXPECT_EQ("<step maneuver='STRAIGHT' meters='0'>直進する <road>A</road></step>",
            same.instruction_markup());
  // Readers must take an empty short markup to mean that the full one serves for both, not that a
  // text is lacking.
  EXPECT_EQ("", same.short_instruction_markup());
  EXPECT_EQ("Say 直進します A", same.voice_instruction());
  EXPECT_EQ("", same.short_voice_instruction());
  EXPECT_EQ("", same.destination_arrival_voice());

  TestStep differ(&japanese, Attributes(ManeuverAttributes::TURN), StepNameSet(),
                  kManeuverDestination, "Full &amp; more", "Short");
  // The fixup may be null. Voice texts still come out plain: the escaped ampersand is decoded, and
  // the bold tags written by DestinationArrivalText are gone.
  differ.ProduceStepTexts(StepTextContext(), nullptr, true, false);
  EXPECT_EQ("<step maneuver='DESTINATION' meters='0'>Short</step>",
            differ.short_instruction_markup());
  EXPECT_EQ("Say Full & more", differ.voice_instruction());
  EXPECT_EQ("Say Short", differ.short_voice_instruction());
  EXPECT_EQ("You arrived", differ.destination_arrival_voice());
  EXPECT_EQ("", differ.destination_title_voice());

  TestStep silent(&japanese, Attributes(ManeuverAttributes::TURN), StepNameSet(), 3, "a", "b");
  // The third argument is false here and the voice text stays empty; the two steps above pass true
  // and get one.
  silent.ProduceStepTexts(StepTextContext(), &fixup, false, false);
  EXPECT_EQ("", silent.voice_instruction());
}

TEST(DescriberStepTest, SeverityAndComponents) {
  FakeLocalization english;
  struct Case {
    ManeuverAttributes_ManeuverType type;
    int turn_type;
    uint32_t severity;
  };
  // The turn type is 2 in the first five rows, so the severity there varies with the maneuver type
  // alone. The turn and the ramp give back their turn types, 2 and 4; the other rows yield numbers
  // from 5 to 8.
  const Case cases[] = {{ManeuverAttributes::UTURN, 2, 5}, {ManeuverAttributes::FORK, 2, 8},
                        {ManeuverAttributes::MERGE, 2, 7}, {ManeuverAttributes::STRAIGHT, 2, 6},
                        {ManeuverAttributes::TURN, 2, 2},  {ManeuverAttributes::ON_RAMP, 4, 4}};
  for (const Case& c : cases) {
    // the attributes decide, not the step's own maneuver
    TestStep step(&english, Attributes(c.type, c.turn_type), StepNameSet(), 1, "", "");
    EXPECT_EQ(c.severity, step.TurnSeverity()) << c.type;
  }
  ManeuverAttributes left = Attributes(ManeuverAttributes::TURN);
  left.set_side(ManeuverAttributes_Side_SIDE_LEFT);
  TestStep step(&english, left, StepNameSet(), 3, "", "");
  EXPECT_EQ(kSideLeft, step.TurnSide());
  EXPECT_EQ(-1, step.GetExitAngle());
  SegmentNameSet road;
  step.AddExtraComponent(&road, 19);
  std::vector<StepComponent> components;
  step.CollectComponents(&components);
  ASSERT_EQ(2u, components.size());
  EXPECT_EQ(19u, components[0].kind);
  // Addresses are compared, not contents: components point at the caller's name set and the step's
  // own sign record, so both must outlive the list.
  EXPECT_EQ(&road, components[0].names);
  EXPECT_EQ(kSignRecordComponent, components[1].kind);
  EXPECT_EQ(&step.sign_record(), components[1].signs);
}

TEST(HeadingTest, Bearings) {
  const double d = 1 / 57.29577951308232;
  struct Case {
    double bearing;
    uint32_t heading;
  };
  // Headings are 45 degree sectors centred on the compass points, counted clockwise from north as
  // 1. So 22.4 degrees is still 1, 22.6 is 2, and 337.5 is north again. Bearings outside one turn
  // wrap, -180 to 5 and 720 to 1, but kNoBearing gives 0, the unknown heading.
  const Case cases[] = {{kNoBearing, 0}, {-10 * d, 1},   {0, 1},        {22.4 * d, 1},
                        {22.6 * d, 2},   {90 * d, 3},    {180 * d, 5},  {270 * d, 7},
                        {337.4 * d, 8},  {337.5 * d, 1}, {-180 * d, 5}, {720 * d, 1}};
  for (const Case& c : cases) EXPECT_EQ(c.heading, HeadingOfBearing(c.bearing)) << c.bearing / d;
  FakeLocalization german("de", {{5, "Norden"}});
  std::string out;
  // These calls append, so four results share one string. Heading 4 has no German entry and falls
  // back to English; 0 has a name but no text, and 9 has neither.
  AppendHeadingMarkup(&german, 1, &out);
  AppendHeadingMarkup(&german, 4, &out);
  AppendHeadingMarkup(&german, 0, &out);
  AppendHeadingMarkup(&german, 9, &out);
  EXPECT_EQ(
      "<direction dir='NORTH'>Norden</direction><direction dir='SOUTH_EAST'>southeast</direction>"
      "<direction dir='HEADING_UNKNOWN'></direction><direction dir=''></direction>",
      out);
}

TEST(ListMarkupTest, Lists) {
  FakeLocalization english;
  TestNames names;
  NameCache cache;
  SegmentNameSet road;
  AddParsedName(&road, names.Make("Main St", 1), &cache);
  // The exit and interchange lists pick just this name, as the bare 12A; the road list takes both
  // names and words this one as Exit 12A.
  AddParsedName(&road, names.Make("12A", 1 | 4), &cache);
  road.max_quality_ = 3;
  const StepTextContext context;
  EXPECT_EQ("<roadlist><road lang='en'>Main St</road>/<road lang='en'>Exit 12A</road></roadlist>",
            RoadList(road, &english, context));
  EXPECT_EQ("<exitlist><exit lang='en'>12A</exit></exitlist>", ExitList(road, &english, context));
  EXPECT_EQ("<interchangelist><interchange lang='en'>12A</interchange></interchangelist>",
            InterchangeList(road, &english, context));
  // An empty set gives an empty string, not a pair of empty list tags.
  EXPECT_EQ("", RoadList(SegmentNameSet(), &english, context));
  RoadNameSet crossing;
  crossing.names.insert(names.Make("Oak", 1));
  EXPECT_EQ("<intersectionlist><intersection lang='en'>Oak</intersection></intersectionlist>",
            IntersectionList(crossing, &english, context));
  EXPECT_EQ("", IntersectionList(RoadNameSet(), &english, context));
  FakeLocalization german("de", {{4100, "Meter"}});
  DistanceFormatter formatter(0, icu::Locale("de", "DE"), &german);
  EXPECT_EQ("<distance meters='450'>450&#160;Meter</distance>", DistanceMarkup(&formatter, 450));
}

TEST(TollZoneTextTest, Templates) {
  FakeLocalization english;
  DistanceFormatter formatter(0, icu::Locale("en", "US"), &english);
  TestNames names;
  NameCache cache;
  SegmentNameSet road;
  AddParsedName(&road, names.Make("Main St", 1), &cache);
  StepTextContext context;
  context.distance_formatter = &formatter;
  const std::string dm = "<distance meters='450'>450&#160;m</distance>";
  const std::string n = "<roadlist><road lang='en'>Main St</road></roadlist>";
  struct Case {
    bool entering;
    int32_t meters;
    bool named;
    std::string text;
  };
  // A distance of 0 drops the distance and also the road name, even when one is given. With 450 m
  // and no name, just the part from "at" on is left out.
  const Case cases[] = {
      {true, 0, true, "Entering toll zone"},
      {true, 450, true, "Entering toll zone in " + dm + " at " + n},
      {true, 450, false, "Entering toll zone in " + dm},
      {false, 0, false, "Leaving toll zone"},
      {false, 450, true, "Leaving toll zone in " + dm + " at " + n},
      {false, 450, false, "Leaving toll zone in " + dm},
  };
  for (const Case& c : cases) {
    TollZoneDescriberText text(&english, c.entering, c.meters, c.named ? road : SegmentNameSet());
    std::string out = "old";
    text.Render(context, &out);
    EXPECT_EQ(c.text, out) << c.entering << " " << c.meters << " " << c.named;
  }
  FakeLocalization french("fr", {{12325, "Entrée dans la zone à péage"}});
  TollZoneDescriberText text(&french, true, 0, road);
  std::string out;
  text.Render(context, &out);
  EXPECT_EQ("Entrée dans la zone à péage", out);
}

TEST(DescriberConstantsTest, CountryLists) {
  struct Case {
    const char* list;
    const char* code;
    bool member;
  };
  // A code has to equal one whole entry. A plain substring search would wrongly accept G or the
  // empty code, and longer codes such as USA must fail too.
  const Case cases[] = {
      {kJunctionWordingCountries, "GB", true}, {kJunctionWordingCountries, "IE", true},
      {kJunctionWordingCountries, "G", false}, {kJunctionWordingCountries, "GB,IE", false},
      {kLanguageChoiceCountries, "IE", true},  {kLanguageChoiceCountries, "IT", false},
      {kNameSelectionCountries, "IT", true},   {kTrafficCircleCountries, "PR", true},
      {kTrafficCircleCountries, "P", false},   {kTrafficCircleCountries, "USA", false},
      {kTrafficCircleCountries, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.member, CountryListContains(c.list, c.code)) << c.list << " " << c.code;
  uint64_t bits;
  memcpy(&bits, &kNoBearing, sizeof(bits));
  EXPECT_EQ(0x401921FB54442D18u, bits);
  EXPECT_STREQ("US", kUnitedStatesRegion);
}

}  // namespace
}  // namespace wendric

namespace wendric {
namespace {

TEST(FormatMessageTest, Placeholders) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<std::string> args = {"A", "B%1$s"};
  // Placeholder numbers count from 1. An index beyond the arguments gives empty text, even one too
  // long for an integer type. Forms such as %s, %1$d, %0$s and a lone percent sign stay as
  // written, and a doubled percent sign becomes a single one.
  const Case cases[] = {
      {"%1$s and %2$s", "A and B%1$s"},  // arguments are not formatted again
      {"%2$s, %1$s", "B%1$s, A"},        {"100%% %3$s.", "100% ."},
      {"%s %d %1$d %", "%s %d %1$d %"},  {"%0$s %10$s", "%0$s "},
      {"%99999999999999999999$s|", "|"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, FormatMessage(c.text, args)) << c.text;
  EXPECT_EQ("", FormatMessage(nullptr, args));
}

}  // namespace
}  // namespace wendric
