/*
 * Checks the message id, the English text and the arguments of each step against tables of inputs.
 * A row spells its situation in letters; the loop turns them into name sets, sign records and
 * attributes, and passes a factory to the shared checker, which can so build the step for a
 * localization it supplies. Roundabout rows run once per wording, with the English of the table
 * rewritten for the traffic-circle country. The name sets and sign records live in the fixture and
 * are built from names it makes first.
 */
#include "offline/routing/describer/roundabout_steps.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/message_format.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/step_text_check.h"

namespace wendric {
namespace {

// "roundabout" as the traffic-circle countries say it.
std::string TrafficCircle(std::string text) {
  const size_t at = text.find("roundabout");
  // Replaces the first occurrence, 10 being the length of "roundabout": "Exit the roundabout onto
  // the ramp" becomes "Exit the traffic circle onto the ramp". Text without the word comes back
  // unchanged.
  if (at != std::string::npos) text.replace(at, 10, "traffic circle");
  return text;
}

// A country of each wording: the first id of a pair is the traffic circle's.
struct Wording {
  const char* country;
  int which;
};
// One country for each side of the choice; which list a country is in has its own test below. The
// number indexes the ids of a row, in the same order as the message pairs under test.
constexpr Wording kWordings[] = {{"US", 0}, {"GB", 1}};

class RoundaboutStepsTest : public ::testing::Test {
 protected:
  // The sign record of the letters R (a route sign) and D (a destination).
  const StepNameSet& Record(const std::string& present) {
    // Looks for the two letters anywhere and ignores the rest, so a row's whole string can be
    // passed: "PRED" gives the record with both signs and "PE" the empty one. The result refers to
    // a fixture member and stays valid for the whole test.
    const bool r = present.find('R') != std::string::npos;
    const bool d = present.find('D') != std::string::npos;
    return r && d ? routes_and_places_ : r ? routes_ : d ? places_ : no_signs_;
  }

  // Has to be declared first: members are initialized in order of declaration, and the ones below
  // call names_.Make in their initializers.
  TestNames names_;
  const ParsedName* route_ = names_.Make("A1", 1);
  // Apart from its text, the extra flag is what sets this name apart from route_. The rows expect
  // it as the destination of a sign and not as a ramp's route sign.
  const ParsedName* place_ = names_.Make("Leeds", 1 | kNameLosesTies);
  SegmentNameSet main_ = NameSetOf({names_.Make("Main St", 1)}, 1);
  // The same name as main_ in a separate set with another number, so tests that use both show that
  // roads are compared by name and not by set.
  SegmentNameSet main_again_ = NameSetOf({names_.Make("Main St", 1)}, 2);
  SegmentNameSet oak_ = NameSetOf({names_.Make("Oak Ave", 1)}, 3);
  SegmentNameSet elm_ = NameSetOf({names_.Make("Elm Rd", 1)}, 4);
  SegmentNameSet none_;
  StepNameSet routes_and_places_ = SignRecordOf({route_, place_});
  StepNameSet routes_ = SignRecordOf({route_});
  StepNameSet places_ = SignRecordOf({place_});
  StepNameSet no_signs_;
  StepTextCheck check_;
};

TEST_F(RoundaboutStepsTest, TrafficCircleCountries) {
  struct Row {
    const char* country;
    bool traffic_circle;
  };
  // The false rows are near misses. "P", "U" and the empty code would pass a plain substring
  // search, "S,P" would pass one over codes joined by commas, "PRV" extends a listed code and "us"
  // differs in case.
  const Row rows[] = {{"US", true}, {"PR", true},   {"VI", true},   {"GB", false}, {"P", false},
                      {"U", false}, {"PRV", false}, {"S,P", false}, {"", false},   {"us", false}};
  for (const Row& r : rows) {
    RoundaboutEnterStep step(check_.english(), r.country, main_, elm_, no_signs_);
    EXPECT_EQ(r.traffic_circle, step.traffic_circle()) << r.country;
  }
}

TEST_F(RoundaboutStepsTest, Enter) {
  for (const Wording& w : kWordings) {
    // The enter step has no short form of its own, so both kinds must yield the same message.
    for (uint32_t kind : {kFullText, kShortText}) {
      // the roundabout's own name, unless the approach road has it
      auto named = [&](Localization* l) {
        return std::make_unique<RoundaboutEnterStep>(l, w.country, main_, elm_, no_signs_);
      };
      // The same id and English for both countries, because a named roundabout is called by its
      // name alone.
      EXPECT_EQ("", check_.Check(named, kind, 10700, "Enter %1$s", ArgsOf({RoadArg(elm_)})));
      const std::string enter = w.which == 0 ? "Enter the traffic circle" : "Enter the roundabout";
      const int32_t id = w.which == 0 ? 12879 : 10701;
      auto same = [&](Localization* l) {
        return std::make_unique<RoundaboutEnterStep>(l, w.country, main_, main_again_, no_signs_);
      };
      EXPECT_EQ("", check_.Check(same, kind, id, enter, ArgsOf({})));
      // Whether or not an unnamed roundabout counts as matching the approach road, the step ends
      // up with an empty name set, so the generic text is expected again.
      auto unnamed = [&](Localization* l) {
        return std::make_unique<RoundaboutEnterStep>(l, w.country, main_, none_, no_signs_);
      };
      EXPECT_EQ("", check_.Check(unnamed, kind, id, enter, ArgsOf({})));
    }
  }
}

TEST_F(RoundaboutStepsTest, Exit) {
  // Letters: P onto a ramp, R route sign, E exit names, D destination sign.
  struct Row {
    uint32_t kind;
    const char* present;
    int32_t ids[2];
    const char* english;
    const char* args;  // E: the exit names' road text
  };
  // The rows follow the branches of the step from the richest input to the poorest. Letters
  // present but missing from the arguments show what is dropped: "RED" off a ramp passes E and D
  // and ignores the route sign, and the short "PRED" uses no text at all.
  const Row rows[] = {
      {kFullText, "PRED", {12907, 12808}, "Exit the roundabout onto the %1$s ramp to %2$s", "RD"},
      // without a route sign the exit road names the ramp
      {kFullText, "PED", {12907, 12808}, "Exit the roundabout onto the %1$s ramp to %2$s", "ED"},
      {kFullText, "PR", {12908, 12809}, "Exit the roundabout onto the %1$s ramp", "R"},
      {kFullText, "PE", {12908, 12809}, "Exit the roundabout onto the %1$s ramp", "E"},
      {kFullText, "PD", {12909, 12810}, "Exit the roundabout onto the ramp to %1$s", "D"},
      {kFullText, "P", {12910, 12811}, "Exit the roundabout onto the ramp", ""},
      {kFullText, "RED", {12911, 12812}, "Exit the roundabout onto %1$s heading to %2$s", "ED"},
      {kFullText, "RE", {12912, 12813}, "Exit the roundabout onto %1$s", "E"},
      {kFullText, "RD", {12913, 12814}, "Exit the roundabout toward %1$s", "D"},
      {kFullText, "R", {12914, 12815}, "Exit the roundabout", ""},
      {kShortText, "PRED", {12910, 12811}, "Exit the roundabout onto the ramp", ""},
      {kShortText, "RED", {12912, 12813}, "Exit the roundabout onto %1$s", "E"},
      {kShortText, "D", {12913, 12814}, "Exit the roundabout toward %1$s", "D"},
      {kShortText, "", {12914, 12815}, "Exit the roundabout", ""},
  };
  for (const Wording& w : kWordings) {
    for (const Row& r : rows) {
      const std::string present = r.present;
      const StepNameSet& record = Record(present);
      const bool e = present.find('E') != std::string::npos;
      // A factory and not a finished step, as a step is bound to its localization when built. P
      // counts only as the first letter here, so a ramp row has to begin with it. The exit number
      // of 0 plays no part in this step's text.
      auto make = [&](Localization* l) {
        return std::make_unique<RoundaboutExitStep>(
            l, w.country, e ? oak_ : none_, record,
            MakeAttributes(ManeuverAttributes::ROUNDABOUT_ENTER_AND_EXIT, 2, 2, 0),
            present.find('P') == 0);
      };
      std::vector<ArgFn> args;
      // The order of the letters is the order of the placeholders: "ED" puts the exit road in the
      // first and the destination in the second. In SignArg, 0 asks for the route sign and 1 for
      // the destination.
      for (const char* a = r.args; *a != '\0'; ++a) {
        if (*a == 'E') args.push_back(RoadArg(oak_));
        if (*a == 'R') args.push_back(SignArg(record, 0));
        if (*a == 'D') args.push_back(SignArg(record, 1));
      }
      // The table holds the roundabout English alone, and the traffic-circle text is derived from
      // it, so one row covers both ids.
      const std::string english = w.which == 0 ? TrafficCircle(r.english) : r.english;
      EXPECT_EQ("", check_.Check(make, r.kind, r.ids[w.which], english, ArgsOf(args)))
          << w.country << " " << r.kind << " " << r.present;
    }
  }
}

TEST_F(RoundaboutStepsTest, EnterAndExit) {
  // Letters: X straight across (turn type 6), O an exit number with an
  // ordinal, P onto a ramp, R route sign, E exit names, Y the exit road is
  // the approach road, D destination sign.
  struct Row {
    uint32_t kind;
    const char* present;
    int32_t ids[2];
    const char* english;
    const char* args;
  };
  // X combined with O checks that going straight wins over the ordinal, and X with both R and D
  // that the destination is dropped. Each full-text combination appears next to the poorer ones it
  // must not be confused with.
  const Row rows[] = {
      {kFullText,
       "XOPRD",
       {12880, 12823},
       "At the roundabout, continue straight onto the %1$s ramp",
       "R"},
      {kFullText,
       "XPD",
       {12881, 12824},
       "At the roundabout, continue straight onto the ramp to %1$s",
       "D"},
      {kFullText, "XP", {12882, 12825}, "At the roundabout, continue straight onto the ramp", ""},
      {kFullText,
       "XOEYD",
       {12883, 12826},
       "At the roundabout, continue straight to stay on %1$s",
       "E"},
      {kFullText, "XED", {12884, 12827}, "At the roundabout, continue straight onto %1$s", "E"},
      {kFullText, "XD", {12885, 12828}, "At the roundabout, continue straight toward %1$s", "D"},
      {kFullText, "XO", {12886, 12829}, "At the roundabout, continue straight", ""},
      {kFullText,
       "PRD",
       {12897, 10837},
       "At the roundabout, exit onto the %1$s ramp to %2$s",
       "RD"},
      {kFullText, "PR", {12898, 10838}, "At the roundabout, exit onto the %1$s ramp", "R"},
      {kFullText, "PD", {12899, 10840}, "At the roundabout, exit onto the ramp to %1$s", "D"},
      {kFullText, "P", {12900, 10841}, "At the roundabout, exit onto the ramp", ""},
      {kFullText,
       "EYD",
       {12901, 10842},
       "At the roundabout, exit and stay on %1$s heading to %2$s",
       "ED"},
      {kFullText, "EY", {12902, 10843}, "At the roundabout, exit and stay on %1$s", "E"},
      {kFullText, "ED", {12903, 10844}, "At the roundabout, exit onto %1$s heading to %2$s", "ED"},
      {kFullText, "E", {12904, 10845}, "At the roundabout, exit onto %1$s", "E"},
      {kFullText, "D", {12905, 10846}, "At the roundabout, exit toward %1$s", "D"},
      {kFullText, "", {12906, 10847}, "At the roundabout, exit", ""},
      {kFullText,
       "OPRD",
       {12887, 10825},
       "At the roundabout, take the %1$s exit onto the %2$s ramp to %3$s",
       "ORD"},
      {kFullText,
       "OPR",
       {12888, 10826},
       "At the roundabout, take the %1$s exit onto the %2$s ramp",
       "OR"},
      {kFullText,
       "OPD",
       {12889, 10828},
       "At the roundabout, take the %1$s exit onto the ramp to %2$s",
       "OD"},
      {kFullText, "OP", {12890, 10829}, "At the roundabout, take the %1$s exit onto the ramp", "O"},
      {kFullText,
       "OEYD",
       {12891, 10830},
       "At the roundabout, take the %1$s exit and stay on %2$s heading to %3$s",
       "OED"},
      {kFullText,
       "OEY",
       {12892, 10831},
       "At the roundabout, take the %1$s exit and stay on %2$s",
       "OE"},
      {kFullText,
       "OED",
       {12893, 10832},
       "At the roundabout, take the %1$s exit onto %2$s heading to %3$s",
       "OED"},
      {kFullText, "OE", {12894, 10833}, "At the roundabout, take the %1$s exit onto %2$s", "OE"},
      {kFullText, "OD", {12895, 10834}, "At the roundabout, take the %1$s exit toward %2$s", "OD"},
      {kFullText, "O", {12896, 10835}, "At the roundabout, take the %1$s exit", "O"},
      {kShortText, "XOPRED", {12886, 12829}, "At the roundabout, continue straight", ""},
      {kShortText, "OPRED", {12896, 10835}, "At the roundabout, take the %1$s exit", "O"},
      {kShortText, "PRED", {12900, 10841}, "At the roundabout, exit onto the ramp", ""},
      {kShortText, "EYD", {12902, 10843}, "At the roundabout, exit and stay on %1$s", "E"},
      {kShortText, "ED", {12904, 10845}, "At the roundabout, exit onto %1$s", "E"},
      {kShortText, "D", {12905, 10846}, "At the roundabout, exit toward %1$s", "D"},
      {kShortText, "", {12906, 10847}, "At the roundabout, exit", ""},
  };
  for (const Wording& w : kWordings) {
    for (const Row& r : rows) {
      const std::string present = r.present;
      const auto has = [&](char c) { return present.find(c) != std::string::npos; };
      const StepNameSet& record = Record(present);
      // Y is tested before E because the rows with Y contain E as well. It selects the second Main
      // St set, which matches the approach road by name, while Oak Ave does not.
      const SegmentNameSet& exit_names = has('Y') ? main_again_ : has('E') ? oak_ : none_;
      // without an ordinal: no exit number, or one past the fifth
      for (int exit_number : has('O') ? std::vector<int>{2} : std::vector<int>{0, 6, -1}) {
        // X becomes turn type 6, which the step takes as straight across; other rows use 2. The
        // option flag stays off, so the last argument has no effect on the texts checked here.
        auto make = [&](Localization* l) {
          return std::make_unique<RoundaboutEnterAndExitStep>(
              l, w.country, main_, exit_names,
              MakeAttributes(ManeuverAttributes::ROUNDABOUT_ENTER_AND_EXIT, has('X') ? 6 : 2, 2,
                             exit_number),
              has('P'), record, false);
        };
        std::vector<ArgFn> args;
        for (const char* a = r.args; *a != '\0'; ++a) {
          if (*a == 'O') {
            // Fixed to message 39 because rows with O use exit number 2. The text is looked up in
            // the localization being checked, so the nested ordinal matches in the id form as well
            // as in English.
            args.push_back([](Localization* l) {
              return FormatMessage(l->GetMessage(39, "<exit number='SECOND'>2nd</exit>"), {});
            });
          }
          if (*a == 'E') args.push_back(RoadArg(exit_names));
          if (*a == 'R') args.push_back(SignArg(record, 0));
          if (*a == 'D') args.push_back(SignArg(record, 1));
        }
        const std::string english = w.which == 0 ? TrafficCircle(r.english) : r.english;
        EXPECT_EQ("", check_.Check(make, r.kind, r.ids[w.which], english, ArgsOf(args)))
            << w.country << " " << r.kind << " " << r.present << " " << exit_number;
      }
    }
  }
}

TEST_F(RoundaboutStepsTest, ExitOrdinals) {
  struct Row {
    int exit_number;
    int32_t id;  // 0: no ordinal
    const char* english;
  };
  // Ids 38 to 42 belong to exits 1 to 5. The last three rows lie outside that range on both sides
  // and expect an empty text.
  const Row rows[] = {{1, 38, "<exit number='FIRST'>1st</exit>"},
                      {2, 39, "<exit number='SECOND'>2nd</exit>"},
                      {3, 40, "<exit number='THIRD'>3rd</exit>"},
                      {4, 41, "<exit number='FOURTH'>4th</exit>"},
                      {5, 42, "<exit number='FIFTH'>5th</exit>"},
                      {0, 0, ""},
                      {6, 0, ""},
                      {-3, 0, ""}};
  for (const Row& r : rows) {
    RoundaboutEnterAndExitStep english(
        check_.english(), "GB", main_, oak_,
        MakeAttributes(ManeuverAttributes::ROUNDABOUT_ENTER_AND_EXIT, 2, 2, r.exit_number), false,
        no_signs_, false);
    RoundaboutEnterAndExitStep ids(
        check_.ids(), "GB", main_, oak_,
        MakeAttributes(ManeuverAttributes::ROUNDABOUT_ENTER_AND_EXIT, 2, 2, r.exit_number), false,
        no_signs_, false);
    EXPECT_EQ(r.english, english.ExitOrdinalText()) << r.exit_number;
    // The second localization shows a message as its id and its argument slots, so exit 2 gives
    // "#39(;;;)", with nothing in the slots. Without an ordinal the result must be empty, not a
    // message with id 0.
    EXPECT_EQ(r.id == 0 ? "" : "#" + std::to_string(r.id) + "(;;;)", ids.ExitOrdinalText())
        << r.exit_number;
  }
}

TEST_F(RoundaboutStepsTest, Ferry) {
  // The mixed case makes sure the search for "ferry" ignores case; the second set has a name
  // without the word.
  const SegmentNameSet says_ferry = NameSetOf({names_.Make("Bainbridge FeRRy", 1)}, 8);
  const SegmentNameSet plain = NameSetOf({names_.Make("Bainbridge Line", 1)}, 9);
  // Contains a character that has to be escaped, so a step that passed the destination through as
  // it stands would fail the rows with T.
  const std::string destination = "Vashon & Maury";
  // Letters: F a ferry (else a train), N a name, Z the name says ferry, T a
  // destination.
  struct Row {
    uint32_t kind;
    const char* present;
    int32_t id;
    const char* english;
    const char* args;
  };
  // Z changes the message for ferries only: "FNZ" and "FN" expect different ids, whereas "NZT" and
  // "NT" both expect 12314. The short rows with T show that the destination is left out.
  const Row rows[] = {
      {kFullText, "FNZT", 12302, "Take the %1$s to %2$s", "NT"},
      {kFullText, "FNZ", 12303, "Take the %1$s", "N"},
      {kFullText, "NZT", 12314, "Take the %1$s train to %2$s", "NT"},  // a train stays a train
      {kFullText, "NT", 12314, "Take the %1$s train to %2$s", "NT"},
      {kFullText, "N", 12315, "Take the %1$s train", "N"},
      {kFullText, "T", 12318, "Take the train to %1$s", "T"},
      {kFullText, "", 12319, "Take the train", ""},
      {kFullText, "FNT", 12306, "Take the %1$s ferry to %2$s", "NT"},
      {kFullText, "FN", 12307, "Take the %1$s ferry", "N"},
      {kFullText, "FT", 12310, "Take the ferry to %1$s", "T"},
      {kFullText, "F", 12311, "Take the ferry", ""},
      {kShortText, "FNZT", 12303, "Take the %1$s", "N"},
      {kShortText, "NZT", 12315, "Take the %1$s train", "N"},
      {kShortText, "T", 12319, "Take the train", ""},
      {kShortText, "FNT", 12307, "Take the %1$s ferry", "N"},
      {kShortText, "FT", 12311, "Take the ferry", ""},
  };
  for (const Row& r : rows) {
    const std::string present = r.present;
    const auto has = [&](char c) { return present.find(c) != std::string::npos; };
    // Z is tested first, since the rows that have it also contain N. Without either letter the
    // step gets an empty name set.
    const SegmentNameSet& names = has('Z') ? says_ferry : has('N') ? plain : none_;
    auto make = [&](Localization* l) {
      return std::make_unique<FerryStep>(l, names, no_signs_, has('F'),
                                         has('T') ? destination : std::string());
    };
    std::vector<ArgFn> args;
    for (const char* a = r.args; *a != '\0'; ++a) {
      if (*a == 'N') args.push_back(RoadArg(names));
      if (*a == 'T')
        args.push_back([](Localization*) { return std::string("Vashon &amp; Maury"); });
    }
    EXPECT_EQ("", check_.Check(make, r.kind, r.id, r.english, ArgsOf(args)))
        << r.kind << " " << r.present;
  }
  // the test lowers a copy: the shared name keeps its case
  EXPECT_EQ("Bainbridge FeRRy", (*says_ferry.names_.begin())->text_);
}

TEST_F(RoundaboutStepsTest, Destination) {
  auto make = [&](Localization* l) { return std::make_unique<DestinationStep>(l, no_signs_); };
  for (uint32_t kind : {kFullText, kShortText}) {
    // The English text expected for this message is empty, so the id is what tells it from other
    // messages.
    EXPECT_EQ("", check_.Check(make, kind, 25630, "", ArgsOf({})));
  }
  struct Row {
    // A pointer to a member of the base class; calling through it still dispatches virtually and
    // reaches the overrides of DestinationStep.
    void (DescriberTextBase::*text)(const StepTextContext&, std::string*);
    int32_t id;
    const char* english;
  };
  const Row rows[] = {
      {&DescriberTextBase::DestinationApproachText, 25637, "You will arrive at your destination"},
      {&DescriberTextBase::DestinationArrivalText, 25644, "You have arrived"},
      {&DescriberTextBase::DestinationTitleText, 25630, ""}};
  for (const Row& r : rows) {
    DestinationStep english(check_.english(), no_signs_);
    DestinationStep ids(check_.ids(), no_signs_);
    // The text already in the string checks that the methods append and don't overwrite: the
    // approach row must give "kept You will arrive at your destination".
    std::string out = "kept ";
    (english.*r.text)(StepTextContext(), &out);
    EXPECT_EQ(std::string("kept ") + r.english, out);
    // Cleared so that the second call can be compared with the bare id form, for example
    // "#25637(;;;)".
    out.clear();
    (ids.*r.text)(StepTextContext(), &out);
    EXPECT_EQ("#" + std::to_string(r.id) + "(;;;)", out);
  }
}

}  // namespace
}  // namespace wendric
