/*
 * Checks which message id, English template and arguments each road step produces for every
 * pattern of names listed in its tables. The fixture maps single letters to name sets and to their
 * rendered text, so a table row can give both a step's input and its expected arguments in a few
 * characters. Each test builds a factory for its step and passes it to StepTextCheck with the
 * expected values; an empty string back means the check passed. The U-turn test also compares the
 * complete step markup.
 */
#include "offline/routing/describer/road_steps.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/describer_constants.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/step_text_check.h"

namespace wendric {
namespace {

// Road names for every argument: R the road a step is on (F the one it
// leaves), M the same road again, T the road reached, W the road ahead, C
// a cross street, S a signpost; "-" stands for none.
class RoadStepsTest : public ::testing::Test {
 protected:
  // A letter without a case, "-" included, gives the empty set. R and F share one set, so a row
  // can use whichever letter reads better for its step.
  const SegmentNameSet& Names(char letter) {
    switch (letter) {
      case 'R':
      case 'F':
        return main_;
      case 'M':
        return main_again_;
      case 'T':
        return oak_;
      case 'W':
        return elm_;
      case 'C':
        return pine_;
      default:
        return none_;
    }
  }
  const RoadNameSet& Signpost(bool on) { return on ? signpost_ : no_signpost_; }
  // Renders an expected argument with the localization passed in, through the heading, signpost
  // and road text functions, so rows need not spell out the formatted text.
  std::string Text(char letter, Localization* l) {
    if (letter == 'H') {
      std::string h;
      // Heading 1 matches the start bearing of 0.0 that the Depart test uses for its rows with a
      // heading.
      AppendHeadingMarkup(l, 1, &h);
      return h;
    }
    if (letter == 'S') return IntersectionList(signpost_, l, StepTextContext());
    return RoadText(Names(letter), l, StepTextContext());
  }
  // The order of the letters is the order of the placeholders: "SFT" gives the signpost as %1$s,
  // the old road as %2$s and the new road as %3$s.
  StepTextCheck::Args ArgsOf(const std::string& letters) {
    // Returns a function because the texts depend on a localization that is supplied later. The
    // letters are captured by value since the function outlives this call; the fixture is captured
    // by pointer and must still exist when it runs.
    return [this, letters](Localization* l) {
      std::vector<std::string> args;
      for (char c : letters) args.push_back(Text(c, l));
      return args;
    };
  }

  // Must stay ahead of the name sets: members are initialized in the order they are declared, and
  // the sets below call names_.Make.
  TestNames names_;
  SegmentNameSet main_ = NameSetOf({names_.Make("Main St", 1)}, 1);
  // The same name as main_ but a different second argument, so the "stay on" rows show that two
  // separate sets with a common name count as one road.
  SegmentNameSet main_again_ = NameSetOf({names_.Make("Main St", 1)}, 2);
  SegmentNameSet oak_ = NameSetOf({names_.Make("Oak Ave", 1)}, 3);
  SegmentNameSet elm_ = NameSetOf({names_.Make("Elm Rd", 1)}, 4);
  SegmentNameSet pine_ = NameSetOf({names_.Make("Pine St", 1)}, 5);
  SegmentNameSet none_;
  RoadNameSet signpost_ = SignpostOf({names_.Make("5th & Vine", 1)});
  RoadNameSet no_signpost_;
  StepTextCheck check_;
};

TEST_F(RoadStepsTest, Depart) {
  struct Row {
    bool heading;
    char road;
    char toward;
    int32_t id;
    const char* english;
    const char* args;
  };
  // The rows run through all eight combinations, in the order of the ids. The last column shows
  // how the arguments close up when one is missing: W comes third in "HRW" but second in "HW".
  const Row rows[] = {
      {true, 'R', 'W', 10000, "Head %1$s on %2$s toward %3$s", "HRW"},
      {true, 'R', '-', 10001, "Head %1$s on %2$s", "HR"},
      {true, '-', 'W', 10002, "Head %1$s toward %2$s", "HW"},
      {true, '-', '-', 10003, "Head %1$s", "H"},
      {false, 'R', 'W', 10004, "Head on %1$s toward %2$s", "RW"},
      {false, 'R', '-', 10005, "Head on %1$s", "R"},
      {false, '-', 'W', 10006, "Head toward %1$s", "W"},
      {false, '-', '-', 10007, "Head", ""},
  };
  for (const Row& r : rows) {
    auto make = [&](Localization* l) {
      // 0.0 is a known bearing, so only the sentinel may stand for a missing heading.
      return std::make_unique<DepartStep>(l, r.heading ? 0.0 : kNoBearing, Names(r.road),
                                          Names(r.toward), StepNameSet());
    };
    // Both kinds expect the same id, as DepartStep has no short wording of its own.
    for (uint32_t kind : {kFullText, kShortText}) {
      EXPECT_EQ("", check_.Check(make, kind, r.id, r.english, ArgsOf(r.args))) << r.id;
    }
  }
  // the heading is north for a start bearing of 0, unknown for the sentinel
  EXPECT_EQ(1u, DepartStep(check_.english(), 0.0, main_, none_, StepNameSet()).heading());
  EXPECT_EQ(0u, DepartStep(check_.english(), kNoBearing, main_, none_, StepNameSet()).heading());
}

TEST_F(RoadStepsTest, NameChange) {
  // The turning forms: a TURN with turn type 1 to 3 on a side, from a road
  // without a plain name.
  const char* kTurns6[] = {
      "turns slightly <turn side='LEFT' type='SLIGHT'>left</turn>",
      "turns slightly <turn side='RIGHT' type='SLIGHT'>right</turn>",
      "turns <turn side='LEFT'>left</turn>",
      "turns <turn side='RIGHT'>right</turn>",
      "turns sharply <turn side='LEFT' type='SHARP'>left</turn>",
      "turns sharply <turn side='RIGHT' type='SHARP'>right</turn>",
  };
  const int32_t kWithSignpost[] = {12514, 12515, 12516, 12517, 12518, 12519};
  const int32_t kWithout[] = {11900, 11901, 11902, 11903, 11904, 11905};
  for (int i = 0; i < 6; ++i) {
    const TurnPhrase& t = kTurnPhrases[i];
    for (bool signpost : {true, false}) {
      auto make = [&](Localization* l) {
        // main_ meets the condition on the old road's name and also has text, so the index and the
        // signpost alone select the message.
        return std::make_unique<NameChangeStep>(
            l, main_, oak_, MakeAttributes(ManeuverAttributes::TURN, t.turn_type, t.side),
            Signpost(signpost), StepNameSet());
      };
      // A signpost takes %1$s and moves both roads up by one, so the new road is %3$s with it and
      // %2$s without.
      const std::string english =
          signpost ? std::string("At %1$s, %2$s ") + kTurns6[i] + " and becomes %3$s"
                   : std::string("%1$s ") + kTurns6[i] + " and becomes %2$s";
      EXPECT_EQ("", check_.Check(make, kFullText, signpost ? kWithSignpost[i] : kWithout[i],
                                 english, ArgsOf(signpost ? "SFT" : "FT")))
          << i;
    }
  }
  // Everything else continues onto the new name, or follows the road.
  TestNames exits;
  // Differs from the other sets by the extra kNameExitNumber flag. The last row below expects this
  // to turn the "turns and becomes" wording off, although its maneuver, turn type and side would
  // allow it.
  const SegmentNameSet exit_number = NameSetOf({exits.Make("12B", 1 | kNameExitNumber)}, 9);
  struct Row {
    const char* label;
    ManeuverAttributes attributes;
    // A pointer rather than a letter, because exit_number is local to this test and has no letter
    // in Names.
    const SegmentNameSet* from;
    char to;
    bool signpost;
    int32_t id;
    const char* english;
    const char* args;
  };
  // Nearly every row spoils one condition of the turning form. Turn type 4 and side 3 have no
  // index; the STRAIGHT row has a valid pair, 2 and 1, so only its maneuver type rules the form
  // out. The first row has a signpost and still expects no arguments, since a missing new name is
  // checked before anything else.
  const Row rows[] = {
      {"no to names", MakeAttributes(ManeuverAttributes::TURN, 2, 1), &main_, '-', true, 25607,
       "Continue following the road", ""},
      {"keep", MakeAttributes(ManeuverAttributes::TURN, 4, 1), &main_, 'T', false, 12688,
       "Continue onto %1$s", "T"},
      {"keep at a signpost", MakeAttributes(ManeuverAttributes::TURN, 4, 1), &main_, 'T', true,
       12687, "At %1$s, continue onto %2$s", "ST"},
      {"no side", MakeAttributes(ManeuverAttributes::TURN, 2, 3), &main_, 'T', false, 12688,
       "Continue onto %1$s", "T"},
      {"not a turn", MakeAttributes(ManeuverAttributes::STRAIGHT, 2, 1), &main_, 'T', true, 12687,
       "At %1$s, continue onto %2$s", "ST"},
      {"from an unnamed road", MakeAttributes(ManeuverAttributes::TURN, 2, 1), &none_, 'T', false,
       12688, "Continue onto %1$s", "T"},
      {"from a plain name", MakeAttributes(ManeuverAttributes::TURN, 2, 1), &exit_number, 'T',
       false, 12688, "Continue onto %1$s", "T"},
  };
  for (const Row& r : rows) {
    auto make = [&](Localization* l) {
      return std::make_unique<NameChangeStep>(l, *r.from, Names(r.to), r.attributes,
                                              Signpost(r.signpost), StepNameSet());
    };
    for (uint32_t kind : {kFullText, kShortText}) {
      EXPECT_EQ("", check_.Check(make, kind, r.id, r.english, ArgsOf(r.args))) << r.label;
    }
  }
}

TEST_F(RoadStepsTest, Straight) {
  struct Row {
    bool signpost;
    char from;
    char to;
    int32_t id;
    const char* english;
    const char* args;
  };
  // The third row reaches Main St from a road without names and expects "onto", 12001, where the
  // first row, coming from Main St itself, expects "to stay on", 12000.
  const Row rows[] = {
      {false, 'R', 'M', 12000, "Continue straight to stay on %1$s", "M"},
      {false, 'R', 'T', 12001, "Continue straight onto %1$s", "T"},
      {false, '-', 'M', 12001, "Continue straight onto %1$s", "M"},
      {false, 'R', '-', 12002, "Continue straight", ""},
      {true, 'R', 'M', 12569, "Continue straight through %1$s to stay on %2$s", "SM"},
      {true, 'R', 'T', 12570, "Continue straight through %1$s onto %2$s", "ST"},
      {true, 'R', '-', 12571, "Continue straight through %1$s", "S"},
  };
  for (const Row& r : rows) {
    auto make = [&](Localization* l) {
      return std::make_unique<StraightStep>(l, Names(r.from), Names(r.to), Signpost(r.signpost),
                                            StepNameSet());
    };
    for (uint32_t kind : {kFullText, kShortText}) {
      EXPECT_EQ("", check_.Check(make, kind, r.id, r.english, ArgsOf(r.args))) << r.id;
    }
  }
}

TEST_F(RoadStepsTest, Turn) {
  // Per row: the texts present (S signpost; T to names, M the same road as
  // the from names; C cross street; W toward), the template after the turn
  // phrase, its ids for the six turns and its arguments.
  struct Row {
    uint32_t kind;
    // Says what the step is given, while args says what the message may name. For "SCW" the cross
    // street is supplied but must not appear, so args is "SW".
    const char* present;
    const char* suffix;
    // One id per entry of kTurnPhrases, in the same order, so ids[3] belongs to the plain right
    // turn.
    int32_t ids[6];
    const char* args;
  };
  // The full rows go down the order of preference: signpost, road reached, cross street, toward
  // name, nothing. The short rows differ where the full text would name two things or only the
  // toward road: "STCW" expects just the signpost, and "W" the bare turn.
  const Row rows[] = {
      {kFullText, "SC", " at %1$s", {12453, 12465, 12477, 12489, 12501, 12513}, "S"},
      {kFullText, "SCW", " at %1$s toward %2$s", {12452, 12464, 12476, 12488, 12500, 12512}, "SW"},
      {kFullText,
       "SMCW",
       " at %1$s to stay on %2$s",
       {12450, 12462, 12474, 12486, 12498, 12510},
       "SM"},
      {kFullText, "STCW", " at %1$s onto %2$s", {12451, 12463, 12475, 12487, 12499, 12511}, "ST"},
      {kFullText, "MCW", " to stay on %1$s", {11801, 11806, 11811, 11816, 11821, 11826}, "M"},
      {kFullText, "TCW", " onto %1$s", {12832, 12835, 12838, 12841, 12844, 12847}, "T"},
      {kFullText, "CW", " at %1$s", {11800, 11805, 11810, 11815, 11820, 11825}, "C"},
      {kFullText, "W", " toward %1$s", {11803, 11808, 11813, 11818, 11823, 11828}, "W"},
      {kFullText, "", "", {11804, 11809, 11814, 11819, 11824, 11829}, ""},
      {kShortText, "STCW", " at %1$s", {12453, 12465, 12477, 12489, 12501, 12513}, "S"},
      {kShortText, "MCW", " to stay on %1$s", {11801, 11806, 11811, 11816, 11821, 11826}, "M"},
      {kShortText, "TCW", " onto %1$s", {12832, 12835, 12838, 12841, 12844, 12847}, "T"},
      {kShortText, "CW", " at %1$s", {11800, 11805, 11810, 11815, 11820, 11825}, "C"},
      {kShortText, "W", "", {11804, 11809, 11814, 11819, 11824, 11829}, ""},
  };
  for (const Row& r : rows) {
    const std::string present = r.present;
    const auto has = [&](char c) { return present.find(c) != std::string::npos; };
    // Names gives a set for M that shares its name with main_, the road left, and for T one that
    // does not; this is what separates the "stay on" rows from the "onto" rows.
    const char to = has('M') ? 'M' : has('T') ? 'T' : '-';
    for (int i = 0; i < 6; ++i) {
      auto make = [&](Localization* l) {
        return std::make_unique<TurnStep>(
            l,
            MakeAttributes(ManeuverAttributes::TURN, kTurnPhrases[i].turn_type,
                           kTurnPhrases[i].side),
            main_, Names(to), Names(has('C') ? 'C' : '-'), Names(has('W') ? 'W' : '-'),
            Signpost(has('S')), StepNameSet());
      };
      EXPECT_EQ("", check_.Check(make, r.kind, r.ids[i],
                                 std::string(kTurnPhrases[i].phrase) + r.suffix, ArgsOf(r.args)))
          << r.present << " " << i;
    }
  }
  // from names empty: onto, even toward the same name
  auto unnamed = [&](Localization* l) {
    return std::make_unique<TurnStep>(l, MakeAttributes(ManeuverAttributes::TURN, 2, 2), none_,
                                      main_again_, none_, none_, no_signpost_, StepNameSet());
  };
  EXPECT_EQ("", check_.Check(unnamed, kFullText, 12841,
                             "Turn <turn side='RIGHT'>right</turn> onto %1$s", ArgsOf("M")));
  // no text without a side or with a turn type outside 1 to 3
  for (const ManeuverAttributes& a : {MakeAttributes(ManeuverAttributes::TURN, 2, 3),
                                      MakeAttributes(ManeuverAttributes::TURN, 0, 1),
                                      MakeAttributes(ManeuverAttributes::TURN, 4, 2),
                                      MakeAttributes(ManeuverAttributes::TURN, 5, 1)}) {
    auto make = [&](Localization* l) {
      // Every name and the signpost are present, so an empty text can only come from the turn type
      // or side.
      return std::make_unique<TurnStep>(l, a, main_, oak_, pine_, elm_, signpost_, StepNameSet());
    };
    EXPECT_EQ("", check_.CheckEmpty(make, kFullText)) << a.turn_type() << " " << a.side();
    EXPECT_EQ("", check_.CheckEmpty(make, kShortText)) << a.turn_type() << " " << a.side();
  }
}

TEST_F(RoadStepsTest, UTurn) {
  struct Row {
    bool signpost;
    char cross;
    int32_t id;
    const char* english;
    const char* args;
  };
  // The first two rows share an English template and differ in id and argument, which shows that
  // the signpost wins over the cross street when both are given.
  const Row rows[] = {
      {true, 'C', 12572, "Make a <turn type='UTURN'>U-turn</turn> at %1$s", "S"},
      {false, 'C', 12100, "Make a <turn type='UTURN'>U-turn</turn> at %1$s", "C"},
      {false, '-', 12101, "Make a <turn type='UTURN'>U-turn</turn>", ""},
  };
  for (const Row& r : rows) {
    auto make = [&](Localization* l) {
      // Turn type 0 and side 3 would leave a TurnStep without text; a U-turn does not look at
      // them. oak_ is the road afterwards and appears in no expected argument.
      return std::make_unique<UTurnStep>(l, MakeAttributes(ManeuverAttributes::UTURN, 0, 3),
                                         Names(r.cross), oak_, Signpost(r.signpost), StepNameSet(),
                                         false);
    };
    for (uint32_t kind : {kFullText, kShortText}) {
      EXPECT_EQ("", check_.Check(make, kind, r.id, r.english, ArgsOf(r.args))) << r.id;
    }
  }
  // the markup carries the side of the driving side's U-turn
  for (bool driving_side : {true, false}) {
    // Built directly instead of through StepTextCheck, because the side shows up only in the step
    // markup and not in the message text. The attributes have side 3 for both values, so LEFT or
    // RIGHT must come from driving_side.
    UTurnStep step(check_.english(), MakeAttributes(ManeuverAttributes::UTURN, 0, 3), none_, oak_,
                   no_signpost_, StepNameSet(), driving_side);
    std::string out;
    step.FormatStepMarkup(StepTextContext(), false, &out);
    // The side is expected ahead of type within the turn element, so this also pins down where the
    // attribute is inserted.
    EXPECT_EQ(std::string("<step maneuver='UTURN' meters='0'>Make a <turn side='") +
                  (driving_side ? "LEFT" : "RIGHT") + "' type='UTURN'>U-turn</turn></step>",
              out);
  }
}

}  // namespace
}  // namespace wendric
