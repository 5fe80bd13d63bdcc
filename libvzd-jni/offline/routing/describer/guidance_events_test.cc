/*
 * Runs the driving guidance generator over small made-up routes and compares the resulting event
 * list with compact strings. Helpers describe steps as specs, the fixture builds real steps from
 * them, generates the events and renders them through Describe, so one expected line covers type,
 * step, trigger window, offset, combining and text. Positions in the list matter: several tests
 * index into it, and an event that is added or dropped shifts those after it. The last test leaves
 * the generator out and checks maneuver codes on single events.
 */
#include "offline/routing/describer/guidance_events.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/guidance_step.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace wendric {
namespace {

// "E1 100/10" is the execute event of step 1 with distance 100 and time 10;
// then an offset ("@-2400"), "+" when combined, and the text: ' "text"',
// " silent" for an empty one that is written, nothing when there is none.
std::string Describe(const GuidanceEvent& e) {
  // A type other than prepare or execute prints as C, so an unexpected value would look like a
  // continue event.
  std::string out = e.type == kPrepare ? "P" : e.type == kExecute ? "E" : "C";
  out += std::to_string(e.step_index) + " " + std::to_string(e.trigger_distance_meters) + "/" +
         std::to_string(e.trigger_time_seconds);
  // Offset zero is left out, so a plain "P1 200/30" also asserts that the event sits at the
  // maneuver itself.
  if (e.offset_meters != 0) out += "@" + std::to_string(e.offset_meters);
  if (e.is_combined) out += "+";
  // The has_text flag and an empty string are told apart on purpose: silence that is written and
  // text that is absent are different results for the tests.
  if (e.has_text) out += e.text.empty() ? " silent" : " \"" + e.text + "\"";
  return out;
}

GuidanceStepSpec Step(uint32_t maneuver, double meters, double seconds, std::string text = "",
                      std::string short_text = "") {
  GuidanceStepSpec s;
  s.maneuver = maneuver;
  s.meters = meters;
  s.seconds = seconds;
  s.text = std::move(text);
  s.short_text = std::move(short_text);
  return s;
}

// With the default 100 seconds the speed is the length divided by 100: 1000 meters means 10 m/s.
// The Japan test relies on this when it passes its own lengths.
GuidanceStepSpec Depart(double meters, double seconds = 100) {
  return Step(kManeuverDepart, meters, seconds, "Head north");
}
GuidanceStepSpec Destination() { return Step(kManeuverDestination, 0, 0); }
GuidanceStepSpec Left(double meters, double seconds = 100) {
  return Step(kManeuverTurn, meters, seconds, "Turn left onto Oak Ave", "Turn left");
}
// Differs from Left in setting side 2, the value that selects the right-hand codes in
// ManeuverCodes.
GuidanceStepSpec Right(double meters, double seconds = 100) {
  GuidanceStepSpec s = Step(kManeuverTurn, meters, seconds, "Turn right onto Elm Rd", "Turn right");
  s.side = 2;
  return s;
}

class GuidanceEventsTest : public ::testing::Test {
 protected:
  // Rebuilds steps_ on each call and returns strings, so results of earlier calls stay valid after
  // the steps behind them are gone. The default region keeps the Japan rule out of the other
  // tests.
  std::vector<std::string> Generate(const std::vector<GuidanceStepSpec>& specs,
                                    const std::set<std::string>& regions = {"DE"}) {
    steps_.clear();
    for (const GuidanceStepSpec& s : specs) steps_.push_back(MakeGuidanceStep(&english_, s));
    // The driving generator supplies 100 meters itself and gets 10 seconds here, which is where
    // the usual "100/10" of the execute events comes from.
    DrivingGuidanceEventGenerator generator(&steps_, &voice_, &english_, 10);
    std::vector<std::string> out;
    for (const GuidanceEvent& e : generator.Generate(regions)) {
      // Events are merged and dropped after they are made, so this checks that index and step
      // pointer still name the same step in whatever survives.
      EXPECT_EQ(steps_[e.step_index].get(), e.step) << Describe(e);
      out.push_back(Describe(e));
    }
    return out;
  }

  FakeLocalization english_;
  StepTextContext voice_{kFullText, nullptr, kVoiceMode, false};
  // Declared after english_, whose address the steps are built with, so the steps are destroyed
  // before the localization.
  StepList steps_;
};

using Events = std::vector<std::string>;

// A lone step is first and last at once: it has no prepare event, no continue event, and an
// execute distance of 60 instead of 100 meters.
TEST_F(GuidanceEventsTest, EmptyAndOneStepRoutes) {
  EXPECT_EQ(Events(), Generate({}));
  EXPECT_EQ(Events({"E0 60/10"}), Generate({Depart(1000)}));
}

// The basic pattern: the first step has no prepare event and the last no continue event. A
// continue event sits 100 meters past its maneuver and speaks the rounded step length, so 4200
// meters become 4 kilometers.
TEST_F(GuidanceEventsTest, EventsOfEveryStep) {
  EXPECT_EQ(Events({"E0 100/10", "C0 99/0@100 \"Continue for one kilometer\"",
                    "P1 200/30 \"Turn left\"", "E1 100/10",
                    "C1 99/0@100 \"Continue for 4 kilometers\"",
                    "P2 200/30 \"You will arrive at your destination\"",
                    "E2 60/0 \"You have arrived\""}),
            Generate({Depart(1000), Left(4200), Destination()}));
}

// The left turn lasts 150 meters and 15 seconds, so its execute event takes in the next turn: full
// text of the first, short text of the second. Step 2 loses its prepare event but keeps an execute
// event without text, and the continue event between them is silent.
TEST_F(GuidanceEventsTest, ShortStepCombinesTheNextTurn) {
  EXPECT_EQ(Events({"E0 100/10", "C0 99/0@100 \"Continue for one kilometer\"",
                    "P1 200/30 \"Turn left\"",
                    "E1 100/10+ \"Turn left onto Oak Ave, then Turn right\"", "C1 99/0@100 silent",
                    "E2 100/10", "C2 99/0@100 \"Continue for one kilometer\"",
                    "P3 200/30 \"You will arrive at your destination\"",
                    "E3 60/0 \"You have arrived\""}),
            Generate({Depart(1000), Left(150, 15), Right(1000), Destination()}));
}

TEST_F(GuidanceEventsTest, CombinedTextUsesTheCatalog) {
  // The catalog entry joins the two instructions through positional placeholders, so a translation
  // controls both the linking word and the order.
  FakeLocalization german("de", {{4245, "%1$s, dann %2$s"}});
  steps_.clear();
  for (const GuidanceStepSpec& s : {Depart(1000), Left(150, 15), Right(1000)}) {
    steps_.push_back(MakeGuidanceStep(&german, s));
  }
  DrivingGuidanceEventGenerator generator(&steps_, &voice_, &german, 10);
  const std::vector<GuidanceEvent> events = generator.Generate({});
  // Six events: execute and continue for step 0, prepare, execute and continue for step 1, and the
  // execute event of the last step. Index 3 is therefore the combined one.
  ASSERT_EQ(6u, events.size());
  EXPECT_EQ("Turn left onto Oak Ave, dann Turn right", events[3].text);
}

TEST_F(GuidanceEventsTest, ForkOrMergeAfterShortStepIsNotCombined) {
  for (uint32_t next : {kManeuverFork, kManeuverMerge}) {
    const Events events =
        Generate({Depart(1000), Left(150, 15), Step(next, 1000, 100, "Keep", "Keep"), Destination()});
    // A fork keeps its own execute event, now with text, while a merge loses its own, hence nine
    // events against eight and a different entry at index 5. In both cases the prepare event of
    // step 2 is gone.
    ASSERT_EQ(next == kManeuverFork ? 9u : 8u, events.size()) << next;
    EXPECT_EQ("E1 100/10", events[3]);
    EXPECT_EQ("C1 99/0@100 silent", events[4]);
    EXPECT_EQ(next == kManeuverFork ? "E2 100/10 \"Keep\"" : "C2 99/0@100 \"Continue for one kilometer\"",
              events[5]);
  }
  // After a short ramp the merge is announced with it.
  const Events ramp = Generate({Depart(1000), Step(kManeuverOnRamp, 150, 15, "Take the ramp", "Ramp"),
                                Step(kManeuverMerge, 1000, 100, "Merge onto A1"), Destination()});
  // The ramp contributes its short text, unlike the turn in ShortStepCombinesTheNextTurn. The
  // merge has no short text in its spec, so its full text appears.
  EXPECT_EQ("E1 100/10+ \"Ramp, then Merge onto A1\"", ramp[3]);
  EXPECT_EQ("C1 99/0@100 silent", ramp[4]);
  EXPECT_EQ("C2 99/0@100 \"Continue for one kilometer\"", ramp[5]) << "the merge's own: dropped";
}

TEST_F(GuidanceEventsTest, ContinueBeforeCloseManeuverIsSilenced) {
  // The limit is 800 meters. At 799 the continue event is silent and the next prepare event widens
  // to 798, one meter less than the step; at 800 both are back to normal.
  const Events close = Generate({Depart(1000), Left(799), Right(1000), Destination()});
  EXPECT_EQ("C1 99/0@100 silent", close[4]);
  EXPECT_EQ("P2 798/30 \"Turn right\"", close[5]);
  const Events far = Generate({Depart(1000), Left(800), Right(1000), Destination()});
  EXPECT_EQ("C1 99/0@100 \"Continue for 800 meters\"", far[4]);
  EXPECT_EQ("P2 200/30 \"Turn right\"", far[5]);
}

TEST_F(GuidanceEventsTest, EarlyAnnouncementOfExitAfterLongStretch) {
  const GuidanceStepSpec exit = Step(kManeuverOffRamp, 1000, 100, "Take exit 12", "Exit 12");
  // A step of more than 2600 meters before an exit yields a second prepare event 2400 meters ahead
  // of the usual one. Half a meter over the limit is enough, so the length is not cut to whole
  // meters before the comparison.
  EXPECT_EQ(Events({"E0 100/10", "C0 99/0@100 \"Continue for 3 kilometers\"", "P1 200/30@-2400",
                    "P1 200/30", "E1 100/10 \"Exit 12\"",
                    "C1 99/0@100 \"Continue for one kilometer\"",
                    "P2 200/30 \"You will arrive at your destination\"",
                    "E2 60/0 \"You have arrived\""}),
            Generate({Depart(2600.5, 200), exit, Destination()}));
  // Exactly 2600 meters is not yet long: the early event is missing and seven events remain
  // instead of eight.
  const Events at_limit = Generate({Depart(2600, 200), exit, Destination()});
  EXPECT_EQ("P1 200/30", at_limit[2]);
  EXPECT_EQ(7u, at_limit.size());
}

TEST_F(GuidanceEventsTest, NameChangeAndMergeExecutesAreDroppedUnlessCombined) {
  // Steps 1 and 2 keep their prepare and continue events and lose just the execute event between
  // them.
  const Events events = Generate({Depart(1000), Step(kManeuverNameChange, 1000, 100, "Continue"),
                                  Step(kManeuverMerge, 1000, 100, "Merge"), Destination()});
  EXPECT_EQ(Events({"E0 100/10", "C0 99/0@100 \"Continue for one kilometer\"", "P1 200/30 \"Continue\"",
                    "C1 99/0@100 \"Continue for one kilometer\"", "P2 200/30 \"Merge\"",
                    "C2 99/0@100 \"Continue for one kilometer\"",
                    "P3 200/30 \"You will arrive at your destination\"",
                    "E3 60/0 \"You have arrived\""}),
            events);
  const Events combined = Generate(
      {Depart(1000), Step(kManeuverNameChange, 150, 15, "Continue onto Oak Ave"), Right(1000)});
  // With a turn 150 meters later the name change keeps its execute event, because that event
  // carries the combined announcement.
  EXPECT_EQ("E1 100/10+ \"Continue onto Oak Ave, then Turn right\"", combined[3]);
}

TEST_F(GuidanceEventsTest, SlowTurnsInJapan) {
  struct Row {
    double meters_before;
    std::set<std::string> regions;
    const char* execute;
  };
  // The speed is that of the step before the turn. The limit lies from 6 m/s, which still gets the
  // small window, to below 6.5 m/s, which does not. The same 5 m/s in another region changes
  // nothing.
  const Row rows[] = {
      {500, {"JP"}, "E1 30/6"},   // 5 m/s
      {700, {"JP"}, "E1 100/10"},  // 7 m/s
      {600, {"JP"}, "E1 30/6"},   // 6 m/s
      {500, {"DE"}, "E1 100/10"},
      {650, {"JP"}, "E1 100/10"},  // 6.5 m/s
  };
  for (const Row& r : rows) {
    const Events events = Generate({Depart(r.meters_before, 100), Left(1000), Destination()}, r.regions);
    // Steps under 800 meters silence the continue event but do not remove it, so the turn's
    // execute event stays at index 3 in all rows.
    ASSERT_EQ(7u, events.size());
    EXPECT_EQ(r.execute, events[3]) << r.meters_before;
  }
  // Keep turns are forks and left alone.
  GuidanceStepSpec keep = Left(1000);
  // Turn type 4 makes this a fork for the guidance rules, so the window stays 100/10 despite 5
  // m/s, and the execute event has a text.
  keep.turn_type = 4;
  EXPECT_EQ("E1 100/10 \"Turn left\"", Generate({Depart(500), keep, Destination()}, {"JP"})[3]);
}

TEST_F(GuidanceEventsTest, Roundabouts) {
  GuidanceStepSpec enter_and_exit = Step(kManeuverRoundaboutEnterAndExit, 120, 12, "Take the 3rd exit",
                                         "3rd exit");
  enter_and_exit.exit_number = 3;
  const GuidanceStepSpec exit = Step(kManeuverRoundaboutExit, 1000, 100, "Exit the roundabout", "Exit");
  // The entering step has no execute event, and the exit has no prepare event. The exit's window
  // of 40/4 equals the roundabout's 120 meters and 12 seconds divided by exit number 3.
  EXPECT_EQ(Events({"E0 100/10", "C0 99/0@100 \"Continue for one kilometer\"", "P1 200/30",
                    "C1 99/0@100 silent", "E2 40/4 \"Exit\"",
                    "C2 99/0@100 \"Continue for one kilometer\"",
                    "P3 200/30 \"You will arrive at your destination\"",
                    "E3 60/0 \"You have arrived\""}),
            Generate({Depart(1000), enter_and_exit, exit, Destination()}));
  // A long roundabout keeps the execute window; exit number 0 remembers none.
  enter_and_exit.meters = 900;
  enter_and_exit.seconds = 90;
  // Here 900 / 3 and 90 / 3 would give 300/30, more than the usual window, which therefore stays
  // at 100/10. Index 4 also shows that even 900 meters bring no prepare event for the exit.
  EXPECT_EQ("E2 100/10 \"Exit\"", Generate({Depart(1000), enter_and_exit, exit, Destination()})[4]);
  enter_and_exit.meters = 120;
  enter_and_exit.exit_number = 0;
  EXPECT_EQ("E2 100/10 \"Exit\"", Generate({Depart(1000), enter_and_exit, exit, Destination()})[4]);
  // The last step always has its execute event.
  EXPECT_EQ("E1 60/10", Generate({Depart(1000), enter_and_exit}).back());
}

TEST_F(GuidanceEventsTest, ManeuverCodes) {
  struct Row {
    uint32_t maneuver;
    int turn_type;
    int side;
    int exit;
    uint32_t heading;
    int32_t code;
  };
  // Side is 1 for left, 2 for right and 3 for neither. Turn types 0 and 2 share a code, and type 4
  // gives the same codes as a fork. Departures return their heading from 1 to 8, and roundabouts
  // run from 27 for exit 1 to 31 for exit 5. Combinations without a code give -1.
  const Row rows[] = {
      {kManeuverDepart, 0, 3, 0, 1, 1},      {kManeuverDepart, 0, 3, 0, 8, 8},
      {kManeuverDepart, 0, 3, 0, 0, -1},     {kManeuverNameChange, 0, 3, 0, 0, 42},
      {kManeuverTurn, 0, 1, 0, 0, 11},       {kManeuverTurn, 2, 1, 0, 0, 11},
      {kManeuverTurn, 1, 1, 0, 0, 9},        {kManeuverTurn, 3, 1, 0, 0, 13},
      {kManeuverTurn, 4, 1, 0, 0, 23},       {kManeuverTurn, 5, 1, 0, 0, -1},
      {kManeuverTurn, 0, 2, 0, 0, 12},       {kManeuverTurn, 2, 2, 0, 0, 12},
      {kManeuverTurn, 1, 2, 0, 0, 10},       {kManeuverTurn, 3, 2, 0, 0, 14},
      {kManeuverTurn, 4, 2, 0, 0, 24},       {kManeuverTurn, 6, 2, 0, 0, -1},
      {kManeuverTurn, 4, 3, 0, 0, 34},       {kManeuverTurn, 2, 3, 0, 0, -1},
      {kManeuverUTurn, 0, 1, 0, 0, 37},      {kManeuverOnRamp, 0, 1, 0, 0, 17},
      {kManeuverOnRamp, 0, 2, 0, 0, 18},     {kManeuverOnRamp, 0, 3, 0, 0, 19},
      {kManeuverOffRamp, 0, 1, 0, 0, 20},    {kManeuverOffRamp, 0, 2, 0, 0, 21},
      {kManeuverOffRamp, 0, 3, 0, 0, 22},    {kManeuverFork, 0, 1, 0, 0, 23},
      {kManeuverFork, 0, 2, 0, 0, 24},       {kManeuverFork, 0, 3, 0, 0, 34},
      {kManeuverMerge, 0, 1, 0, 0, 41},      {kManeuverRoundaboutEnter, 0, 3, 0, 0, 26},
      {kManeuverRoundaboutExit, 0, 3, 2, 0, 33}, {kManeuverRoundaboutEnterAndExit, 0, 3, 1, 0, 27},
      {kManeuverRoundaboutEnterAndExit, 0, 3, 5, 0, 31},
      {kManeuverRoundaboutEnterAndExit, 0, 3, 6, 0, -1},
      {kManeuverRoundaboutEnterAndExit, 0, 3, 0, 0, -1}, {kManeuverStraight, 0, 3, 0, 0, 34},
      {kManeuverFerry, 0, 3, 0, 0, 35},      {kManeuverFerryTrain, 0, 3, 0, 0, 36},
      {kManeuverDestination, 0, 3, 0, 0, -1}, {kManeuverLaneChange, 0, 1, 0, 0, -1},
  };
  for (const Row& r : rows) {
    GuidanceStepSpec spec = Step(r.maneuver, 100, 10, "x");
    spec.turn_type = r.turn_type;
    spec.side = r.side;
    spec.exit_number = r.exit;
    spec.heading = r.heading;
    const std::unique_ptr<DescriberStep> step = std::make_unique<GuidanceStep>(&english_, spec);
    GuidanceEvent e;
    e.step = step.get();
    EXPECT_EQ(r.code, ManeuverCode(e))
        << r.maneuver << " turn " << r.turn_type << " side " << r.side << " exit " << r.exit;
  }
  // An event without a step counts as a destination, and a destination has no code, so both checks
  // agree with the destination row above.
  EXPECT_EQ(-1, ManeuverCode(GuidanceEvent()));
  EXPECT_EQ(kManeuverDestination, EffectiveManeuver(nullptr));
}

}  // namespace
}  // namespace wendric
