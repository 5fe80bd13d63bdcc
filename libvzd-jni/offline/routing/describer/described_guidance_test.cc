// Cues and guidance events of paths described over a stored chain of roads.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/described_piece.h"
#include "offline/routing/describer/testing/road_chain.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

namespace cd = carmo_tarvex::directions;

// Flattens each event into one string so that a failed comparison prints readably: the kind,
// value_4/value_3, then the optional parts in a fixed order. Kind 1 with value_4 100, value_3 10
// and value_8 3 becomes "1 100/10 #3".
std::vector<std::string> EventsOf(const cd::Step& step) {
  std::vector<std::string> out;
  for (const cd::GuidanceEventProto& e : step.guidance_events()) {
    std::string s = std::to_string(static_cast<int>(e.kind())) + " " + std::to_string(e.value_4()) +
                    "/" + std::to_string(e.value_3());
    if (e.has_value_2()) s += "@" + std::to_string(e.value_2());
    if (e.has_value_8()) s += " #" + std::to_string(e.value_8());
    if (e.flag_5()) s += "+";
    // Tests presence, not content: a text set to the empty string still prints as a pair of quotes
    // and so differs from an absent one, which the first step's second event relies on.
    if (e.has_text()) s += " \"" + e.text() + "\"";
    out.push_back(s);
  }
  return out;
}

std::vector<std::string> CuesOf(const cd::Step& step) {
  std::vector<std::string> out;
  for (const cd::DirectionsStepCueProto& c : step.step_cues()) {
    out.push_back(std::to_string(static_cast<int>(c.kind())) + " " + c.text_2());
  }
  return out;
}

TEST(DescribedGuidanceTest, StepsCarryTheirCuesAndGuidanceEvents) {
  wendric::RoadChain chain(12);
  // Roads 0 and 1 become Oak Avenue and roads 2 to 11 Elm Road, so the name changes once along the
  // path.
  for (int i = 0; i < 12; ++i) chain.Name(i, i < 2 ? "Oak Avenue" : "Elm Road");
  chain.AddManeuver({1, {0, 0}, 3, 2});
  ASSERT_TRUE(chain.Commit());
  const auto d = DescribePath(chain.graph(), chain.Path(0, 12));
  // An assertion rather than an expectation, because the checks below index steps 0 to 2 and must
  // not run with fewer.
  ASSERT_EQ(3, d->group().steps_size());
  // The depart step's continue is silenced before the turn 445 m on, whose
  // prepare moves there; a turn without a side has no maneuver code.
  EXPECT_EQ((std::vector<std::string>{"1 100/10 #3", "2 99/0@100 \"\""}),
            EventsOf(d->group().steps(0)));
  EXPECT_EQ((std::vector<std::string>{"0 444/30", "1 100/10",
                                      "2 99/0@100 \"Continue on Elm Road for 2 kilometers\""}),
            EventsOf(d->group().steps(1)));
  EXPECT_EQ((std::vector<std::string>{"0 200/30 \"You will arrive at your destination\"",
                                      "1 60/0 \"You have arrived\""}),
            EventsOf(d->group().steps(2)));
  EXPECT_EQ(std::vector<std::string>{"0 Oak Avenue"}, CuesOf(d->group().steps(0)));
  EXPECT_EQ(std::vector<std::string>{"0 Elm Road"}, CuesOf(d->group().steps(1)));
  EXPECT_TRUE(CuesOf(d->group().steps(2)).empty());
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
