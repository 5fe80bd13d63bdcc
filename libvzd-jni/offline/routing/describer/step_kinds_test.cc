// What every step kind reports besides its texts: maneuver, turn severity
// and side, exit angle, components, signpost notes and turn tags.
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/describer_constants.h"
#include "offline/routing/describer/junction_steps.h"
#include "offline/routing/describer/road_steps.h"
#include "offline/routing/describer/roundabout_steps.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/step_text_check.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace wendric {
namespace {

class StepKindsTest : public ::testing::Test {
 protected:
  FakeLocalization english_;
  TestNames names_;
  SegmentNameSet a_ = NameSetOf({names_.Make("A St", 1)}, 1);
  SegmentNameSet b_ = NameSetOf({names_.Make("B St", 1)}, 2);
  SegmentNameSet c_ = NameSetOf({names_.Make("C St", 1)}, 3);
  SegmentNameSet d_ = NameSetOf({names_.Make("D St", 1)}, 4);
  RoadNameSet signpost_ = SignpostOf({names_.Make("E St", 1)});
  StepNameSet signs_ = SignRecordOf({names_.Make("F", 1)});
};

// The kind codes of the components a step collects, and whether each holds
// names (n), an intersection (i) or signs (s).
std::string Components(const DescriberStep& step) {
  std::vector<StepComponent> components;
  step.CollectComponents(&components);
  std::string out;
  for (const StepComponent& c : components) {
    if (!out.empty()) out += " ";
    out += std::to_string(c.kind) + (c.names != nullptr          ? "n"
                                     : c.intersection != nullptr ? "i"
                                     : c.signs != nullptr        ? "s"
                                                                 : "?");
  }
  return out;
}

TEST_F(StepKindsTest, EveryKind) {
  const ManeuverAttributes left_slight = MakeAttributes(ManeuverAttributes::TURN, 1, 1);
  const ManeuverAttributes uturn = MakeAttributes(ManeuverAttributes::UTURN, 2, 3);
  const ManeuverAttributes fork = MakeAttributes(ManeuverAttributes::FORK, 1, 2);
  const ManeuverAttributes ramp = MakeAttributes(ManeuverAttributes::ON_RAMP, 3, 2);
  struct Row {
    std::unique_ptr<DescriberStep> step;
    uint32_t maneuver;
    uint32_t severity;
    uint32_t side;
    bool signpost_note;
    const char* components;
  };
  Localization* l = &english_;
  Row rows[] = {
      {std::make_unique<DepartStep>(l, 0.0, a_, b_, signs_), 1, 0, 3, true, "2s 17n 18n"},
      {std::make_unique<NameChangeStep>(l, a_, b_, left_slight, signpost_, signs_), 2, 1, 1, true,
       "2s 20n 17n 7i"},
      {std::make_unique<StraightStep>(l, a_, b_, signpost_, signs_), 12, 0, 3, true, "2s 17n 7i"},
      {std::make_unique<TurnStep>(l, left_slight, a_, b_, c_, d_, signpost_, signs_), 3, 1, 1, true,
       "2s 17n 18n 21n 7i"},
      {std::make_unique<UTurnStep>(l, uturn, a_, b_, signpost_, signs_, true), 4, 5, 1, true,
       "2s 21n 17n 7i"},
      {std::make_unique<UTurnStep>(l, uturn, a_, b_, signpost_, signs_, false), 4, 5, 2, true,
       "2s 21n 17n 7i"},
      {std::make_unique<OnRampStep>(l, a_, b_, ramp, false, signs_), 5, 3, 2, false,
       "2s 153n 152n 7i"},
      {std::make_unique<OffRampStep>(l, a_, b_, ramp, false, signs_), 6, 3, 2, false,
       "2s 153n 152n"},
      {std::make_unique<InterchangeStep>(l, a_, ramp, signs_), 6, 3, 2, false, "2s"},
      {std::make_unique<KeepOrForkStep>(l, fork, a_, b_, c_, signs_, true, false), 7, 8, 2, false,
       "2s 17n 18n"},
      {std::make_unique<KeepOrForkStep>(l, fork, a_, b_, c_, signs_, true, true), 7, 8, 2, false,
       "2s 17n 152n"},
      {std::make_unique<KeepOrForkStep>(l, fork, a_, b_, c_, signs_, false, true), 3, 8, 2, false,
       "2s 17n 18n"},
      {std::make_unique<MergeStep>(l, a_, signs_), 8, 0, 3, true, "2s 17n"},
      {std::make_unique<RoundaboutEnterStep>(l, "US", a_, b_, signs_), 9, 0, 3, false, "2s 17n"},
      {std::make_unique<RoundaboutExitStep>(l, "US", a_, signs_, left_slight, false), 10, 1, 1,
       false, "2s 17n"},
      {std::make_unique<RoundaboutEnterAndExitStep>(l, "US", a_, b_, left_slight, false, signs_,
                                                    false),
       11, 1, 1, false, "2s 17n"},
      {std::make_unique<FerryStep>(l, a_, signs_, true, ""), 13, 0, 3, true, "2s 17n"},
      {std::make_unique<FerryStep>(l, a_, signs_, false, ""), 14, 0, 3, true, "2s 17n"},
      {std::make_unique<DestinationStep>(l, signs_), 30, 0, 3, true, "2s"},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.maneuver);
    EXPECT_EQ(r.maneuver, r.step->GetManeuver());
    EXPECT_EQ(r.severity, r.step->TurnSeverity());
    EXPECT_EQ(r.side, r.step->TurnSide());
    EXPECT_EQ(r.signpost_note, r.step->AllowsSignpostNote());
    EXPECT_EQ(r.components, Components(*r.step));
    EXPECT_FALSE(r.step->HasExitAngle());
    EXPECT_FALSE(r.step->UsesExitForm());
  }
  // a ramp in the step sequence reports its names as the step's own
  OnRampStep in_sequence(l, a_, b_, ramp, false, signs_);
  in_sequence.set_in_sequence(true);
  EXPECT_EQ("2s 17n 152n 7i", Components(in_sequence));
  // extra components come first
  MergeStep merge(l, a_, signs_);
  merge.AddExtraComponent(&d_, 99);
  EXPECT_EQ("99n 2s 17n", Components(merge));
}

TEST_F(StepKindsTest, ExitAngle) {
  struct Row {
    int turn_type;
    int side;
    bool driving_side;
    int32_t angle;
  };
  const Row rows[] = {
      {0, 2, false, 180}, {6, 1, true, 180},  {1, 2, true, 135},  {1, 1, true, 225},
      {1, 2, false, 225}, {1, 1, false, 135}, {2, 2, true, 90},   {2, 1, true, 270},
      {3, 2, true, 45},   {3, 1, true, 315},  {3, 3, false, 45},  {5, 2, true, 360},
      {5, 1, false, 360}, {4, 2, true, 361},  {4, 1, false, 361}, {7, 2, true, 361},
  };
  for (const Row& r : rows) {
    const ManeuverAttributes a =
        MakeAttributes(ManeuverAttributes::ROUNDABOUT_ENTER_AND_EXIT, r.turn_type, r.side);
    EXPECT_EQ(r.angle, ComputeExitAngle(a, r.driving_side))
        << r.turn_type << " " << r.side << " " << r.driving_side;
    RoundaboutEnterAndExitStep step(&english_, "GB", a_, b_, a, false, signs_, r.driving_side);
    EXPECT_EQ(r.angle, step.GetExitAngle());
  }
  MergeStep merge(&english_, a_, signs_);
  EXPECT_EQ(-1, merge.GetExitAngle());
}

TEST_F(StepKindsTest, RoundaboutOption) {
  // The request option gives enter-and-exit steps a side against the
  // driving side, an exit angle and an empty turn element; roundabout exits
  // get the turn element.
  struct Row {
    int turn_type;
    bool option;
    bool driving_side;
    uint32_t severity;
    uint32_t side;
    const char* tag;
  };
  const Row rows[] = {
      {2, true, false, 0, 1, "<turn side='LEFT'/>"},
      {2, true, true, 0, 2, "<turn side='RIGHT'/>"},
      {2, false, true, 2, 1, ""},
      {0, false, true, 6, 1, ""},
      {6, false, true, 6, 1, ""},
  };
  for (const Row& r : rows) {
    const ManeuverAttributes a =
        MakeAttributes(ManeuverAttributes::ROUNDABOUT_ENTER_AND_EXIT, r.turn_type, 1);
    RoundaboutEnterAndExitStep step(&english_, "GB", a_, b_, a, false, signs_, r.driving_side);
    step.set_option_flag(r.option);
    EXPECT_EQ(r.severity, step.TurnSeverity()) << r.turn_type << r.option;
    EXPECT_EQ(r.side, step.TurnSide()) << r.turn_type << r.option;
    EXPECT_EQ(r.option, step.HasExitAngle());
    std::string tag;
    step.AppendTurnTag(&tag);
    EXPECT_EQ(r.tag, tag);
  }
  struct ExitRow {
    int turn_type;
    int side;
    bool option;
    const char* markup;
  };
  const ExitRow exits[] = {
      {1, 2, true,
       "<step maneuver='ROUNDABOUT_EXIT' meters='0'><turn side='RIGHT' type='SLIGHT'/>Exit the "
       "roundabout</step>"},
      {2, 1, true,
       "<step maneuver='ROUNDABOUT_EXIT' meters='0'><turn side='LEFT'/>Exit the roundabout</step>"},
      {1, 2, false, "<step maneuver='ROUNDABOUT_EXIT' meters='0'>Exit the roundabout</step>"},
  };
  for (const ExitRow& r : exits) {
    RoundaboutExitStep step(
        &english_, "GB", SegmentNameSet(), StepNameSet(),
        MakeAttributes(ManeuverAttributes::ROUNDABOUT_EXIT, r.turn_type, r.side), false);
    step.set_option_flag(r.option);
    std::string out;
    step.FormatStepMarkup(StepTextContext(), false, &out);
    EXPECT_EQ(r.markup, out);
  }
}

TEST_F(StepKindsTest, TurnTags) {
  // far-side ramps carry their side in an empty turn element
  struct Row {
    int side;
    bool far_side;
    const char* tag;
  };
  const Row rows[] = {{1, true, "<turn side='LEFT'/>"},
                      {2, true, "<turn side='RIGHT'/>"},
                      {3, true, ""},
                      {2, false, ""}};
  for (const Row& r : rows) {
    OffRampStep step(&english_, a_, b_, MakeAttributes(ManeuverAttributes::OFF_RAMP, 2, r.side),
                     r.far_side, signs_);
    std::string tag;
    step.AppendTurnTag(&tag);
    EXPECT_EQ(r.tag, tag);
  }
  // the decoration goes after the first "<turn" only, and nowhere without one
  struct Decoration {
    int turn_type;
    const char* in;
    const char* out;
  };
  const Decoration decorations[] = {
      {1, "a<turn/>b<turn/>", "a<turn type='SLIGHT'/>b<turn/>"},
      {4, "<turn side='LEFT'>l</turn>", "<turn type='SLIGHT' side='LEFT'>l</turn>"},
      {3, "<turn>", "<turn type='SHARP'>"},
      {2, "<turn>", "<turn>"},
      {0, "<turn>", "<turn>"},
      {1, "no turn <tur", "no turn <tur"},
  };
  for (const Decoration& d : decorations) {
    OnRampStep step(&english_, a_, b_, MakeAttributes(ManeuverAttributes::ON_RAMP, d.turn_type, 1),
                    false, signs_);
    std::string markup = d.in;
    step.DecorateTurnTag(&markup);
    EXPECT_EQ(d.out, markup) << d.turn_type << " " << d.in;
  }
  for (bool driving_side : {true, false}) {
    UTurnStep step(&english_, MakeAttributes(ManeuverAttributes::UTURN, 0, 3), a_, b_, signpost_,
                   signs_, driving_side);
    std::string markup = "x<turn type='UTURN'>";
    step.DecorateTurnTag(&markup);
    EXPECT_EQ(
        driving_side ? "x<turn side='LEFT' type='UTURN'>" : "x<turn side='RIGHT' type='UTURN'>",
        markup);
    markup = "no turn";
    step.DecorateTurnTag(&markup);
    EXPECT_EQ("no turn", markup);
  }
}

TEST_F(StepKindsTest, SignpostNote) {
  // a kind that allows it shows the sign record as a signpost; ramps do not
  TurnStep turn(&english_, MakeAttributes(ManeuverAttributes::TURN, 2, 2), a_, b_, c_, d_,
                RoadNameSet(), signs_);
  std::string out;
  turn.FormatStepMarkup(StepTextContext(), false, &out);
  EXPECT_NE(std::string::npos, out.find("<signpost>")) << out;
  OffRampStep ramp(&english_, a_, b_, MakeAttributes(ManeuverAttributes::OFF_RAMP, 2, 2), false,
                   signs_);
  ramp.FormatStepMarkup(StepTextContext(), false, &out);
  EXPECT_EQ(std::string::npos, out.find("<signpost>")) << out;
}

}  // namespace
}  // namespace wendric
