// Step notes and route notices of paths over a stored road chain.
#include "offline/routing/describer/route_notes.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/described_piece.h"
#include "offline/routing/describer/testing/road_chain.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using wendric::RoadChain;
using wendric::RoutileNote;

// Lengths in 1e-5 degrees of longitude along the equator.
constexpr int k30m = 27;
// One unit is about 1.11 m at the equator, so 135 units make about 150 m and 270 about 300 m.
constexpr int k150m = 135;
constexpr int k200m = 180;
constexpr int k250m = 225;
constexpr int k300m = 270;

// Type numbers of stored notes, which differ from the attribute numbers read on the path: stored
// type 16 is what the code under test reads as kRestrictedAttribute, 9.
constexpr int kStoredFerry = 6;
constexpr int kStoredRestricted = 16;

RoutileNote Stored(int type) {
  RoutileNote n;
  n.set_type(static_cast<wendric::RoutileNote_Type>(type));
  return n;
}

// A chain of the given segment lengths, set up by `setup`, described whole.
std::unique_ptr<DescribedPiece> Describe(const std::vector<int>& lengths,
                                         const std::function<void(RoadChain*)>& setup,
                                         const WaypointList& waypoints = {}) {
  // The setup runs after the lengths are set and before Commit, so it can still change any
  // segment. A failed Commit gives null, which the tests assert against before using the result.
  // The chain itself is gone once this returns.
  RoadChain chain(static_cast<int>(lengths.size()));
  for (size_t i = 0; i < lengths.size(); ++i) chain.SetLength(static_cast<int>(i), lengths[i]);
  setup(&chain);
  if (!chain.Commit()) return nullptr;
  return DescribePath(chain.graph(), chain.Path(0, static_cast<int>(lengths.size())), {},
                      waypoints);
}

constexpr char kTolls[] = "This route has tolls.";

// Covers the distance rules for a boundary. At 150 m the note gives no distance, at 300 m it does.
// In the third case the boundary has 200 m before it and 30 m after it in the first step, so the
// first step stays silent and the second announces it by looking back.
TEST(RouteNotesTest, TollZoneBoundaries) {
  struct Case {
    const char* name;
    std::vector<int> lengths;
    std::vector<int> zones;
    int maneuver_at;  // -1: none
    std::string first_step;
    std::string second_step;
    std::string notice;  // only entering a zone raises one
  } cases[] = {
      {"150 m in", {k150m, k300m}, {1}, -1, "Entering toll zone", "", kTolls},
      {"300 m in", {k300m, k300m}, {1}, -1, "Entering toll zone in 300\u00a0m", "", kTolls},
      {"30 m before the end",
       {k200m, k30m, k200m, k200m},
       {1, 2, 3},
       1,
       "",
       "Entering toll zone",
       kTolls},
      {"leaving", {k300m, k300m}, {0}, -1, "Leaving toll zone in 300\u00a0m", "", ""},
  };
  for (const Case& c : cases) {
    auto d = Describe(c.lengths, [&](RoadChain* chain) {
      // Toll(1) marks a toll zone, while Toll(0), used in the ferry test, marks a toll road.
      for (int z : c.zones) chain->Note(z, RoadChain::Toll(1));
      if (c.maneuver_at >= 0) chain->AddManeuver({c.maneuver_at, {0, 0}, 3, 1});
    });
    ASSERT_NE(nullptr, d) << c.name;
    EXPECT_EQ(c.first_step, d->Notes(0)) << c.name;
    if (c.maneuver_at >= 0) {
      // The maneuver splits the path into two steps, and a final step follows them.
      ASSERT_EQ(3, d->group().steps_size()) << c.name;
      EXPECT_EQ(c.second_step, d->Notes(1)) << c.name;
    }
    EXPECT_EQ(c.notice, d->RouteNotices()) << c.name;
  }
}

// The step starts on "Main" and "Route 9"; when the route number ends, the
// road the step follows is named.
TEST(RouteNotesTest, ARoadThatLosesANameIsFollowed) {
  for (bool loses : {true, false}) {
    auto d = Describe({k300m, k300m, k300m}, [&](RoadChain* chain) {
      for (int i = 0; i < 3; ++i) chain->Name(i, "Main");
      // Either the first segment alone carries "Route 9" or all three do. In the second case the
      // names never change, so no follow note is expected.
      for (int i = 0; i < (loses ? 1 : 3); ++i) chain->Name(i, "Route 9");
    });
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(loses ? "Continue to follow Main" : "", d->Notes(0));
  }
}

// Both segments have a toll, so the step reads "Toll road", but the step's ferry keeps
// first_toll_group unset and the ferry notice stands alone.
TEST(RouteNotesTest, AFerryStepsTollsRaiseNoTollNotice) {
  auto d = Describe({k300m, k300m}, [](RoadChain* chain) {
    chain->Note(0, Stored(kStoredFerry));
    chain->Note(0, RoadChain::Toll(0));
    chain->Note(1, RoadChain::Toll(0));
  });
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("Toll road", d->Notes(0));
  EXPECT_EQ("This route includes a ferry.", d->RouteNotices());
  const auto& note = d->group().steps(0).summary().notices(0);
  EXPECT_EQ(1, note.kind_1());
  EXPECT_EQ(2, note.notice_kind());
}

// The step note depends on which segments are restricted, the route notice on where the runs lie
// and how long they are. A 150 m run at either end stays under the 200 m limit and raises no
// notice, but 250 m does. The three 30 m runs raise one by their number, the 30 m run in the
// middle because it touches neither end, and the whole path because its 600 m is too long from
// both ends.
TEST(RouteNotesTest, RestrictedRoads) {
  const std::string notice = "This route has restricted usage or private roads.";
  struct Case {
    const char* name;
    std::vector<int> lengths;
    std::vector<int> restricted;
    std::string note;
    std::string notice;
  } cases[] = {
      {"150 m at the start", {k150m, k300m, k300m}, {0}, "Partial restricted usage road", ""},
      {"250 m at the start", {k250m, k300m, k300m}, {0}, "Partial restricted usage road", notice},
      {"150 m at the end", {k300m, k300m, k150m}, {2}, "Partial restricted usage road", ""},
      {"three runs",
       {k30m, k300m, k30m, k300m, k30m},
       {0, 2, 4},
       "Partial restricted usage road",
       notice},
      {"the whole path", {k300m, k300m}, {0, 1}, "Restricted usage road", notice},
      {"in the middle", {k300m, k30m, k300m}, {1}, "Partial restricted usage road", notice},
      {"none", {k300m}, {}, "", ""},
  };
  for (const Case& c : cases) {
    auto d = Describe(c.lengths, [&](RoadChain* chain) {
      for (int r : c.restricted) chain->Note(r, Stored(kStoredRestricted));
    });
    ASSERT_NE(nullptr, d) << c.name;
    EXPECT_EQ(c.note, d->Notes(0)) << c.name;
    EXPECT_EQ(c.notice, d->RouteNotices()) << c.name;
  }
}

// Going from X to Y to Z, the origin X and the last country Z are dropped and Y is named in the
// notice. Going from X to Z leaves no country in between, so the notice speaks of a single border.
TEST(RouteNotesTest, CountriesCrossed) {
  struct Case {
    const char* name;
    std::vector<std::string> countries;  // per segment
    int maneuver_at;
    std::vector<std::string> steps;
    std::string notice;
  } cases[] = {
      {"X to Y to Z",
       {"X", "X", "Y", "Y", "Z", "Z"},
       2,
       {"Entering Y", "Entering Z"},
       "This route crosses through Y."},
      {"X to Z",
       {"X", "X", "X", "Z", "Z", "Z"},
       -1,
       {"Entering Z"},
       "This route crosses a country border."},
      {"within X", {"X", "X", "X"}, -1, {""}, ""},
  };
  for (const Case& c : cases) {
    const std::vector<int> lengths(c.countries.size(), k300m);
    auto d = Describe(lengths, [&](RoadChain* chain) {
      std::string last;
      for (size_t i = 0; i < c.countries.size(); ++i) {
        // A country is registered once, at the first segment where it begins, while the border
        // data is set on each segment. The empty starting value makes segment 0 register too.
        if (c.countries[i] != last) chain->Country(c.countries[i], 0, true, static_cast<int>(i));
        last = c.countries[i];
        chain->Border(static_cast<int>(i), c.countries[i]);
      }
      if (c.maneuver_at >= 0) chain->AddManeuver({c.maneuver_at, {0, 0}, 3, 1});
    });
    ASSERT_NE(nullptr, d) << c.name;
    // The extra step is the final one, which the expected texts leave out.
    ASSERT_EQ(static_cast<int>(c.steps.size()) + 1, d->group().steps_size()) << c.name;
    for (size_t s = 0; s < c.steps.size(); ++s) EXPECT_EQ(c.steps[s], d->Notes(s)) << c.name;
    EXPECT_EQ(c.notice, d->RouteNotices()) << c.name;
  }
}

// Three regions in one country give two crossings, into P2 and into P3; the repeated P3 adds none.
// No country changes, so no notice is raised.
TEST(RouteNotesTest, RegionsPassedAndEntered) {
  auto d = Describe({k300m, k300m, k300m, k300m}, [](RoadChain* chain) {
    chain->Country("X", 0, true, 0);
    const char* regions[] = {"P1", "P2", "P3", "P3"};
    for (int i = 0; i < 4; ++i) chain->Border(i, "X", regions[i]);
  });
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("Passing through P2|Entering P3", d->Notes(0));
  EXPECT_EQ("", d->RouteNotices());
}

// The last crossing of a group from `from` to `to`.
SegmentGroup Crossing(const std::string& from, const std::string& to) {
  SegmentGroup g;
  g.points.push_back(std::make_unique<ManeuverPoint>());
  auto c = std::make_unique<wendric::BorderCrossing>();
  c->from.region_code = from;
  c->to.region_code = to;
  g.crossings.crossings.push_back(std::move(c));
  // Marks the last crossing as a country change; without it GroupBorderCheck returns early.
  g.crossings.merge_pending = true;
  return g;
}

// "ALL" has no special meaning and is compared like any other code. "Y-Z" matches that border both
// ways but not Y to W, while the bare X matches whichever side it is on. The last case pairs an
// empty item with an empty region code, which must not match.
TEST(RouteNotesTest, SuppressionTexts) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    bool off;
  } cases[] = {
      {"ALL", "Y", "Z", false},  {"X,Y-Z", "Y", "Z", true},  {"X,Y-Z", "Z", "Y", true},
      {"X,Y-Z", "X", "W", true}, {"X,Y-Z", "W", "X", true},  {"X,Y-Z", "Y", "W", false},
      {"", "Y", "Z", false},     {"X,,Y-Z", "", "W", false},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh context, since both the split set and borders_off persist between
    // calls.
    NoteContext context;
    context.suppression_text = c.text;
    GroupBorderCheck(&context, Crossing(c.from, c.to));
    EXPECT_EQ(c.off, context.borders_off) << c.text << " " << c.from << "-" << c.to;
  }
  // A group without a country change at its end checks nothing.
  NoteContext context;
  // Y would match this crossing, so only the cleared merge_pending can keep borders_off false.
  context.suppression_text = "Y";
  SegmentGroup g = Crossing("Y", "Z");
  g.crossings.merge_pending = false;
  GroupBorderCheck(&context, g);
  EXPECT_FALSE(context.borders_off);
}

TEST(RouteNotesTest, DestinationSide) {
  // The last segment runs east; north of it is on the left.
  struct Case {
    double lat_e5;
    // Number of positions given for the destination waypoint; with two, no side is expected.
    int positions;
    std::string note;
  } cases[] = {
      {18, 1, "Destination will be on the left"},
      {-18, 1, "Destination will be on the right"},
      {18, 2, ""},
  };
  for (const Case& c : cases) {
    WaypointList waypoints(2);
    // The longitude is 405 units, halfway along the second segment, which runs from 270 to 540.
    // The latitude puts the point about 20 m north or south of the road.
    WaypointPosition p = PositionFromRadians(E5ToRadians(static_cast<int32_t>(c.lat_e5)),
                                             E5ToRadians(k300m + k300m / 2));
    waypoints[0].push_back(PositionFromRadians(0, 0));
    for (int i = 0; i < c.positions; ++i) waypoints[1].push_back(p);
    auto d = Describe(
        {k300m, k300m}, [](RoadChain*) {}, waypoints);
    ASSERT_NE(nullptr, d);
    // The destination side belongs to the last step.
    const int last = d->group().steps_size() - 1;
    EXPECT_EQ(c.note, d->Notes(last)) << c.lat_e5 << " " << c.positions;
    if (!c.note.empty()) {
      // The note also carries the side as a number, 1 for left and 2 for right.
      EXPECT_EQ(c.lat_e5 > 0 ? 1 : 2, d->group().steps(last).summary().notices(0).kind_16());
    }
  }
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
